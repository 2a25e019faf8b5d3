// The names of a dump's files: the dump prefix and a name, concatenated as
// they are, with no separator added.
#pragma once

#include <cstdint>
#include <string>

namespace trelvik {

struct DumpFiles {
    std::string prefix;

    std::string species() const { return prefix + "species.txt"; }
    // The number of sections the dump was written in.
    std::string sections() const { return prefix + "sections.txt"; }
    // Toplevel file and node file of species s written as section k.
    std::string toplevels(int64_t s, int64_t k) const { return prefix + "t" + sectionName(s, k); }
    std::string nodes(int64_t s, int64_t k) const { return prefix + sectionName(s, k); }
    // The debug trace of a process; numbered by rank in a group.
    std::string debugTrace(int32_t rank, bool numbered) const {
        return prefix + "debug" + (numbered ? std::to_string(rank) : std::string()) + ".txt";
    }

    static std::string sectionName(int64_t s, int64_t k) { return std::to_string(s) + "." + std::to_string(k) + ".txt"; }
};

}  // namespace trelvik
