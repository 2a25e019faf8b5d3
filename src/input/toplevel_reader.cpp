#include "input/toplevel_reader.h"
namespace trelvik {
bool readToplevels(bool) { return true; }
std::string identifierFromHeading(std::string_view) { return {}; }
}
