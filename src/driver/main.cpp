/*
 * Tunes the heap before the driver runs, then returns its status.
 */
#include "driver/run_driver.h"
#include "parallel/heap_tuning.h"

int main(int argc, char** argv) {
    trelvik::tuneHeap();
    return trelvik::runDriver(argc, argv);
}
