/*
 * Loads a species' edges by handing readSpeciesSections a callback that runs one EdgeBlockLoader
 * over each toplevel block, with hooks that refuse no node and do nothing afterwards.
 */
#include "dump/edge_blocks.h"

#include "dump/section_reader.h"

namespace trelvik {

namespace {

struct NoHooks {
    bool more() const { return true; }
    void done(const Node&) const {}
};

}  // namespace

bool loadSpeciesEdges(Species& species, int32_t s, const DumpFiles& dump, int32_t sectionCount) {
    NoHooks hooks;
    EdgeBlockLoader<NoHooks> loader(hooks);
    return readSpeciesSections(species, s, dump, sectionCount, [&](DumpReader& in, int32_t t, int32_t m, Toplevel& tl) {
        return loader.load(in, NodeBlockPlace{s, t, m}, tl);
    });
}

}  // namespace trelvik
