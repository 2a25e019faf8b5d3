#include "exchange/broadcast_nodes.h"
namespace trelvik {
void broadcastNodes() {}
}
