/*
 * Turns setting text into a Boolean. parseBoolean decides by the line number whether the value
 * must first be cut out of a configuration line, booleanValue adds the message and the fallback to
 * false, and readBoolean holds the actual rule.
 */
#include <iostream>

#include "settings/command_line.h"
#include "settings/setting_values.h"

namespace trelvik {

std::optional<bool> readBoolean(std::string_view value) {
    constexpr std::string_view kTrueLetters = "yYtT+1";
    constexpr std::string_view kFalseLetters = "nNfF-0";
    // Any part of these words counts, so abbreviations like "ye" or "fals"
    // are understood; the empty value is part of both and reads as true.
    constexpr std::string_view kTrueWords = "yesYesYEStrueTrueTRUE";
    constexpr std::string_view kFalseWords = "notNotNOTfalseFalseFALSE";
    // Single characters have their own lists because the word search would accept letters common
    // to both: "e" is part of "yes" and of "false", so here it gives nothing instead of true.
    if (value.size() == 1) {
        if (kTrueLetters.find(value.front()) != std::string_view::npos) return true;
        if (kFalseLetters.find(value.front()) != std::string_view::npos) return false;
    } else {
        if (kTrueWords.find(value) != std::string_view::npos) return true;
        if (kFalseWords.find(value) != std::string_view::npos) return false;
    }
    return std::nullopt;
}

bool booleanValue(std::string_view value, int lineNumber) {
    if (const std::optional<bool> read = readBoolean(value)) return *read;
    if (lineNumber <= 0) {
        std::cout << "Invalid Boolean value in command line\n";
    } else {
        std::cout << "Invalid Boolean value in config line " << lineNumber << '\n';
    }
    // An unknown value also ends as false; a caller that must tell the two apart needs
    // readBoolean.
    return false;
}

bool parseBoolean(std::string_view text, int lineNumber, size_t position) {
    if (lineNumber <= 0) return booleanValue(text, lineNumber);
    return booleanValue(configValue(text, position, lineNumber), lineNumber);
}

}  // namespace trelvik
