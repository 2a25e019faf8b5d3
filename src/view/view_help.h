// The usage texts of trelvik-view: the general one and one per command.
#pragma once

#include <string>

namespace trelvik::view {

const char* generalHelp();

// The help of a command (summary, nodes, edges, genome, blocks, plot);
// nullptr when there is no such command.
const char* commandHelp(const std::string& command);

}  // namespace trelvik::view
