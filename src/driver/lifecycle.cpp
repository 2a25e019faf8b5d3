#include "driver/lifecycle.h"
#include <cstdlib>
namespace trelvik {
bool startProcesses(int&, char**&) { return true; }
void finishRun() {}
void abortRun(uint32_t code) { std::exit(static_cast<int>(code)); }
std::string splitLogName(const std::string& b, int32_t, int32_t, const std::string& e) { return b + e; }
}
