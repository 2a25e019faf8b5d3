// A species rebuilt from dump sections: the first byte chooses one to three
// sections, the rest is cut at NUL bytes into the toplevel file and the node
// file of each section in turn. The rebuild walks the sections as the star
// and hub writers do.
#include <string>
#include <vector>

#include "dump/dump_rebuild.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static trelvik::fuzz::QuietConsole quiet;
    if (size == 0) return 0;
    const int32_t sections = data[0] % 3 + 1;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string prefix;
    for (int32_t k = 0; k < sections; ++k) {
        for (bool nodes : {false, true}) {
            size_t cut = rest.find('\0');
            std::string_view part = rest.substr(0, cut);
            rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
            const std::string name = trelvik::DumpFiles::sectionName(0, k);
            const std::string path = trelvik::fuzz::writeInput(nodes ? name : "t" + name, part);
            if (prefix.empty()) prefix = path.substr(0, path.size() - name.size() - 1);
        }
    }
    trelvik::Species species;
    species.number = 1;
    species.organismId = "hsa";
    trelvik::rebuildSpecies(species, 0, trelvik::DumpFiles{prefix}, sections);
    return 0;
}
