/*
 * Turns the argument list into settings and marks which of them were given, so that the
 * configuration file read later leaves those alone. Each argument is sorted into a configuration
 * file name, a long option or a short one; long names are first reduced to a short letter, so both
 * forms meet in one switch. Arguments are applied from left to right, so a later option overwrites
 * an earlier one, and the first refusal ends the pass with the earlier changes still in the
 * settings.
 */
#include "settings/command_line.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <type_traits>
#include <utility>

#include "io/stream_numbers.h"
#include "parallel/comm.h"
#include "settings/number_ranges.h"
#include "settings/setting_values.h"

namespace trelvik {

namespace {

// Every letter here and in the long-name table has a case in applyOption; one added without a case
// would be accepted and dropped without a message.
constexpr std::string_view kShortOptions = "?cdefhlnoprstu";

// Long names map onto the short letter that does the same.
char longOptionLetter(std::string_view name) {
    static constexpr std::pair<std::string_view, char> kLongOptions[] = {
        {"help", '?'},     {"config", 'c'},  {"strand", 'd'},    {"distinct", 'd'},
        {"statonly", 'e'}, {"fastapath", 'f'}, {"hits", 'h'},    {"length", 'l'},
        {"minlen", 'l'},   {"nompi", 'n'},   {"log", 'o'},       {"portion", 'p'},
        {"ratio", 'r'},    {"maxratio", 'r'}, {"section", 's'},  {"common", 's'},
        {"threads", 't'},  {"usedump", 'u'},
    };
    // The match is exact, so a shortened or capitalised name ends in the NUL letter, which the
    // caller reports as unknown.
    for (const auto& [longName, letter] : kLongOptions) {
        if (longName == name) return letter;
    }
    return '\0';
}

// First run of non-space characters; an empty value leaves the setting alone.
void applyFirstWord(std::string_view value, std::string& target) {
    // Bounded by pointers, since the view need not end in a NUL: "  12 34" leaves 12 in the
    // target.
    const char* end = value.data() + value.size();
    const char* begin = skipStreamSpace(value.data(), end);
    const char* stop = begin;
    while (stop != end && !isStreamSpace(*stop)) ++stop;
    if (stop != begin) target.assign(begin, stop);
}

void applyLog(std::string_view value, Settings& settings) {
    // The last '#' splits, so "run#1#txt" gives the name run#1 and the extension txt; a value
    // without one also undoes the split of an earlier log option.
    size_t hash = value.rfind('#');
    if (hash != std::string_view::npos) {
        settings.logname = value.substr(0, hash);
        settings.logext = value.substr(hash + 1);
        settings.splitlog = true;
    } else {
        settings.logname = value;
        settings.logext.clear();
        settings.splitlog = false;
    }
}

// A number the option cannot do without; its range is checked with the
// configuration, where the last occurrence is known.
template <typename T>
bool readOptionNumber(std::string_view value, const NumberRange& range, std::string_view option, T& target) {
    bool read;
    if constexpr (std::is_integral_v<T>) {
        read = parseStreamInteger(value, target);
    } else {
        read = parseStreamFloat(value, target);
    }
    if (read) return true;
    std::cout << "Invalid value of option " << option << ": " << value << (value.empty() ? "" : " ")
              << neededNumber(range) << '\n';
    return false;
}

// Applies one known option; false for the help request and a number that
// cannot be read.
bool applyOption(char letter, std::string_view value, Settings& settings, GivenOnCommandLine& given) {
    // A given flag is set for each setting that a configuration key could overwrite; the
    // configuration file name and the MPI switch have no such key and so no flag.
    switch (letter) {
    case '?':
        showUsage(settings);
        return false;
    case 'c':
        settings.configFile = value;
        break;
    case 'd':
        given.distinct = true;
        settings.distinct = booleanValue(value, 0);
        break;
    case 'e':
        given.statonly = true;
        settings.statonly = booleanValue(value, 0);
        break;
    case 'f':
        given.fastapath = true;
        settings.fastapath = value;
        break;
    case 'h':
        given.hits = true;
        applyFirstWord(value, settings.hits);
        break;
    case 'l':
        given.minlen = true;
        return readOptionNumber(value, kMinlenRange, "-l (--minlen)", settings.minlen);
    case 'n':
        settings.mpi = false;
        break;
    case 'o':
        given.log = true;
        applyLog(value, settings);
        break;
    case 'p':
        given.portion = true;
        return readOptionNumber(value, kPortionRange, "-p (--portion)", settings.portion);
    case 'r':
        given.maxratio = true;
        return readOptionNumber(value, kMaxratioRange, "-r (--maxratio)", settings.maxratio);
    case 's':
        given.common = true;
        return readOptionNumber(value, kCommonRange, "-s (--common)", settings.common);
    case 't':
        given.threads = true;
        // Unlike the other numbers, this one has its range checked at once, because the later
        // check of command-line values does not cover it.
        if (!threadsValue(value, settings.threads)) {
            std::cout << "Invalid value '" << value << "' of option -t (--threads): 1 to " << kMostThreads
                      << " expected\n";
            return false;
        }
        break;
    case 'u':
        given.usedump = true;
        return readOptionNumber(value, kUsedumpRange, "-u (--usedump)", settings.usedump);
    default:
        break;
    }
    return true;
}

// An absolute path to an existing file is a configuration file, although it
// begins like an option.
bool namesExistingFile(std::string_view argument) {
    std::error_code error;
    // With the error code passed in, a path that cannot be examined counts as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(std::filesystem::path(argument), error);
}

CommandLineOutcome parseArguments(int argc, char** argv, Settings& settings, GivenOnCommandLine& given) {
    bool configNamed = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        char first = argument.empty() ? '\0' : argument.front();
        if (first == '?') {
            showUsage(settings);
            return CommandLineOutcome::refused;
        }
        if (argument == "--version") {
            std::cout << "Trelvik v." << kVersion << (comm::mpiBuild() ? " (MPI)" : "") << '\n';
            return CommandLineOutcome::versionShown;
        }
        if ((first != '-' && first != '/') || (first == '/' && namesExistingFile(argument))) {
            // Only bare names count here: after "-c a.cfg", a bare b.cfg still replaces it, and a
            // second bare name is ignored.
            if (!configNamed) {
                settings.configFile = argument;
                configNamed = true;
            } else {
                std::cout << "Extra argument '" << argument << "' ignored.\n";
            }
            continue;
        }
        std::string_view optionText = argument.substr(1);
        char second = optionText.empty() ? '\0' : optionText.front();
        if (second == '-' || second == '/') {
            std::string_view name = optionText.substr(1);
            // A long option takes its value only from behind '=', so the next argument stays an
            // argument of its own; without '=' the value is empty.
            std::string_view value;
            size_t equals = name.rfind('=');
            if (equals != std::string_view::npos) {
                value = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            char letter = longOptionLetter(name);
            if (letter == '\0') {
                std::cout << "Unknown option --" << name << '\n';
                return CommandLineOutcome::refused;
            }
            if (!applyOption(letter, value, settings, given)) return CommandLineOutcome::refused;
            continue;
        }
        if (second == '\0' || kShortOptions.find(second) == std::string_view::npos) {
            std::cout << "Unknown option -" << optionText << '\n';
            return CommandLineOutcome::refused;
        }
        std::string_view value;
        // -n takes no value; the others use up the next argument even when it begins with '-', so
        // "-l -d" hands "-d" to -l. A last option gets an empty value.
        if (second != 'n' && i + 1 < argc) value = argv[++i];
        if (!applyOption(second, value, settings, given)) return CommandLineOutcome::refused;
    }
    return CommandLineOutcome::run;
}

}  // namespace

CommandLineOutcome parseCommandLine(int argc, char** argv, Settings& settings, GivenOnCommandLine& given) {
    const CommandLineOutcome outcome = parseArguments(argc, argv, settings, given);
    // Flushed here once, for every way out of the parser.
    std::cout.flush();
    return outcome;
}

}  // namespace trelvik
