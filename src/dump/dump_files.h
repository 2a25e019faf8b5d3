// The names of a dump's files: the dump prefix and a name, concatenated as
// they are, with no separator added.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace trelvik {

struct DumpFiles {
    DumpFiles() = default;
    explicit DumpFiles(std::string prefixText, std::string suffixText = {})
        : prefix(std::move(prefixText)), suffix(std::move(suffixText)) {}

    std::string prefix;
    // After every name: ".partial" for a dump not yet named, which the run
    // that wrote it reads back before all its outputs take their names.
    std::string suffix;

    std::string species() const { return prefix + "species.txt" + suffix; }
    // The number of sections the dump was written in.
    std::string sections() const { return prefix + "sections.txt" + suffix; }
    // Toplevel file and node file of species s written as section k.
    std::string toplevels(int64_t s, int64_t k) const { return prefix + "t" + sectionName(s, k) + suffix; }
    std::string nodes(int64_t s, int64_t k) const { return prefix + sectionName(s, k) + suffix; }
    // The sizes and checksums of the other files, written last.
    std::string manifest() const { return prefix + "manifest.txt" + suffix; }
    // The renames of a run's commit, while they are under way.
    std::string commitJournal() const { return prefix + "commit.txt"; }
    // Held by the run that writes these outputs.
    std::string lock() const { return prefix + ".lock"; }
    // The debug trace of a process; numbered by rank in a group.
    std::string debugTrace(int32_t rank, bool numbered) const {
        return prefix + "debug" + (numbered ? std::to_string(rank) : std::string()) + ".txt";
    }

    static std::string sectionName(int64_t s, int64_t k) { return std::to_string(s) + "." + std::to_string(k) + ".txt"; }
};

}  // namespace trelvik
