#pragma once

#include <cstddef>
#include <string_view>

namespace trelvik {

// Reads the program's arguments into the settings; false after the usage
// screen was shown or an option was refused (reason already printed).
bool parseCommandLine(int argc, char** argv);

// Prints the usage screen with the current values.
void showUsage();

// The one Boolean rule. With lineNumber <= 0 `text` is the value itself (the
// command line); otherwise `text` is a configuration line whose value follows
// the key starting at `position`, and lineNumber is used in messages.
bool parseBoolean(std::string_view text, int lineNumber, size_t position);

}  // namespace trelvik
