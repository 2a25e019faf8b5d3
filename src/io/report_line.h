#pragma once

#include <iostream>

namespace trelvik {

// Where this thread's report lines go; standard output unless a task running
// beside others keeps its lines to print them in order later.
inline thread_local std::ostream* reportTarget = nullptr;

// One message line on standard output, pieces printed as they are.
template <typename... Pieces>
void reportLine(const Pieces&... pieces) {
    std::ostream& out = reportTarget != nullptr ? *reportTarget : std::cout;
    (out << ... << pieces) << '\n' << std::flush;
}

}  // namespace trelvik
