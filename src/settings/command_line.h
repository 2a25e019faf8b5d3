#pragma once

#include <cstddef>
#include <string_view>

#include "settings/settings.h"

namespace trelvik {

// What the command line asked for: a run; nothing more after the usage
// screen or a refused option (the reason already printed); nothing more
// after the version line.
enum class CommandLineOutcome { run, refused, versionShown };

// Reads the program's arguments into `settings`, marking in `given` what the
// configuration file must leave alone.
CommandLineOutcome parseCommandLine(int argc, char** argv, Settings& settings, GivenOnCommandLine& given);

// Prints the usage screen with the values of `settings`.
void showUsage(const Settings& settings);

// The one Boolean rule. With lineNumber <= 0 `text` is the value itself (the
// command line); otherwise `text` is a configuration line whose value follows
// the key starting at `position`, and lineNumber is used in messages.
bool parseBoolean(std::string_view text, int lineNumber, size_t position);

}  // namespace trelvik
