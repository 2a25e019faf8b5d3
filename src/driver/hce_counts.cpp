#include "driver/hce_counts.h"
namespace trelvik {
void prepareHceCounts() {}
void writeHitCountBlock() {}
void writeEdgeCountBlock() {}
void closeHceCounts() {}
}
