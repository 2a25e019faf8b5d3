// The hits list and a hits file: the input up to its first NUL byte is a
// hits file, the rest is appended to a list naming that file.
#include "fuzz_support.h"
#include "input/hits_reader.h"

namespace {

// Two species of three and two toplevels, owned by two processes in turn.
trelvik::Graph twoSpecies(trelvik::Settings& settings) {
    trelvik::Graph graph;
    trelvik::OwnerCounter owners(2);
    const std::vector<std::vector<int32_t>> lengths{{5000, 300, 1 << 30}, {7000, 2000000000}};
    for (size_t s = 0; s < lengths.size(); ++s) {
        trelvik::Species species;
        species.number = static_cast<int32_t>(s) + 1;
        for (size_t t = 0; t < lengths[s].size(); ++t) {
            trelvik::Toplevel toplevel;
            toplevel.number = static_cast<int32_t>(t) + 1;
            toplevel.length = lengths[s][t];
            trelvik::addToplevel(species, std::move(toplevel), owners);
        }
        settings.speciesByNumber[species.number] = static_cast<int32_t>(s);
        graph.species.push_back(std::move(species));
    }
    return graph;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static trelvik::fuzz::QuietConsole quiet;
    auto [hits, listTail] = trelvik::fuzz::splitAtNul(data, size);
    trelvik::Settings settings;
    settings.minlen = 10;
    settings.common = 20;
    trelvik::Graph graph = twoSpecies(settings);
    const std::string hitsPath = trelvik::fuzz::writeInput("a.hits", hits);
    settings.hits = trelvik::fuzz::writeInput("hits.lst", hitsPath + "\n" + std::string(listTail));
    trelvik::ProcessGroup group;
    trelvik::RunClock clock(false);
    trelvik::ReadTotals totals;
    trelvik::HceMatrix counts(3, std::vector<int64_t>(2));
    trelvik::DebugTrace trace;
    // Blocks of a few lines, so that cuts fall everywhere. One thread: a
    // thread started per round of blocks would cost more than the input.
    trelvik::HitsLimits limits;
    limits.blockBytes = 64;
    trelvik::readHits(settings, group, clock, graph, totals, &counts, trace, limits);
    return 0;
}
