#include "stats/measure_graph.h"
namespace trelvik {
void measureGraph() {}
}
