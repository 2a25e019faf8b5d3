#include "driver/run_driver.h"
namespace trelvik {
int runDriver(int, char**) { return 0; }
}
