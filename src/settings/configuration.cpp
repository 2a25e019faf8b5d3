#include "settings/configuration.h"

#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <variant>

#include "io/line_reader.h"
#include "io/stream_numbers.h"
#include "io/text_constants.h"
#include "settings/number_ranges.h"
#include "settings/setting_values.h"

namespace trelvik {

namespace {

enum class Section { none, common, trelvik, species };

// The characters of an organism ID that the hub file keeps.
constexpr size_t kHubIdLength = 35;

using KeyTarget = std::variant<std::string*, int32_t*, float*, bool*, std::vector<DebugProbe>*, unsigned*>;

struct KeyRule {
    std::string_view name;
    bool inCommon;
    KeyTarget target;
    const bool* skippedWhen;  // command-line flag that makes the key ignored
};

// The keys, their targets in `settings` and the flags that make them ignored.
std::vector<KeyRule> keyRules(Settings& settings, const GivenOnCommandLine& given) {
    return {
        {"splitlog", true, &settings.splitlog, &given.log},
        {"logname", true, &settings.logname, &given.log},
        {"logext", true, &settings.logext, &given.log},
        {"errname", true, &settings.errname, nullptr},
        {"errext", true, &settings.errext, nullptr},
        {"fastapath", true, &settings.fastapath, &given.fastapath},
        {"fpath", true, &settings.fastapath, &given.fastapath},
        {"hubname", true, &settings.hubname, nullptr},
        {"hubfile", true, &settings.hubname, nullptr},
        {"starname", true, &settings.starname, nullptr},
        {"starfile", true, &settings.starname, nullptr},
        {"overlap", false, &settings.common, &given.common},
        {"common", false, &settings.common, &given.common},
        {"length", true, &settings.minlen, &given.minlen},
        {"minlen", true, &settings.minlen, &given.minlen},
        {"ratio", true, &settings.maxratio, &given.maxratio},
        {"maxratio", true, &settings.maxratio, &given.maxratio},
        {"strand", false, &settings.distinct, &given.distinct},
        {"distinct", false, &settings.distinct, &given.distinct},
        {"hits", false, &settings.hits, &given.hits},
        {"dump", false, &settings.dump, nullptr},
        {"debug", false, &settings.debugProbes, nullptr},
        {"usedump", false, &settings.usedump, &given.usedump},
        {"hcecount", false, &settings.hcecount, nullptr},
        {"circular", true, &settings.circular, nullptr},
        {"statonly", false, &settings.statonly, &given.statonly},
        {"portion", false, &settings.portion, &given.portion},
        {"threads", false, &settings.threads, &given.threads},
    };
}

// The value is read as a double; one that would round beyond the float range
// becomes infinite explicitly rather than through an undefined conversion.
float toFloat(double value) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;  // largest float plus half a step
    if (std::fabs(value) >= kRoundsToInfinity) {
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// Complete triples of species index, toplevel index, position.
void appendProbes(std::string_view value, std::vector<DebugProbe>& probes) {
    const char* p = value.data();
    const char* end = p + value.size();
    for (;;) {
        DebugProbe probe;
        if (!readStreamInteger(p, end, probe.species) || !readStreamInteger(p, end, probe.toplevel) ||
            !readStreamInteger(p, end, probe.position)) {
            return;
        }
        probes.push_back(probe);
    }
}

void applyKey(const KeyRule& rule, std::string_view value, int lineNumber) {
    struct Apply {
        std::string_view value;
        int lineNumber;
        void operator()(std::string* target) const { target->assign(value); }
        void operator()(int32_t* target) const {
            if (!parseStreamInteger(value, *target)) *target = -1;
        }
        void operator()(float* target) const {
            double number = -1.0;
            if (!parseStreamFloat(value, number)) number = -1.0;
            *target = toFloat(number);
        }
        void operator()(bool* target) const { *target = booleanValue(value, lineNumber); }
        void operator()(std::vector<DebugProbe>* target) const { appendProbes(value, *target); }
        void operator()(unsigned*) const {}  // checked by the reader, which names the file
    };
    std::visit(Apply{value, lineNumber}, rule.target);
}

// Reads one configuration file into the settings.
class ConfigurationReader {
public:
    ConfigurationReader(Settings& settings, const GivenOnCommandLine& given)
        : settings_(settings), rules_(keyRules(settings, given)), given_(given) {}
    bool read();

private:
    const KeyRule* findKey(std::string_view key) const {
        for (const KeyRule& rule : rules_) {
            if (rule.name == key) return &rule;
        }
        return nullptr;
    }
    bool readKeyLine(std::string_view line, size_t position, int lineNumber, bool commonSection);
    bool checkKeyValue(std::string_view key, std::string_view value, int lineNumber) const;
    bool addSpecies(std::string_view line, size_t position, int lineNumber);
    bool readLines(LineReader& reader);
    void applyFinalRules();
    bool checkFinalValues() const;
    bool checkCommandLineValues() const;
    bool checkOrganismIds() const;

    Settings& settings_;
    std::vector<KeyRule> rules_;
    // Line number of the first species line whose organism ID holds white
    // space (0: none); such an ID cannot be read back from a dump.
    int32_t blankOrganismIdLine_ = 0;
    // Configuration line of each species, for messages naming two of them.
    std::vector<int> speciesLines_;
    const GivenOnCommandLine& given_;
};

// False after the message for a value no run can use.
bool ConfigurationReader::readKeyLine(std::string_view line, size_t position, int lineNumber, bool commonSection) {
    size_t equals = line.find('=', position);
    if (equals == std::string_view::npos) return true;
    if (equals == position) {
        std::cout << "Key not found in config line " << lineNumber << '\n';
        return true;
    }
    std::string_view key = line.substr(position, equals - position);
    key = key.substr(0, key.find_first_of(kWhiteSpace));
    std::string_view value = configValue(line, position, lineNumber);
    const KeyRule* rule = findKey(key);
    if (rule == nullptr || (commonSection && !rule->inCommon)) return true;
    if (rule->skippedWhen != nullptr && *rule->skippedWhen) return true;
    if (unsigned* const* threads = std::get_if<unsigned*>(&rule->target)) {
        if (threadsValue(value, **threads)) return true;
        std::cout << "Invalid threads in config file " << settings_.configFile << " at line " << lineNumber << ": '"
                  << value << "' (1 to " << kMostThreads << " expected)\n";
        return false;
    }
    if (!checkKeyValue(key, value, lineNumber)) return false;
    // A Boolean read as false for want of a better reading would switch a
    // run's behaviour without a word.
    if (std::holds_alternative<bool*>(rule->target) && !readBoolean(value)) {
        std::cout << "Invalid Boolean value in config line " << lineNumber << " of config file "
                  << settings_.configFile << ": " << value << " (yes, no, true, false, 1 or 0 is needed)\n";
        return false;
    }
    applyKey(*rule, value, lineNumber);
    return true;
}

// A number the later stages cannot use is refused at its line, rather than
// becoming -1 or wrapping a 16-bit field far from here.
bool ConfigurationReader::checkKeyValue(std::string_view key, std::string_view value, int lineNumber) const {
    const NumberRange* range = configKeyRange(key);
    int64_t usedump = 0;
    // A negative or unreadable usedump has its own check once the dump is known.
    if (key == "usedump" && parseStreamInteger(value, usedump) && usedump > kUsedumpRange.high) range = &kUsedumpRange;
    if (range == nullptr || numberInRange(value, *range)) return true;
    std::cout << "Invalid " << range->setting << " in config file " << settings_.configFile << " at line "
              << lineNumber << ": " << value << (value.empty() ? "" : " ") << neededNumber(*range) << '\n';
    return false;
}

Section sectionNamed(std::string_view name) {
    if (name == "common") return Section::common;
    if (name == "trelvik") return Section::trelvik;
    if (name == "species") return Section::species;
    return Section::none;
}

bool ConfigurationReader::addSpecies(std::string_view line, size_t position, int lineNumber) {
    SpeciesEntry species;
    if (!readSpeciesLine(line, position, lineNumber, settings_.fastapath, species)) return false;
    const std::string_view number = line.substr(position, line.find('\t', position) - position);
    if (!numberInRange(number, kSpeciesNumberRange)) {
        std::cout << "Invalid species no. in config file " << settings_.configFile << " at line " << lineNumber
                  << ": " << number << (number.empty() ? "" : " ") << neededNumber(kSpeciesNumberRange) << '\n';
        return false;
    }
    if (settings_.speciesByNumber.contains(species.number)) {
        std::cout << "Duplicated species no. in config at line " << lineNumber << '\n';
        return false;
    }
    // Remembered for the check after the whole file: such an ID cannot be
    // read back from a dump.
    if (blankOrganismIdLine_ == 0 && species.organismId.find_first_of(kWhiteSpace) != std::string::npos) {
        blankOrganismIdLine_ = lineNumber;
    }
    settings_.speciesByNumber[species.number] = static_cast<int32_t>(settings_.species.size());
    settings_.species.push_back(std::move(species));
    speciesLines_.push_back(lineNumber);
    return true;
}

bool ConfigurationReader::readLines(LineReader& reader) {
    const std::string& path = settings_.configFile;
    Section section = Section::none;
    std::string_view line;
    while (reader.next(line)) {
        const int lineNumber = static_cast<int>(reader.lineNumber());
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineLength) {
            std::cout << "Line too long in config file " << path << " at line " << lineNumber << " (more than "
                      << kMaxLineLength << " characters)\n";
            return false;
        }
        size_t p = line.find_first_not_of(kWhiteSpace);
        if (p == std::string_view::npos) continue;
        std::string_view rest = line.substr(p);
        if (rest.front() == '#' || rest.front() == ';' || rest.starts_with(kCommentMark)) continue;
        // A NUL would cut a path or a name short where it is used.
        if (rest.find('\0') != std::string_view::npos) {
            std::cout << "NUL byte in config file " << path << " at line " << lineNumber
                      << " (no value may hold one)\n";
            return false;
        }
        if (rest.front() == '[') {
            size_t close = rest.find(']', 1);
            if (close == std::string_view::npos) {
                std::cout << "Invalid section header in config line " << lineNumber << '\n';
                return false;
            }
            section = sectionNamed(rest.substr(1, close - 1));
            continue;
        }
        switch (section) {
        case Section::common:
        case Section::trelvik:
            if (!readKeyLine(line, p, lineNumber, section == Section::common)) return false;
            break;
        case Section::species:
            if (!addSpecies(line, p, lineNumber)) return false;
            break;
        case Section::none:
            break;
        }
    }
    if (reader.failed()) {
        std::cout << "Cannot open configuration file " << path << '\n';
        return false;
    }
    return true;
}

void ConfigurationReader::applyFinalRules() {
    if (settings_.hits.empty()) settings_.hits = kDefaultHitsList;
    if (settings_.maxratio <= 0) settings_.maxratio = 1000;
    if (settings_.usedump != 0 && settings_.dump.empty()) settings_.usedump = 0;
}

// Values the later stages cannot work with, whichever source gave them.
bool ConfigurationReader::checkFinalValues() const {
    if (settings_.portion < 1) {
        std::cout << "Invalid portion in configuration: " << settings_.portion << " (must be at least 1)\n";
        return false;
    }
    if (settings_.usedump < 0) {
        std::cout << "Invalid usedump in configuration: " << settings_.usedump << " (must be 0 or more)\n";
        return false;
    }
    const bool dumpUsed = settings_.usedump != 0 || (!settings_.dump.empty() && !settings_.statonly);
    if (dumpUsed && blankOrganismIdLine_ > 0) {
        std::cout << "Organism ID with white space in config at line " << blankOrganismIdLine_ << '\n';
        return false;
    }
    // Only a run that reaches its outputs writes star files.
    const bool starsWritten = settings_.usedump != 0 || !settings_.statonly;
    return !starsWritten || checkOrganismIds();
}

// Each species' star file is named by its organism ID: two equal IDs would
// write one file, and a "/" would lead outside the star folder. The hub file
// keeps the first kHubIdLength characters, which must tell species apart.
bool ConfigurationReader::checkOrganismIds() const {
    const std::vector<SpeciesEntry>& species = settings_.species;
    for (size_t i = 0; i < species.size(); ++i) {
        if (species[i].organismId.find('/') != std::string::npos) {
            std::cout << "Organism ID " << species[i].organismId << " in config file " << settings_.configFile
                      << " at line " << speciesLines_[i] << " holds \"/\" (it names a star file)\n";
            return false;
        }
        for (size_t j = 0; j < i; ++j) {
            const std::string& earlier = species[j].organismId;
            const std::string& later = species[i].organismId;
            if (earlier == later) {
                std::cout << "Organism ID " << later << " in config file " << settings_.configFile << " at lines "
                          << speciesLines_[j] << " and " << speciesLines_[i]
                          << " (each species needs a star file of its own)\n";
                return false;
            }
            if (earlier.compare(0, kHubIdLength, later, 0, kHubIdLength) == 0) {
                std::cout << "Organism IDs " << earlier << " and " << later << " in config file "
                          << settings_.configFile << " at lines " << speciesLines_[j] << " and " << speciesLines_[i]
                          << " are the same in their first " << kHubIdLength << " characters (the hub file keeps "
                          << kHubIdLength << ")\n";
                return false;
            }
        }
    }
    return true;
}

// Values the command line gave, checked as the file's own are at their lines.
bool ConfigurationReader::checkCommandLineValues() const {
    struct Given {
        bool given;
        const NumberRange& range;
        int64_t value;
    };
    const Given values[] = {
        {given_.minlen, kMinlenRange, settings_.minlen},
        {given_.common, kCommonRange, settings_.common},
        {given_.usedump, kUsedumpRange, settings_.usedump},
        {given_.portion, kPortionRange, settings_.portion},
    };
    for (const Given& v : values) {
        // A negative usedump keeps its own message, once the dump is known.
        const int64_t low = &v.range == &kUsedumpRange ? std::numeric_limits<int64_t>::min() : v.range.low;
        if (v.given && (v.value < low || v.value > v.range.high)) {
            std::cout << "Invalid " << v.range.setting << " on the command line: " << v.value << ' '
                      << neededNumber(v.range) << '\n';
            return false;
        }
    }
    return true;
}

bool ConfigurationReader::read() {
    LineReader reader;
    if (!reader.open(settings_.configFile)) {
        std::cout << "Cannot open configuration file " << settings_.configFile << '\n';
        return false;
    }
    if (!readLines(reader)) return false;
    if (!checkCommandLineValues()) return false;
    applyFinalRules();
    return checkFinalValues();
}

}  // namespace

bool readConfiguration(Settings& settings, const GivenOnCommandLine& given) {
    bool complete = ConfigurationReader(settings, given).read();
    std::cout.flush();
    return complete;
}

}  // namespace trelvik
