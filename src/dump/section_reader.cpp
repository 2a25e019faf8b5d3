#include "dump/section_reader.h"
namespace trelvik {
bool readSpeciesSections(int32_t, int32_t, const ToplevelBlockHandler&) { return true; }
}
