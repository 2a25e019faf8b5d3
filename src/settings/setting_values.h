// Value rules shared by the command line and the configuration file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "settings/settings.h"

namespace trelvik {

// The value of a configuration key line: after the line's first "=" (looked
// for from `position`), white space skipped; a double-quoted value runs to
// the next quote, anything else to the next white space. An unclosed quote is
// reported with lineNumber and gives the empty value.
std::string_view configValue(std::string_view line, size_t position, int lineNumber);

// The Boolean rule: nothing for a value it does not know.
std::optional<bool> readBoolean(std::string_view value);

// The Boolean rule applied to a value already taken out; lineNumber <= 0
// means the command line (only the message differs).
bool booleanValue(std::string_view value, int lineNumber);

// The thread count rule: an integer as the other integer settings read it,
// from 1 to kMostThreads. False, leaving `threads` alone, for anything else.
bool threadsValue(std::string_view value, unsigned& threads);

// Splits a species line (its first non-white character at `position`) into
// `species`; the sequence file is prefixed with `fastapath`. False after
// printing the message of the first missing field.
bool readSpeciesLine(std::string_view line, size_t position, int lineNumber, const std::string& fastapath,
                     SpeciesEntry& species);

}  // namespace trelvik
