#include "output/hub_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dump/buffered_file.h"
#include "dump/dump_lines.h"
#include "dump/parent_directory.h"
#include "dump/report_line.h"
#include "dump/section_reader.h"
#include "output/little_endian.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

constexpr size_t kHubHeaderFixed = 16;
constexpr size_t kBlockFixed = 40;
constexpr size_t kOrganismIdRoom = 36;
constexpr size_t kRecordSize = 24;

int64_t speciesNodeCount(const Species& species) {
    int64_t count = 0;
    for (const Toplevel& toplevel : species.toplevels) count += std::max(toplevel.nodeCount, 0);
    return count;
}

bool sameNode(const NodeLine& line, int32_t key, const Node& node) {
    return line.anchor == key && line.species == node.species && line.toplevel == node.toplevel &&
           line.left == node.left && line.right == node.right && line.begin == node.begin && line.end == node.end &&
           line.edgeCount == node.edgeCount;
}

// Fills the node records of one species block from its toplevel blocks.
class BlockFiller {
public:
    BlockFiller(int32_t species, std::vector<unsigned char>& block, int64_t nodeCount, bool distinct)
        : species_(species), block_(block), nodeCount_(nodeCount), distinct_(distinct) {}

    bool fill(DumpReader& in, int32_t t, int32_t m, const Toplevel& toplevel) {
        std::string_view line;
        for (const Node& node : toplevel.nodes.nodes) {
            const int32_t a = node.key;
            if (in.next(line) != LineRead::ok) {
                reportLine("Node ", a, " error: sp=", species_, " tl=", t, " m=", m);
                return false;
            }
            NodeLine parsed;
            if (!parseNodeLine(line, parsed) || node.anchor != next_ || next_ >= nodeCount_ ||
                !sameNode(parsed, a, node)) {
                reportLine("Node line error: sp=", parsed.species, "/", node.species, " tl=", parsed.toplevel, "/",
                           node.toplevel, " m=", m, " #=", parsed.position, "/", next_ - toplevel.firstNode + 1);
                return false;
            }
            unsigned char* record = block_.data() + kBlockFixed + kRecordSize * static_cast<size_t>(next_);
            storeI32(record, parsed.toplevel);
            storeI32(record + 4, static_cast<int32_t>(int64_t{parsed.left} + 1));
            storeI32(record + 8, static_cast<int32_t>(int64_t{parsed.right} - parsed.left + 1));
            storeI32(record + 12, static_cast<int32_t>(int64_t{parsed.begin} + 1));
            storeI32(record + 16, static_cast<int32_t>(int64_t{parsed.end} - parsed.begin + 1));
            storeI32(record + 20, distinct_ ? (a < 0 ? -1 : 1) : 0);
            int64_t skipped = 0;
            if (in.skip(node.edgeCount, skipped) != LineRead::ok) {
                reportLine("Edge ", skipped + 1, " error from: sp=", node.species, " tl=", node.toplevel, " anchor=", a,
                           " (#", int64_t{node.anchor} + 1, ") m=", m);
                return false;
            }
            ++next_;
        }
        return true;
    }

private:
    int32_t species_;
    std::vector<unsigned char>& block_;
    int64_t nodeCount_;
    bool distinct_;
    int64_t next_ = 0;  // species-wide number of the next node
};

}  // namespace

bool writeHubFile() {
    const std::string& name = context.hubname;
    ensureParentDirectory(name);
    BufferedFile out;
    if (!out.open(name)) {
        reportLine("Can't create hub file ", name);
        return false;
    }
    const size_t speciesTotal = context.speciesTable.size();
    std::vector<unsigned char> header(kHubHeaderFixed + 8 * speciesTotal, 0);
    std::memcpy(header.data(), context.distinct ? "HUD" : "HUB", 3);
    storeI32(header.data() + 4, static_cast<int32_t>(speciesTotal));
    int64_t offset = static_cast<int64_t>(header.size());
    for (size_t s = 0; s < speciesTotal; ++s) {
        storeI64(header.data() + kHubHeaderFixed + 8 * s, offset);
        offset += static_cast<int64_t>(kBlockFixed + kRecordSize * speciesNodeCount(context.speciesTable[s]));
    }
    storeI64(header.data() + 8, offset);
    out.write(header.data(), header.size());
    if (!out.good()) return false;

    std::vector<unsigned char> block;
    for (size_t s = 0; s < speciesTotal; ++s) {
        const Species& species = context.speciesTable[s];
        const int64_t nodeCount = speciesNodeCount(species);
        block.assign(kBlockFixed + kRecordSize * static_cast<size_t>(nodeCount), 0);
        std::memcpy(block.data(), species.organismId.data(), std::min(species.organismId.size(), kOrganismIdRoom - 1));
        storeI32(block.data() + kOrganismIdRoom, static_cast<int32_t>(nodeCount));
        BlockFiller filler(static_cast<int32_t>(s), block, nodeCount, context.distinct);
        bool walked = readSpeciesSections(static_cast<int32_t>(s), context.usedump,
                                          [&](DumpReader& in, int32_t t, int32_t m, Toplevel& toplevel) {
                                              return filler.fill(in, t, m, toplevel);
                                          });
        if (!walked) return false;
        out.write(block.data(), block.size());
        if (!out.good()) return false;
    }
    return out.close();
}

}  // namespace trelvik
