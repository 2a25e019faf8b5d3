/*
 * Writes a graph as text: node lines, edge lines with two ranges, sequence lengths, and summary
 * tables. Ranges go out 0-based and half-open, while nodes store their last base, hence the + 1 on
 * node ends. The node and edge writers first apply the filter, then leave out and count ranges
 * that are not on their sequence. Edges take the longest path: gathered per toplevel, sorted by
 * first range, formatted in parts on several threads, and written in order by a background thread
 * while the next parts are formatted.
 */
#include "view/text_outputs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <ostream>
#include <system_error>
#include <thread>

#include "parallel/ordered_tasks.h"
#include "run/degree_bins.h"
#include "run/text_lines.h"
#include "run/view_graph.h"

namespace trelvik::view {

namespace {

bool keepToplevel(const ViewToplevel& toplevel, const RecordFilter& filter) {
    return filter.toplevel.empty() || toplevel.calledBy(filter.toplevel);
}

// A 0-based half-open range kept by the filter's region. Without a stretch
// every range is kept: one of no letters, or one off its sequence that
// the command then counts as left out.
bool keepRange(int64_t start, int64_t end, const RecordFilter& filter) {
    // Two half-open ranges overlap when each starts before the other ends: a region of 100 to 200
    // keeps 199 to 250 and drops 200 to 250.
    if (filter.start == 0 && filter.end == INT64_MAX) return true;
    return start < filter.end && end > filter.start;
}

// The region counts just together with a named toplevel; without one the node is kept whatever its
// position. The end is widened to 64 bits before 1 is added, so the largest 32-bit end cannot
// overflow.
bool keepNode(const ViewSpecies& species, const ViewNode& node, const RecordFilter& filter) {
    if (filter.toplevel.empty()) return true;
    const ViewToplevel& toplevel = species.toplevels[static_cast<size_t>(node.toplevel)];
    return keepToplevel(toplevel, filter) && keepRange(node.begin, int64_t{node.end} + 1, filter);
}

std::string grouped(int64_t value) {
    return groupedNumber(value);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// counts[i][j] goes in row i, column j, both in the order of graph.species; `counts` must not have
// more rows than the graph has species.
void printPairTable(const ViewGraph& graph, const std::vector<std::vector<int64_t>>& counts, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"from \\ to"});
    for (const ViewSpecies& species : graph.species) rows[0].push_back(species.organismId);
    for (size_t i = 0; i < counts.size(); ++i) {
        rows.push_back({graph.species[i].organismId});
        for (int64_t count : counts[i]) rows.back().push_back(grouped(count));
    }
    printTable(rows, 1, out);
}

}  // namespace

// Returns the number of node lines, without the heading. `leftOut` may be null; it receives the
// nodes that passed the filter but do not lie on their sequence. The node column is the index
// within the species, not within the toplevel, the same number that writeBedpe puts in its names.
int64_t writeNodes(const ViewGraph& graph, const RecordFilter& filter, std::ostream& out, int64_t* leftOut) {
    LineBuffer lines(out);
    lines.text("#species\ttoplevel\tnode\tanchor\tstrand\tstart\tend\tedges");
    lines.endLine();
    int64_t written = 0;
    int64_t off = 0;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        // A negative species means no choice; it is tested first because the cast would turn it
        // into a huge index.
        if (filter.fromSpecies >= 0 && static_cast<size_t>(filter.fromSpecies) != s) continue;
        const ViewSpecies& species = graph.species[s];
        for (size_t i = 0; i < species.nodes.size(); ++i) {
            const ViewNode& node = species.nodes[i];
            if (!keepNode(species, node, filter)) continue;
            const ViewToplevel& toplevel = species.toplevels[static_cast<size_t>(node.toplevel)];
            if (!toplevel.holds(node.begin, int64_t{node.end} + 1)) {
                ++off;
                continue;
            }
            lines.text(species.organismId).tab();
            lines.text(toplevel.shownName()).tab();
            lines.number(static_cast<int64_t>(i)).tab().number(node.anchor).tab().text(strandMark(node.orientation));
            lines.tab().number(node.begin).tab().number(int64_t{node.end} + 1).tab().number(node.edgeCount);
            lines.endLine();
            ++written;
        }
    }
    if (leftOut != nullptr) *leftOut = off;
    return written;
}

namespace {

// An edge of one sequence in the order of its first range: start and end as
// one key, ties in edge order (the dump's, whatever wrote it).
struct BedpeLine {
    // Start in the upper 32 bits, end in the lower, so one comparison orders by start and then by
    // end: 3-50 comes before 5-9, and 5-9 before 5-20.
    uint64_t range = 0;
    // Index into the species' edges. It differs for every line of a toplevel, which makes the sort
    // order unique however the work is split.
    int64_t edge = 0;
    int32_t node = 0;
    bool operator<(const BedpeLine& other) const {
        return range != other.range ? range < other.range : edge < other.edge;
    }
};

// Leaves out, and counts in `off`, a line whose second range is not on its sequence.
void formatBedpe(const ViewGraph& graph, const ViewSpecies& species, const ViewToplevel& toplevel, bool elements,
                 const BedpeLine* first, const BedpeLine* last, LineBuffer& lines, int64_t& off);

// Rounds of formatted parts written on a thread of their own while the
// next round is formatted; two sets of buffers take turns.
class WriteBehindRounds {
public:
    explicit WriteBehindRounds(std::ostream& out) : out_(out) {}
    // Joining here is required: destroying a std::thread that is still joinable ends the program,
    // and the thread uses the buffers and the stream. Until then the stream belongs to this
    // object.
    ~WriteBehindRounds() { wait(); }
    WriteBehindRounds(const WriteBehindRounds&) = delete;
    WriteBehindRounds& operator=(const WriteBehindRounds&) = delete;

    // Room for the next round's parts, no longer being written.
    std::vector<std::string>& next(size_t parts) {
        // turn_ names the set that the writer does not hold. The vector grows but does not shrink,
        // so the strings can be used again in later rounds.
        std::vector<std::string>& texts = buffers_[turn_];
        if (texts.size() < parts) texts.resize(parts);
        return texts;
    }
    // Writes the first `parts` of the round just filled, after the round before.
    void write(size_t parts) {
        // Joining the round before keeps the output in order and frees its buffers, which the
        // switch of turn_ then hands to the next call of next().
        wait();
        std::vector<std::string>& texts = buffers_[turn_];
        turn_ ^= 1;
        // `parts` is copied because this function returns while the thread may still be running.
        // `texts` refers to a member and outlives the call. Just the first `parts` strings are
        // written, as the rest may hold text of a longer, earlier round.
        auto writeRound = [this, &texts, parts] {
            for (size_t p = 0; p < parts; ++p) out_.write(texts[p].data(), static_cast<std::streamsize>(texts[p].size()));
        };
        try {
            writer_ = std::thread(writeRound);
        } catch (const std::system_error&) {
            writeRound();  // no thread to be had: written here
        }
    }
    void wait() {
        // False when no thread was started or it is already joined, so waiting twice does no harm.
        if (writer_.joinable()) writer_.join();
    }

private:
    std::ostream& out_;
    std::vector<std::string> buffers_[2];
    size_t turn_ = 0;
    std::thread writer_;
};

// Parts sorted on their own threads, then merged: the keys are unique, so
// the order is the one a single sort gives.
void sortSideBySide(std::vector<BedpeLine>& lines, unsigned threads) {
    constexpr size_t kLeast = size_t{1} << 16;
    // One part per 65536 lines, at least 1 and at most the thread count: 200000 lines on 8 threads
    // make 3 parts, with bounds 0, 66666, 133333 and 200000.
    const size_t parts = std::min<size_t>(std::max(threads, 1u), std::max<size_t>(lines.size() / kLeast, 1));
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= parts; ++p) bounds.push_back(lines.size() * p / parts);
    runTasks(parts, taskThreads(parts, threads),
             [&](size_t p) { std::sort(lines.begin() + static_cast<ptrdiff_t>(bounds[p]), lines.begin() + static_cast<ptrdiff_t>(bounds[p + 1])); });
    // Merges neighbouring runs, doubling their width each time. With 3 parts, width 1 joins parts
    // 0 and 1 and leaves 2 alone; width 2 joins that pair with part 2. The min keeps the last run
    // within the bounds.
    for (size_t width = 1; width < parts; width *= 2) {
        for (size_t p = 0; p + width < parts; p += 2 * width) {
            std::inplace_merge(lines.begin() + static_cast<ptrdiff_t>(bounds[p]),
                               lines.begin() + static_cast<ptrdiff_t>(bounds[p + width]),
                               lines.begin() + static_cast<ptrdiff_t>(bounds[std::min(p + 2 * width, parts)]));
        }
    }
}

}  // namespace

// Writes the edges one toplevel at a time, sorted by first range within it. A line can drop out at
// two points: here when its first range is off its sequence, and in formatBedpe when its second
// is. Both go into `leftOut`, and the second kind is taken off the returned count, since those
// lines were already counted after sorting.
int64_t writeBedpe(const ViewGraph& graph, const RecordFilter& filter, BedpeRanges ranges, std::ostream& out,
                   unsigned threads, int64_t* leftOut) {
    int64_t written = 0;
    int64_t off = 0;  // by their first range, before sorting
    int64_t farOff = 0;  // by their second, while formatting
    std::vector<int64_t> offInParts;
    std::vector<BedpeLine> order;
    WriteBehindRounds rounds(out);
    const bool elements = ranges == BedpeRanges::elements;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        if (filter.fromSpecies >= 0 && static_cast<size_t>(filter.fromSpecies) != s) continue;
        const ViewSpecies& species = graph.species[s];
        // The loop below reads edgeStart[i + 1] for the last node too, so a species without its
        // full table of edge starts is passed over.
        if (species.edgeStart.size() != species.nodes.size() + 1) continue;
        for (const ViewToplevel& toplevel : species.toplevels) {
            if (!keepToplevel(toplevel, filter)) continue;
            order.clear();
            for (int32_t i = toplevel.firstNode; i < toplevel.firstNode + toplevel.nodeCount; ++i) {
                const ViewNode& node = species.nodes[static_cast<size_t>(i)];
                for (int64_t e = species.edgeStart[static_cast<size_t>(i)]; e < species.edgeStart[static_cast<size_t>(i) + 1];
                     ++e) {
                    const ViewEdge& edge = species.edges[static_cast<size_t>(e)];
                    if (filter.toSpecies >= 0 && edge.toSpecies != filter.toSpecies) continue;
                    // Either the whole node or the edge's own stretch of it. A node from 100 to
                    // 149 gives 100 to 150, as does a stretch that starts at 100 with length 50.
                    const int64_t start = elements ? node.begin : edge.fromStart;
                    const int64_t end = elements ? int64_t{node.end} + 1 : int64_t{edge.fromStart} + edge.fromLength;
                    if (!keepRange(start, end, filter)) continue;
                    // Tested after the filter, so that `off` counts just edges that were asked
                    // for.
                    if (!toplevel.holds(start, end)) {
                        ++off;
                        continue;
                    }
                    // Both numbers must fit in 32 bits without a sign: a negative end would set
                    // the bits of the start as well. formatBedpe takes the two halves apart again.
                    order.push_back({static_cast<uint64_t>(start) << 32 | static_cast<uint64_t>(end), e, i});
                }
            }
            sortSideBySide(order, threads);
            // Formatted in parts side by side, written in order a round behind.
            constexpr size_t kPart = size_t{1} << 16;
            // Rounded up: 65537 lines make 2 parts, and no lines make none, so nothing is written
            // for an empty toplevel.
            const size_t parts = (order.size() + kPart - 1) / kPart;
            const size_t perRound = std::max<size_t>(threads, 1);
            for (size_t first = 0; first < parts; first += perRound) {
                const size_t round = std::min(perRound, parts - first);
                std::vector<std::string>& texts = rounds.next(round);
                // One counter per part, so the tasks need no lock; they are added up after the
                // round.
                offInParts.assign(round, 0);
                runTasks(round, taskThreads(round, threads), [&](size_t p) {
                    LineBuffer lines;
                    // The part's string is swapped in before formatting and out again after it, so
                    // the text ends up in texts[p], where the writer looks for it.
                    lines.swapKept(texts[p]);
                    const size_t begin = (first + p) * kPart;
                    formatBedpe(graph, species, toplevel, elements, order.data() + begin,
                                order.data() + std::min(order.size(), begin + kPart), lines, offInParts[p]);
                    lines.swapKept(texts[p]);
                });
                // May return while the text is still being written; `texts` must not be touched
                // after this, and the next round asks for its buffers anew.
                rounds.write(round);
                for (int64_t count : offInParts) farOff += count;
            }
            written += static_cast<int64_t>(order.size());
        }
    }
    if (leftOut != nullptr) *leftOut = off + farOff;
    return written - farOff;
}

namespace {

// Formats one part of the sorted lines. It reads the shared graph and changes just `lines` and
// `off`, which are the caller's own for each part, so parts can run side by side.
void formatBedpe(const ViewGraph& graph, const ViewSpecies& species, const ViewToplevel& toplevel, bool elements,
                 const BedpeLine* first, const BedpeLine* last, LineBuffer& lines, int64_t& off) {
    // Targets lie all over the graph: each is fetched some lines ahead.
    constexpr ptrdiff_t kAhead = 16;
    for (const BedpeLine* at = first; at != last; ++at) {
        // Fetching goes in two steps: the edge 32 lines ahead first, so that 16 lines later it is
        // at hand to tell which target node to fetch. The distance tests keep at[...] within the
        // part; the fetches do not affect the output.
        if (last - at > kAhead) {
            const ViewEdge& later = species.edges[static_cast<size_t>(at[kAhead].edge)];
            __builtin_prefetch(
                &graph.species[static_cast<size_t>(later.toSpecies)].nodes[static_cast<size_t>(later.toNode)]);
        }
        if (last - at > 2 * kAhead) __builtin_prefetch(&species.edges[static_cast<size_t>(at[2 * kAhead].edge)]);
        const BedpeLine& line = *at;
        const ViewEdge& edge = species.edges[static_cast<size_t>(line.edge)];
        const ViewSpecies& target = graph.species[static_cast<size_t>(edge.toSpecies)];
        const ViewNode& node = species.nodes[static_cast<size_t>(line.node)];
        const ViewNode& other = target.nodes[static_cast<size_t>(edge.toNode)];
        const int64_t toStart = elements ? other.begin : edge.toStart;
        const int64_t toEnd = elements ? int64_t{other.end} + 1 : int64_t{edge.toStart} + edge.toLength;
        const ViewToplevel& far = target.toplevels[static_cast<size_t>(other.toplevel)];
        // The target's sequence is first looked up here, which is why this check is not made
        // before sorting.
        if (!far.holds(toStart, toEnd)) {
            ++off;
            continue;
        }
        lines.text(toplevel.shownName()).tab();
        lines.number(static_cast<int64_t>(line.range >> 32)).tab();
        lines.number(static_cast<int64_t>(line.range & 0xffffffffu)).tab();
        lines.text(far.shownName()).tab();
        lines.number(toStart).tab().number(toEnd).tab();
        lines.text(species.organismId).text(":").number(line.node).text("->");
        lines.text(target.organismId).text(":").number(edge.toNode).tab();
        // Adding one half before cutting the fraction rounds to the nearest whole number: 41.4
        // gives 41 and 41.5 gives 42.
        lines.number(static_cast<int64_t>(edge.length + 0.5f)).tab();
        lines.text(strandMark(node.orientation)).tab().text(strandMark(other.orientation));
        lines.endLine();
    }
}

}  // namespace

// Two columns without a heading, name and length, in the order of the graph. The names are made by
// the same shownName as in writeNodes and writeBedpe, so the outputs can be matched by it. A
// negative species writes the whole graph.
int64_t writeGenome(const ViewGraph& graph, int32_t species, std::ostream& out) {
    LineBuffer lines(out);
    int64_t written = 0;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        if (species >= 0 && static_cast<size_t>(species) != s) continue;
        for (const ViewToplevel& toplevel : graph.species[s].toplevels) {
            lines.text(toplevel.shownName()).tab().number(toplevel.length);
            lines.endLine();
            ++written;
        }
    }
    return written;
}

// Goes through the nodes once for the figures and the degree counts, then prints the tables from
// them. `hce` may be null, which leaves out its table.
void writeSummary(const ViewGraph& graph, const std::string& source, const HceTables* hce, std::ostream& out) {
    out << "Trelvik graph of " << source << ": " << graph.species.size() << " species, "
        << (graph.distinct ? "distinct strands" : "strands not distinct") << "\n\n";

    // Per species figures, then the whole graph's.
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"species", "name", "toplevels", "length", "nodes", "edges", "mean degree", "max degree"});
    int64_t allToplevels = 0, allLength = 0, allNodes = 0, allEdges = 0, allMax = 0;
    // Nodes per degree bin for each species, as long as its highest bin needs, so the lengths may
    // differ.
    std::vector<std::vector<int64_t>> distribution;
    for (const ViewSpecies& species : graph.species) {
        const int64_t length = species.genomeLength();
        int64_t edges = 0, maxDegree = 0;
        std::vector<int64_t> bins;
        for (const ViewNode& node : species.nodes) {
            edges += node.edgeCount;
            maxDegree = std::max<int64_t>(maxDegree, node.edgeCount);
            const size_t bin = degreeBinOf(node.edgeCount);
            if (bins.size() <= bin) bins.resize(bin + 1, 0);
            ++bins[bin];
        }
        distribution.push_back(std::move(bins));
        const auto nodes = static_cast<int64_t>(species.nodes.size());
        rows.push_back({species.organismId, species.name, grouped(static_cast<int64_t>(species.toplevels.size())),
                        grouped(length), grouped(nodes), grouped(edges),
                        nodes == 0 ? "-" : fixed(static_cast<double>(edges) / static_cast<double>(nodes), 2),
                        grouped(maxDegree)});
        allToplevels += static_cast<int64_t>(species.toplevels.size());
        allLength += length;
        allNodes += nodes;
        allEdges += edges;
        allMax = std::max(allMax, maxDegree);
    }
    // The mean is taken over the nodes, not over the species: 20 edges on 10 nodes and 180 on 30
    // give 200 / 40 = 5.00, not the 4.00 between 2.00 and 6.00.
    rows.push_back({"all", "", grouped(allToplevels), grouped(allLength), grouped(allNodes), grouped(allEdges),
                    allNodes == 0 ? "-" : fixed(static_cast<double>(allEdges) / static_cast<double>(allNodes), 2),
                    grouped(allMax)});
    out << "Species (length in bases; degree: edges of a node)\n";
    printTable(rows, 2, out);

    out << "\nNode degree distribution (nodes by edge count)\n";
    // The columns follow from the highest degree of the whole graph, so this has to wait until the
    // species have been gone through.
    const std::vector<DegreeBin> bins = degreeBins(allMax);
    rows.assign(1, {"species"});
    for (const DegreeBin& bin : bins) rows[0].push_back(bin.label());
    std::vector<int64_t> totals(bins.size(), 0);
    for (size_t s = 0; s < graph.species.size(); ++s) {
        rows.push_back({graph.species[s].organismId});
        for (size_t b = 0; b < bins.size(); ++b) {
            // A species whose degrees end in a lower bin has no entry for the later columns; they
            // count as 0.
            const int64_t count = b < distribution[s].size() ? distribution[s][b] : 0;
            totals[b] += count;
            rows.back().push_back(grouped(count));
        }
    }
    rows.push_back({"all"});
    for (int64_t total : totals) rows.back().push_back(grouped(total));
    printTable(rows, 1, out);

    if (graph.hasEdges) {
        out << "\nEdges per species pair (star files; a hit between two nodes gives an edge on each side)\n";
        printPairTable(graph, edgeCountsByPair(graph), out);
    }
    if (hce != nullptr) {
        out << "\nHits per species pair (HCE counts file; a hit counts for both its species, twice within one)\n";
        printPairTable(graph, hce->hits, out);
    }
}

}  // namespace trelvik::view
