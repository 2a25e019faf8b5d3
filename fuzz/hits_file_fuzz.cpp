// The hits list and a hits file: the input up to its first NUL byte is a
// hits file, the rest is appended to a list naming that file. The file is
// also cut into blocks, read whole and, as processes of a group do with the
// blocks others parse, passed over: the blocks read must not differ.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "input/hits_reader.h"
#include "io/line_blocks.h"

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

// Every block of the file, or only every `every`-th with the others passed
// over (empty strings in their places).
std::vector<std::string> blocksOf(const std::string& path, size_t size, size_t every) {
    trelvik::LineBlocks blocks;
    std::vector<std::string> found;
    if (!blocks.open(path)) return found;
    std::vector<char> block;
    for (size_t i = 0;; ++i) {
        if (i % every != 0) {
            if (!blocks.skip(size)) break;
            found.emplace_back();
            continue;
        }
        if (!blocks.next(block, size)) break;
        found.emplace_back(block.data(), block.size());
    }
    return found;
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

    for (size_t blockSize : {size_t{1}, size_t{64}}) {
        const std::vector<std::string> all = blocksOf(hitsPath, blockSize, 1);
        const std::vector<std::string> some = blocksOf(hitsPath, blockSize, 2);
        if (some.size() != all.size()) std::abort();
        for (size_t i = 0; i < all.size(); i += 2)
            if (some[i] != all[i]) std::abort();
    }
    return 0;
}
