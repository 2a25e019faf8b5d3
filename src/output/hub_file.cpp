/*
 * Writes a binary hub file: a header with the offset of each species block and the total size,
 * then one block of fixed-size node records per species. Both writers share the header, block and
 * record code and differ in their source: writeHubFile walks the dump and checks its node lines
 * against the graph, writeHubFileFromGraph takes the nodes from memory alone. The header goes out
 * first, so its offsets rest on the node counts in the table, and each block has to be sized from
 * the same counts. A block is built whole in memory before it is written.
 */
#include "output/hub_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "io/buffered_file.h"
#include "dump/dump_lines.h"
#include "io/parent_directory.h"
#include "io/partial_files.h"
#include "io/report_line.h"
#include "dump/node_blocks.h"
#include "dump/section_reader.h"
#include "output/hub_format.h"
#include "output/little_endian.h"

namespace trelvik {

namespace {

constexpr size_t kHubHeaderFixed = hub_format::kHeaderFixed;
constexpr size_t kBlockFixed = hub_format::kBlockFixed;
constexpr size_t kOrganismIdRoom = hub_format::kIdRoom;
constexpr size_t kRecordSize = hub_format::kNodeBytes;

int64_t speciesNodeCount(const Species& species) {
    int64_t count = 0;
    // A negative count adds nothing, so 3, -1 and 2 give 5, and a block size computed from the sum
    // is never below its fixed part.
    for (const Toplevel& toplevel : species.toplevels) count += std::max(toplevel.nodeCount, 0);
    return count;
}

// The result is always false, so a caller can put this after a check with "or" and report only on
// failure.
bool hubFailed(const BufferedFile& out, const std::string& name) {
    reportLine("Can't create hub file ", name, ": ", out.failure());
    return false;
}

// Opens the hub file and writes its header. False after a message.
bool startHubFile(BufferedFile& out, const std::vector<Species>& table, const std::string& name, bool distinct,
                  const std::string& writeTo) {
    // Messages keep to the final name even when the bytes go to writeTo.
    const std::string& path = writeTo.empty() ? name : writeTo;
    ensureParentDirectory(path);
    // A folder under the final name would refuse the file only once it is complete.
    if (isFolder(name)) {
        reportLine("Can't create hub file ", name, ": ", std::strerror(EISDIR));
        return false;
    }
    if (!out.create(path)) {
        reportLine("Can't create hub file ", name, ": ", out.failure());
        return false;
    }
    const size_t speciesTotal = table.size();
    std::vector<unsigned char> header(kHubHeaderFixed + 8 * speciesTotal, 0);
    std::memcpy(header.data(), distinct ? hub_format::kDistinctMagic : hub_format::kPlainMagic, 4);
    storeI32(header.data() + hub_format::kSpeciesCountAt, static_cast<int32_t>(speciesTotal));
    int64_t offset = static_cast<int64_t>(header.size());
    // Each offset is where the block before it ends: with 3 nodes in the first species and none in
    // the second, the second block starts kBlockFixed plus 3 records after the first, and the file
    // ends kBlockFixed after that.
    for (size_t s = 0; s < speciesTotal; ++s) {
        storeI64(header.data() + kHubHeaderFixed + 8 * s, offset);
        offset += static_cast<int64_t>(kBlockFixed + kRecordSize * speciesNodeCount(table[s]));
    }
    storeI64(header.data() + hub_format::kFileSizeAt, offset);
    out.write(header.data(), header.size());
    return out.good() || hubFailed(out, name);
}

// A species block sized for its nodes, its records zero.
void startBlock(std::vector<unsigned char>& block, const Species& species, int64_t nodeCount) {
    block.assign(kBlockFixed + kRecordSize * static_cast<size_t>(nodeCount), 0);
    // A longer id is cut so that at least one zero byte follows it.
    std::memcpy(block.data(), species.organismId.data(), std::min(species.organismId.size(), kOrganismIdRoom - 1));
    storeI32(block.data() + kOrganismIdRoom, static_cast<int32_t>(nodeCount));
}

// Stores each pair of inclusive bounds as start plus one and length: left 4 and right 9 become 5
// and 6. The sums are made in 64 bits, since adding 1 to the largest 32-bit value would overflow.
void storeRecord(unsigned char* record, int32_t toplevel, const Node& node, bool distinct) {
    storeI32(record, toplevel);
    storeI32(record + 4, static_cast<int32_t>(int64_t{node.left} + 1));
    storeI32(record + 8, static_cast<int32_t>(int64_t{node.right} - node.left + 1));
    storeI32(record + 12, static_cast<int32_t>(int64_t{node.begin} + 1));
    storeI32(record + 16, static_cast<int32_t>(int64_t{node.end} - node.begin + 1));
    // A plain file has 0 here; a distinct one keeps only the sign of the key, with key 0 counted
    // as positive.
    storeI32(record + 20, distinct ? (node.key < 0 ? -1 : 1) : 0);
}

// Fills the node records of one species block from its toplevel blocks.
class BlockFiller {
public:
    static constexpr bool kReadsEdges = false;

    BlockFiller(std::vector<unsigned char>& block, int64_t nodeCount, bool distinct)
        : block_(block), nodeCount_(nodeCount), distinct_(distinct) {}

    bool fill(DumpReader& in, const NodeBlockPlace& at, const Toplevel& toplevel) {
        toplevel_ = &toplevel;
        at_ = at;
        return walkNodeBlock(in, at, toplevel, static_cast<int32_t>(toplevel.nodes.nodes.size()),
                             NodeBlockWording::hub, *this);
    }

    const Node* expected(int32_t c) const { return &toplevel_->nodes.nodes[static_cast<size_t>(c)]; }
    bool accept(const NodeLine& line, int32_t c) {
        const Node& node = *expected(c);
        // c counts within the toplevel, next_ across the species: after a first toplevel of 3
        // nodes, c 0 of the second goes with next_ 3, which must also be the node's anchor. The
        // bound keeps the record inside the block should the nodes outnumber the table's count.
        if (node.anchor != next_ || next_ >= nodeCount_ || !nodeLineMatches(line, at_, node)) return false;
        // The line matches the node, so the node's fields are the line's.
        storeRecord(block_.data() + kBlockFixed + kRecordSize * static_cast<size_t>(next_), at_.toplevel, node,
                    distinct_);
        return true;
    }
    bool edge(std::string_view, int32_t, int32_t) { return true; }
    // accept leaves next_ alone, so this has to be called once after each accepted node for the
    // next anchor to match.
    void nodeDone(int32_t) { ++next_; }

private:
    std::vector<unsigned char>& block_;
    int64_t nodeCount_;
    bool distinct_;
    const Toplevel* toplevel_ = nullptr;
    NodeBlockPlace at_;
    int64_t next_ = 0;  // species-wide number of the next node
};

}  // namespace

bool writeHubFile(std::vector<Species>& table, const DumpFiles& dump, int32_t sectionCount, const std::string& name,
                  bool distinct, const std::string& writeTo) {
    BufferedFile out;
    if (!startHubFile(out, table, name, distinct, writeTo)) return false;
    std::vector<unsigned char> block;
    for (size_t s = 0; s < table.size(); ++s) {
        Species& species = table[s];
        const int64_t nodeCount = speciesNodeCount(species);
        startBlock(block, species, nodeCount);
        // One filler serves all toplevels of the species, because its numbering runs on from one
        // to the next.
        BlockFiller filler(block, nodeCount, distinct);
        const auto index = static_cast<int32_t>(s);
        bool walked = readSpeciesSections(species, index, dump, sectionCount,
                                          [&](DumpReader& in, int32_t t, int32_t m, Toplevel& toplevel) {
                                              return filler.fill(in, NodeBlockPlace{index, t, m}, toplevel);
                                          });
        if (!walked) return false;
        out.write(block.data(), block.size());
        if (!out.good()) return hubFailed(out, name);
    }
    return out.close() || hubFailed(out, name);
}

bool writeHubFileFromGraph(const std::vector<Species>& table, const std::string& name, bool distinct,
                           const std::string& writeTo) {
    BufferedFile out;
    if (!startHubFile(out, table, name, distinct, writeTo)) return false;
    std::vector<unsigned char> block;
    for (const Species& species : table) {
        const int64_t nodeCount = speciesNodeCount(species);
        startBlock(block, species, nodeCount);
        int64_t placed = 0;
        for (size_t t = 0; t < species.toplevels.size(); ++t) {
            for (const Node& node : species.toplevels[t].nodes.nodes) {
                // A node out of its numbering would be a fault of the graph, not of any input.
                if (node.anchor < 0 || node.anchor >= nodeCount) {
                    reportLine("Node ", node.key, " error: sp=", &species - table.data(), " tl=", t, " (number ",
                               node.anchor, " of ", nodeCount, ")");
                    return false;
                }
                // Records are placed by anchor, so the nodes may come in any order here, unlike in
                // BlockFiller.
                storeRecord(block.data() + kBlockFixed + kRecordSize * static_cast<size_t>(node.anchor),
                            static_cast<int32_t>(t), node, distinct);
                ++placed;
            }
        }
        // Too few nodes would leave zeroed records that the block's count announces as real ones.
        if (placed != nodeCount) {
            reportLine("Node count error: sp=", &species - table.data(), " (", placed, " nodes, ", nodeCount,
                       " announced)");
            return false;
        }
        out.write(block.data(), block.size());
        if (!out.good()) return hubFailed(out, name);
    }
    // The file counts as written only once close has succeeded too.
    return out.close() || hubFailed(out, name);
}

}  // namespace trelvik
