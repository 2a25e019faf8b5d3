#include "dump/dump_writer.h"
namespace trelvik {
bool outputEdgeOrder(const Edge&, const Edge&) { return false; }
void writeDump() {}
}
