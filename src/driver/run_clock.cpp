#include "driver/run_clock.h"
namespace trelvik {
double runClock() { return 0; }
int64_t minutesAt(double) { return 0; }
}
