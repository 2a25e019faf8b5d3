#pragma once

namespace trelvik {

// Numbers every node per species and gives every process a copy of every node.
void broadcastNodes();

}  // namespace trelvik
