#include "output/star_file.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "dump/buffered_file.h"
#include "dump/dump_lines.h"
#include "dump/edge_order.h"
#include "dump/parent_directory.h"
#include "dump/report_line.h"
#include "dump/section_reader.h"
#include "output/little_endian.h"
#include "output/target_index.h"
#include "settings/run_context.h"

namespace trelvik {

namespace {

constexpr size_t kStarHeaderFixed = 24;
constexpr int64_t kEmptyRecordSize = 16;
constexpr size_t kStarEdgeSize = 12;
constexpr int64_t kMostReserved = int64_t{1} << 22;

std::string starFileName(const std::string& templ, const std::string& organismId) {
    size_t star = templ.find('*');
    if (star == std::string::npos) return organismId + templ;
    return templ.substr(0, star) + organismId + templ.substr(star + 1);
}

int64_t recordSize(int64_t edgeCount) {
    return edgeCount < 1 ? kEmptyRecordSize : kEmptyRecordSize + int64_t{kStarEdgeSize} * (edgeCount - 1);
}

bool sameNode(const NodeLine& line, int32_t key, const Node& node) {
    return line.anchor == key && line.species == node.species && line.toplevel == node.toplevel &&
           line.left == node.left && line.right == node.right && line.begin == node.begin && line.end == node.end &&
           line.edgeCount == node.edgeCount;
}

// Reads one toplevel block's node and edge lines into the toplevel's edge
// store (node ranges laid out in key order) and records the node offsets.
class EdgeLoader {
public:
    EdgeLoader(int32_t species, std::vector<unsigned char>& header, int64_t nodeCount)
        : species_(species), header_(header), nodeCount_(nodeCount), offset_(static_cast<int64_t>(header.size())) {}

    bool load(DumpReader& in, int32_t t, int32_t m, Toplevel& toplevel) {
        NodeMap& map = toplevel.nodes;
        map.edges.clear();
        // Room for the edges the rebuilt nodes announce, which the rebuild
        // found in the dump; a hint only, bounded against damaged counts.
        int64_t announced = 0;
        for (const Node& node : map.nodes) announced += std::max(node.edgeCount, 0);
        map.edges.reserve(static_cast<size_t>(std::min<int64_t>(announced, kMostReserved)));
        size_t filled = 0;
        bool ok = loadNodes(in, t, m, toplevel, filled);
        // Nodes not reached keep empty ranges at the end of the store.
        for (size_t q = filled; q < map.nodes.size(); ++q) {
            map.nodes[q].edgeFirst = static_cast<uint32_t>(map.edges.size());
            map.nodes[q].edgeSize = 0;
        }
        return ok;
    }

    int64_t fileSize() const { return offset_; }

private:
    bool loadNodes(DumpReader& in, int32_t t, int32_t m, Toplevel& toplevel, size_t& filled) {
        NodeMap& map = toplevel.nodes;
        std::string_view line;
        int32_t c = 0;
        for (Node& node : map.nodes) {
            if (in.next(line) != LineRead::ok) break;
            NodeLine parsed;
            if (!parseNodeLine(line, parsed) || node.anchor != int64_t{toplevel.firstNode} + c ||
                !sameNode(parsed, node.key, node) || nodeIndex_ >= nodeCount_) {
                reportLine("Node line error: sp=", parsed.species, "/", node.species, " tl=", parsed.toplevel, "/",
                           node.toplevel, " m=", m, " #=", parsed.position, "/", c + 1);
                return false;
            }
            node.edgeFirst = static_cast<uint32_t>(map.edges.size());
            node.edgeSize = 0;
            ++filled;
            int32_t j = 0;
            for (; j < node.edgeCount; ++j) {
                if (in.next(line) != LineRead::ok) break;
                Edge edge;
                int32_t position = 0;
                if (!parseEdgeLine(line, node.key, edge, position) || position != j + 1) break;
                map.edges.push_back(edge);
                ++node.edgeSize;
            }
            if (j < node.edgeCount) {
                reportLine("Edge ", j + 1, " error from: sp=", node.species, " tl=", node.toplevel, " anchor=", node.key,
                           " #=", c + 1, "(", int64_t{node.anchor} + 1, ") m=", m);
                return false;
            }
            sortEdges(map.edgesOf(node));
            storeI64(header_.data() + kStarHeaderFixed + 8 * static_cast<size_t>(nodeIndex_), offset_);
            offset_ += recordSize(node.edgeCount);
            ++nodeIndex_;
            ++c;
        }
        if (c < toplevel.nodeCount) {
            reportLine("Node ", c + 1, " error: sp=", species_, " tl=", t, " m=", m);
            return false;
        }
        return true;
    }

    int32_t species_;
    std::vector<unsigned char>& header_;
    int64_t nodeCount_;
    int64_t offset_;
    int64_t nodeIndex_ = 0;
};

// Builds the star record of one node at `at`, which has room for it, from
// the targets of its edges. False after the message on an edge whose target
// is not a node.
bool fillRecord(unsigned char* at, int32_t s, size_t t, const Node& node, std::span<const Edge> edges,
                const TargetIndex::Target* targets) {
    storeI32(at, static_cast<int32_t>(edges.size()));
    at += 4;
    if (edges.empty()) {
        std::memset(at, 0, kEmptyRecordSize - 4);
        return true;
    }
    for (size_t k = 0; k < edges.size(); ++k) {
        const Edge& e = edges[k];
        if (!targets[k].found) {
            reportLine("Target node not found: (", s, " ", t, " ", node.key, "=#", node.anchor, ") -> (", e.toSpecies,
                       " ", e.toToplevel, " ", e.toAnchor, ")");
            return false;
        }
        storeI32(at, e.toSpecies);
        storeI32(at + 4, targets[k].number);
        storeF32(at + 8, static_cast<float>(e.fromLength));
        at += kStarEdgeSize;
    }
    return true;
}

}  // namespace

std::string starFilePath(int32_t s) {
    if (s < 0 || static_cast<size_t>(s) >= context.speciesTable.size()) return {};
    return starFileName(context.starname, context.speciesTable[static_cast<size_t>(s)].organismId);
}

int64_t writeStarFile(int32_t s) { return writeStarFile(s, TargetIndex(context.speciesTable)); }

int64_t writeStarFile(int32_t s, const TargetIndex& targets, const std::string& writeTo) {
    if (s < 0 || static_cast<size_t>(s) >= context.speciesTable.size()) return -1;
    Species& species = context.speciesTable[s];
    int64_t nodeCount = 0;
    if (!species.toplevels.empty())
        nodeCount = std::max<int64_t>(0, int64_t{species.toplevels.back().firstNode} + species.toplevels.back().nodeCount);

    const std::string name = starFilePath(s);
    const std::string& path = writeTo.empty() ? name : writeTo;
    ensureParentDirectory(path);
    BufferedFile out;
    if (!out.open(path)) {
        reportLine("Can't create star file ", name);
        return -1;
    }

    const int64_t headerSize = static_cast<int64_t>(kStarHeaderFixed) + 8 * nodeCount;
    std::vector<unsigned char> header(static_cast<size_t>(headerSize), 0);
    header[0] = 'S';
    header[1] = 'T';
    header[2] = 'F';
    storeI32(header.data() + 4, s);
    storeI32(header.data() + 8, static_cast<int32_t>(headerSize));
    storeI32(header.data() + 12, static_cast<int32_t>(nodeCount));

    EdgeLoader loader(s, header, nodeCount);
    bool walked = readSpeciesSections(s, context.usedump, [&](DumpReader& in, int32_t t, int32_t m, Toplevel& tl) {
        return loader.load(in, t, m, tl);
    });
    if (!walked) return -1;
    storeI64(header.data() + 16, loader.fileSize());
    out.write(header.data(), header.size());
    if (!out.good()) return -1;

    int64_t written = 0;
    std::vector<TargetIndex::Target> found;
    std::vector<unsigned char> large;  // a record too big for the output buffer
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        const NodeMap& map = species.toplevels[t].nodes;
        targets.findAll(map.edges, found);
        for (const Node& node : map.nodes) {
            auto edges = map.edgesOf(node);
            const auto size = static_cast<size_t>(recordSize(static_cast<int64_t>(edges.size())));
            auto* at = reinterpret_cast<unsigned char*>(out.reserve(size));
            const bool inPlace = at != nullptr;
            if (!inPlace) {
                large.resize(size);
                at = large.data();
            }
            if (!fillRecord(at, s, t, node, edges, found.data() + node.edgeFirst)) return -1;
            if (inPlace)
                out.commit(size);
            else
                out.write(at, size);
            if (!out.good()) return -1;
            written += static_cast<int64_t>(edges.size());
        }
    }
    if (!out.close()) return -1;
    return written;
}

}  // namespace trelvik
