// The dump's species file, checked against two configured species.
#include "dump/dump_rebuild.h"
#include "fuzz_support.h"

// Writes the input as the species file and checks it against a constant table, built once and
// shared by all inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static trelvik::fuzz::QuietConsole quiet;
    static const std::vector<trelvik::Species> table = [] {
        std::vector<trelvik::Species> species(2);
        species[0].number = 1;
        species[0].organismId = "hsa";
        species[1].number = 2;
        species[1].organismId = "mmu";
        return species;
    }();
    const std::string path = trelvik::fuzz::writeInput("species.txt", data, size);
    // Cutting the file name off the path leaves the prefix, process number included, that the
    // dump's file names start with.
    trelvik::DumpFiles files{path.substr(0, path.size() - std::string_view("species.txt").size())};
    trelvik::checkDumpSpecies(files, table);
    return 0;
}
