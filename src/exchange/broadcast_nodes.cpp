#include "exchange/broadcast_nodes.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "parallel/comm.h"

namespace trelvik {

namespace {

constexpr size_t kNodeInts = 5;
// The most nodes one gathering carries, from all processes together; the
// same cap applies on every process.
constexpr int64_t kMaxNodesPerGather = 1 << 20;

bool failInsert(size_t species, size_t toplevel, int32_t anchor) {
    std::cout << "Cannot insert node: sp=" << species << " tl=" << toplevel << " @" << anchor << '\n';
    std::cout.flush();
    return false;
}

// A run of nodes that one gathering hands to every process: node `first`
// to `first + count` of a toplevel, in the walk over species and toplevels.
struct PieceRun {
    Toplevel* toplevel;
    size_t species;
    size_t index;
    size_t first;
    size_t count;
};

// Gathers the runs of one piece from their owners onto every process, in
// one collective call; each process gives its own runs in walk order.
class Piece {
public:
    Piece(const ProcessGroup& group) : rank_(group.rank), counts_(static_cast<size_t>(group.count)) {}

    size_t nodes() const { return nodes_; }
    void add(const PieceRun& run) {
        runs_.push_back(run);
        nodes_ += run.count;
    }

    bool exchange() {
        std::fill(counts_.begin(), counts_.end(), 0);
        for (const PieceRun& run : runs_)
            counts_[static_cast<size_t>(run.toplevel->owner)] += static_cast<int>(run.count * kNodeInts);
        std::vector<int> displacements(counts_.size(), 0);
        for (size_t p = 1; p < counts_.size(); ++p) displacements[p] = displacements[p - 1] + counts_[p - 1];
        mine_.clear();
        for (const PieceRun& run : runs_) {
            if (run.toplevel->owner != rank_) continue;
            const std::vector<Node>& nodes = run.toplevel->nodes.nodes;
            for (size_t q = run.first; q < run.first + run.count; ++q) {
                const Node& node = nodes[q];
                // Receivers insert by key; an anchor of 0 stands for no node.
                if (node.key == 0) return failInsert(run.species, run.index, node.key);
                mine_.insert(mine_.end(), {node.key, node.left, node.right, node.begin, node.end});
            }
        }
        all_.resize(nodes_ * kNodeInts);
        comm::allGather(mine_.data(), static_cast<int>(mine_.size()), all_.data(), counts_.data(),
                        displacements.data());
        // Each owner's runs follow one another in its part, in walk order.
        for (const PieceRun& run : runs_) {
            Toplevel& toplevel = *run.toplevel;
            const auto owner = static_cast<size_t>(toplevel.owner);
            const int32_t* record = all_.data() + displacements[owner];
            displacements[owner] += static_cast<int>(run.count * kNodeInts);
            if (toplevel.owner == rank_) continue;
            for (size_t read = 0; read < run.count; ++read, record += kNodeInts) {
                Node node;
                // Numbered in the order they arrive, key order.
                node.anchor = toplevel.firstNode + static_cast<int32_t>(run.first + read);
                node.left = record[1];
                node.right = record[2];
                node.begin = record[3];
                node.end = record[4];
                node.edgeCount = 0;
                // Keys arrive ascending, so on a toplevel this process does
                // not own the insertion appends.
                if (!toplevel.nodes.insert(record[0], node)) return failInsert(run.species, run.index, record[0]);
                ++toplevel.nodeCount;
            }
        }
        runs_.clear();
        nodes_ = 0;
        return true;
    }

private:
    int32_t rank_;
    std::vector<PieceRun> runs_;
    size_t nodes_ = 0;
    std::vector<int> counts_;
    std::vector<int32_t> mine_;
    std::vector<int32_t> all_;
};

}  // namespace

// Every process learns every toplevel's node count in one sum, then the
// nodes travel in pieces of whole runs, each gathered onto all processes at
// once: one collective call for many toplevels instead of two broadcasts
// for each, which at 8 processes and 1,600 toplevels took 0.06-0.09 s.
bool broadcastNodes(Graph& graph, const ProcessGroup& processes, int32_t portion, int64_t maxSpeciesNodes) {
    const bool group = processes.several();
    const int32_t rank = processes.rank;
    // A portion below 1 could carry nothing; every process uses 1 alike.
    const auto perPiece = static_cast<size_t>(std::clamp<int64_t>(portion, 1, kMaxNodesPerGather));

    std::vector<int64_t> counts;
    for (const Species& species : graph.species)
        for (const Toplevel& toplevel : species.toplevels)
            counts.push_back(toplevel.owner == rank ? static_cast<int64_t>(toplevel.nodes.nodes.size()) : 0);
    if (group) comm::allSum(counts.data(), static_cast<int>(counts.size()));

    Piece piece(processes);
    size_t at = 0;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        Species& species = graph.species[s];
        int32_t counter = 0;
        for (size_t t = 0; t < species.toplevels.size(); ++t, ++at) {
            Toplevel& toplevel = species.toplevels[t];
            toplevel.firstNode = counter;
            const int64_t count = counts[at];
            if (count > INT32_MAX || counter + count > maxSpeciesNodes) {
                // The nodes before this toplevel travel first, as they would
                // have one toplevel at a time.
                if (group && piece.nodes() > 0 && !piece.exchange()) return false;
                std::cout << "Species " << species.organismId << " has more than " << maxSpeciesNodes
                          << " nodes (a star file holds at most that many)\n";
                std::cout.flush();
                return false;
            }
            if (toplevel.owner == rank) {
                for (Node& node : toplevel.nodes.nodes) node.anchor = counter++;
            } else {
                counter += static_cast<int32_t>(count);
            }
            if (!group) continue;
            if (toplevel.owner != rank) toplevel.nodes.nodes.reserve(toplevel.nodes.nodes.size() + static_cast<size_t>(count));
            for (size_t first = 0; first < static_cast<size_t>(count);) {
                const size_t run = std::min(static_cast<size_t>(count) - first, perPiece - piece.nodes());
                piece.add(PieceRun{&toplevel, s, t, first, run});
                first += run;
                if (piece.nodes() == perPiece && !piece.exchange()) return false;
            }
        }
    }
    return !group || piece.nodes() == 0 || piece.exchange();
}

}  // namespace trelvik
