/*
 * Measures the node, edge and power figures of the owned toplevels and, on process 0, words them
 * as text for the whole group. A first pass walks the nodes in side-by-side tasks and leaves one
 * record per toplevel; a second, serial pass adds up the stored toplevel counts and merges those
 * records. In a group of several the results are then reduced over the processes, so every process
 * must make the call.
 */
#include "stats/measure_graph.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "parallel/ordered_tasks.h"
#include "parallel/comm.h"

namespace trelvik {

namespace {

// Integer division that shows 0 where there is nothing to divide by.
int64_t quotient(int64_t numerator, int64_t denominator) {
    return denominator == 0 ? 0 : numerator / denominator;
}

}  // namespace

GraphFigures measureGraph(const Graph& graph, const ProcessGroup& group, std::optional<int64_t> power) {
    int64_t totals[3] = {0, 0, 0};  // nodes, edges, power
    // Starting at the largest value lets the first real count replace it, and keeps a process that
    // owns nothing from affecting the group's minimum.
    int32_t least[3] = {INT32_MAX, INT32_MAX, INT32_MAX};  // nodes/toplevel, edges/toplevel, edges/node
    int32_t most[3] = {0, 0, 0};
    const size_t speciesCount = graph.species.size();
    // Nodes of every species, then edges of every species.
    std::vector<int32_t> perSpecies(2 * speciesCount, 0);
    int64_t toplevelTotal = 0;

    // Node degrees and edge lengths, the bulk of the work, are summed per
    // owned toplevel side by side.
    struct NodeFigures {
        int64_t power = 0;
        int32_t least = INT32_MAX;
        int32_t most = 0;
    };
    // The order and the conditions here must match the serial loop below, which takes the records
    // by position alone.
    std::vector<const Toplevel*> owned;
    for (const Species& species : graph.species)
        for (const Toplevel& toplevel : species.toplevels)
            if (toplevel.owner == group.rank && toplevel.nodeCount != 0) owned.push_back(&toplevel);
    std::vector<NodeFigures> figures(owned.size());
    const unsigned threads = taskThreads(owned.size(), group.threads);
    // Part p takes toplevels p, p + threads and so on: with 3 parts and 8 toplevels, part 1 takes
    // 1, 4 and 7. Each record is written by one part only, so no lock is needed.
    runTasks(threads, threads, [&](size_t part) {
        for (size_t i = part; i < owned.size(); i += threads) {
            NodeFigures& f = figures[i];
            for (const Node& node : owned[i]->nodes.nodes) {
                f.least = std::min(f.least, node.edgeCount);
                f.most = std::max(f.most, node.edgeCount);
                // With a power passed in, the records keep 0 and the total is set after the loops.
                if (!power)
                    for (const Edge& edge : owned[i]->nodes.edgesOf(node)) f.power += edge.fromLength;
            }
        }
    });
    size_t next = 0;

    for (size_t s = 0; s < speciesCount; ++s) {
        const Species& species = graph.species[s];
        // Added without an owner test, so each process already has the full sum; reducing it as
        // well would multiply it by the number of processes.
        toplevelTotal += species.toplevelCount;
        int64_t speciesNodes = 0;
        int64_t speciesEdges = 0;
        for (const Toplevel& toplevel : species.toplevels) {
            if (toplevel.owner != group.rank || toplevel.nodeCount == 0) continue;
            totals[0] += toplevel.nodeCount;
            totals[1] += toplevel.edgeCount;
            speciesNodes += toplevel.nodeCount;
            speciesEdges += toplevel.edgeCount;
            least[0] = std::min(least[0], toplevel.nodeCount);
            least[1] = std::min(least[1], toplevel.edgeCount);
            most[0] = std::max(most[0], toplevel.nodeCount);
            most[1] = std::max(most[1], toplevel.edgeCount);
            // Advances only for toplevels that passed the test above, which keeps `next` in step
            // with `owned`.
            const NodeFigures& f = figures[next++];
            least[2] = std::min(least[2], f.least);
            most[2] = std::max(most[2], f.most);
            totals[2] += f.power;
        }
        perSpecies[s] = static_cast<int32_t>(speciesNodes);
        perSpecies[speciesCount + s] = static_cast<int32_t>(speciesEdges);
    }

    if (power) totals[2] = *power;
    // Taken before the reduction, so that process 0 too returns the power of its own part, the
    // value a later call can be given as `power`.
    GraphFigures result{{}, totals[2]};
    // These are group-wide calls: all processes must reach them in the same order and with the
    // same sizes.
    if (group.several()) {
        comm::reduceSum(totals, 3);
        comm::reduceMin(least, 3);
        comm::reduceMax(most, 3);
        comm::reduceSum(perSpecies.data(), static_cast<int>(perSpecies.size()));
    }
    if (!group.root()) return result;

    std::string& text = result.text;
    // Averages drop the fraction: 10 edges on 4 nodes show degree=2, followed by the least and the
    // most edges of a node.
    text = "Graph totals: nodes=" + std::to_string(totals[0]) + " edges=" + std::to_string(totals[1]) +
           " power=" + std::to_string(totals[2]) + " degree=" + std::to_string(quotient(totals[1], totals[0])) + "(" +
           std::to_string(least[2]) + "..." + std::to_string(most[2]) + ")\n";
    for (size_t s = 0; s < speciesCount; ++s) {
        text += graph.species[s].organismId + ": nodes=" + std::to_string(perSpecies[s]) +
                " edges=" + std::to_string(perSpecies[speciesCount + s]) + "\n";
    }
    text += "Sequences: count=" + std::to_string(toplevelTotal) +
            " nodes=" + std::to_string(quotient(totals[0], toplevelTotal)) + "(" + std::to_string(least[0]) + "..." +
            std::to_string(most[0]) + ") edges=" + std::to_string(quotient(totals[1], toplevelTotal)) + "(" +
            std::to_string(least[1]) + "..." + std::to_string(most[1]) + ")\n";
    return result;
}

}  // namespace trelvik
