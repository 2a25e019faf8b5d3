#include "dump/dump_rebuild.h"
namespace trelvik {
bool checkDumpSpecies() { return true; }
void clearSpeciesGraph(Species&) {}
bool rebuildSpecies(int32_t) { return true; }
}
