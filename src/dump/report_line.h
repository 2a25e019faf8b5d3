#pragma once

#include <iostream>

namespace trelvik {

// One message line on standard output, pieces printed as they are.
template <typename... Pieces>
void reportLine(const Pieces&... pieces) {
    (std::cout << ... << pieces) << '\n' << std::flush;
}

}  // namespace trelvik
