#include "settings/command_line.h"
namespace trelvik {
bool parseCommandLine(int, char**) { return true; }
void showUsage() {}
bool parseBoolean(std::string_view, int, size_t) { return true; }
}
