// Runs the queue exchange, the node broadcast and the measurements over a real
// process group (started by mpirun) and checks every process's result against
// what deterministic synthetic input implies. Exits non-zero on any mismatch.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "exchange/broadcast_nodes.h"
#include "input/hits_reader.h"
#include "exchange/edge_queues.h"
#include "exchange/gather_star_edges.h"
#include "exchange/near_toplevel_buckets.h"
#include "graph/debug_trace.h"
#include "parallel/comm.h"
#include "driver/lifecycle.h"
#include "parallel/process_group.h"
#include "settings/settings.h"
#include "support/test_support.h"
#include "stats/measure_graph.h"

using namespace trelvik;

namespace {

int failures = 0;
// What the stages work on in this test program.
ProcessGroup group;
Settings settings;
Graph graph;

#define CHECK(condition)                                                                                    \
    do {                                                                                                    \
        if (!(condition)) {                                                                                 \
            ++failures;                                                                                     \
            std::fprintf(stderr, "rank %d: %s failed at line %d\n", group.rank, #condition, __LINE__); \
        }                                                                                                   \
    } while (0)

int32_t ranks() { return group.count; }

// Records process `source` queues for `destination`. Every pair carries tens
// of thousands, so all processes send each other full portions in the same
// passes; one pair carries none when there are more than two processes, and
// one carries a multiple of every tested portion.
int recordCount(int source, int destination) {
    if (ranks() > 2 && source == 1 && destination == 0) return 0;
    if (source == 0 && destination == ranks() - 1) return 30000;
    return 20000 + 113 * source + 17 * destination;
}

QueuedEdge syntheticRecord(int source, int destination, int i) {
    QueuedEdge r;
    r.toSpecies = destination;
    r.toToplevel = i % 7;
    r.toAnchor = (i * 7919) % 100003 - 50000;
    r.fromSpecies = source;
    r.fromToplevel = i % 5;
    r.fromAnchor = i % 3 == 0 ? -i - 1 : i + 1;
    r.toLength = static_cast<int16_t>(i % 2 == 0 ? 32767 - i % 1000 : i % 300 + 1);
    r.toOffset = static_cast<int16_t>(i % 11 == 0 ? -32768 : -(i % 200));
    r.fromLength = static_cast<int16_t>((i * 31) % 32768);
    r.fromOffset = static_cast<int16_t>(i % 13 == 0 ? 32767 : (i % 400) - 200);
    return r;
}

bool sameRecord(const QueuedEdge& a, const QueuedEdge& b) { return !queuedEdgeOrder(a, b) && !queuedEdgeOrder(b, a); }

// The own queue holds exactly the expected records (sorted), in order.
void checkOwnQueue(const QueueRecords& own, const QueueRecords& expected) {
    CHECK(own.size() == expected.size());
    CHECK(std::is_sorted(own.begin(), own.end(), queuedEdgeOrder));
    size_t mismatches = 0;
    for (size_t i = 0; i < std::min(own.size(), expected.size()); ++i)
        if (!sameRecord(own[i], expected[i])) ++mismatches;
    CHECK(mismatches == 0);
}

void checkExchange(int32_t portion) {
    settings.portion = portion;
    const int rank = group.rank;
    EdgeQueues queues(ranks(), group.rank);
    for (int destination = 0; destination < ranks(); ++destination)
        for (int i = 0; i < recordCount(rank, destination); ++i)
            queues.queues[destination].push_back(syntheticRecord(rank, destination, i));

    CHECK(queues.exchange(graph, settings, group));

    QueueRecords expected;
    for (int source = 0; source < ranks(); ++source)
        for (int i = 0; i < recordCount(source, rank); ++i) expected.push_back(syntheticRecord(source, rank, i));
    std::sort(expected.begin(), expected.end(), queuedEdgeOrder);

    const QueueRecords& own = queues.ownQueue();
    checkOwnQueue(own, expected);
    for (int i = 0; i < ranks(); ++i)
        if (i != rank) CHECK(queues.queues[i].empty());
}

// With the own queue laid out by near toplevel, as queueing leaves it (with
// `room` for the records each bucket receives, as in a group), the received
// records go straight into their toplevels' buckets; a record sent to a
// process that does not own its toplevel (`misfit`) still arrives, and the
// own queue is then sorted the general way.
void checkBucketedExchange(bool misfit, bool room) {
    settings.portion = 1000;
    const int rank = group.rank;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> owned(static_cast<size_t>(ranks()));
    for (size_t s = 0; s < graph.species.size(); ++s)
        for (size_t t = 0; t < graph.species[s].toplevels.size(); ++t)
            owned[static_cast<size_t>(graph.species[s].toplevels[t].owner)].emplace_back(s, t);
    auto record = [&](int source, int destination, int i) {
        QueuedEdge r = syntheticRecord(source, destination, i);
        const auto& targets = owned[static_cast<size_t>(destination)];
        std::tie(r.toSpecies, r.toToplevel) = targets[static_cast<size_t>(i) % targets.size()];
        // Process 0's last record for process 1 names a toplevel of process 0.
        if (misfit && source == 0 && destination == 1 && i + 1 == recordCount(0, 1))
            std::tie(r.toSpecies, r.toToplevel) = owned[0][0];
        return r;
    };
    EdgeQueues queues(ranks(), group.rank);
    for (int destination = 0; destination < ranks(); ++destination)
        for (int i = 0; i < recordCount(rank, destination); ++i)
            queues.queues[destination].push_back(record(rank, destination, i));
    QueueRecords& own = queues.ownQueue();
    const NearToplevelBuckets buckets(graph.species);
    std::stable_sort(own.begin(), own.end(), [&](const QueuedEdge& a, const QueuedEdge& b) {
        return buckets.of(a.toSpecies, a.toToplevel) < buckets.of(b.toSpecies, b.toToplevel);
    });
    // Room for what the others send, as they mean to send it.
    std::vector<size_t> incoming(buckets.count(), 0);
    for (int source = 0; room && source < ranks(); ++source) {
        for (int i = 0; source != rank && i < recordCount(source, rank); ++i) {
            QueuedEdge r = syntheticRecord(source, rank, i);
            const auto& targets = owned[static_cast<size_t>(rank)];
            std::tie(r.toSpecies, r.toToplevel) = targets[static_cast<size_t>(i) % targets.size()];
            ++incoming[buckets.of(r.toSpecies, r.toToplevel)];
        }
    }
    QueueRecords laidOut;
    for (size_t b = 0, at = 0; b < buckets.count(); ++b) {
        for (; at < own.size() && buckets.of(own[at].toSpecies, own[at].toToplevel) == b; ++at)
            laidOut.push_back(own[at]);
        if (room) queues.ownBucketRoom.push_back(laidOut.size());
        laidOut.resize(laidOut.size() + incoming[b]);
        queues.ownBucketEnds.push_back(laidOut.size());
    }
    own.swap(laidOut);

    CHECK(queues.exchange(graph, settings, group));

    QueueRecords expected;
    for (int source = 0; source < ranks(); ++source)
        for (int i = 0; i < recordCount(source, rank); ++i) expected.push_back(record(source, rank, i));
    std::sort(expected.begin(), expected.end(), queuedEdgeOrder);
    checkOwnQueue(own, expected);
}

// Hits read by a group that shares the parsing of the blocks give each
// process what it gets by parsing every line itself: the same node maps of
// its toplevels and the same messages. A toplevel passing its limit stops
// the process owning it at the same line, and every other process stops too.
// (Each process writes its own copy of the files.)
void checkSharedReading() {
    testing::TempDir dir;
    std::string hits;
    for (int i = 0; i < 400; ++i) {
        if (i == 123) hits += std::string(5000, '7') + "\n";
        const int sp1 = 1 + i % 2, sp2 = 1 + (i / 2) % 2, tl1 = 1 + (i / 3) % 3, tl2 = 1 + (i / 5) % 3;
        hits += std::to_string(sp1) + " " + std::to_string(tl1) + " " + std::to_string(200 + 37 * (i % 50)) + " 40 " +
                std::to_string(sp2) + " " + std::to_string(tl2) + " " + std::to_string(300 + 53 * (i % 40)) + " 40 " +
                (i % 3 == 0 ? "-1" : "1") + " 0 1\n";
    }
    const std::string list = dir.write("hits.lst", dir.write("a.hits", hits) + "\n" + dir.write("b.hits", hits) + "\n");
    struct Read {
        bool ok = false;
        std::string text;
        Graph graph;
    };
    auto read = [&](bool shared, const HitsLimits& limits, const std::string& listPath, unsigned threads = 1) {
        Read result;
        OwnerCounter owners(ranks());
        for (int number : {1, 2}) {
            Species species;
            species.number = number;
            for (int t = 1; t <= 3; ++t) {
                Toplevel top;
                top.number = t;
                top.length = 5000;
                addToplevel(species, std::move(top), owners);
            }
            result.graph.species.push_back(std::move(species));
        }
        Settings local;
        local.minlen = 10;
        local.speciesByNumber = {{1, 0}, {2, 1}};
        local.hits = listPath;
        ProcessGroup reading = group;
        reading.mpi = shared;
        reading.threads = threads;
        RunClock clock(false);
        ReadTotals totals;
        DebugTrace trace;
        testing::CoutCapture out;
        result.ok = readHits(local, reading, clock, result.graph, totals, nullptr, trace, limits);
        result.text = out.text();
        return result;
    };
    HitsLimits small;
    small.blockBytes = 100;
    const Read alone = read(false, small, list);
    // Processes with different numbers of threads share the parsing too.
    for (unsigned threads : {1u, group.rank == 0 ? 3u : 1u}) {
        const Read together = read(true, small, list, threads);
        CHECK(alone.ok && together.ok);
        CHECK(together.text == alone.text);
        CHECK(together.text.find("line=124: skipped") != std::string::npos);
        for (size_t s = 0; s < 2; ++s)
            for (size_t t = 0; t < 3; ++t) {
                const NodeMap& a = alone.graph.species[s].toplevels[t].nodes;
                const NodeMap& b = together.graph.species[s].toplevels[t].nodes;
                CHECK(a.nodes.size() == b.nodes.size() && a.edges.size() == b.edges.size());
                for (size_t k = 0; k < std::min(a.nodes.size(), b.nodes.size()); ++k)
                    CHECK(std::memcmp(&a.nodes[k], &b.nodes[k], sizeof(Node)) == 0);
                for (size_t k = 0; k < std::min(a.edges.size(), b.edges.size()); ++k)
                    CHECK(std::memcmp(&a.edges[k], &b.edges[k], sizeof(Edge)) == 0);
            }
    }

    HitsLimits tight = small;
    tight.toplevelEdges = 30;
    const Read limitedAlone = read(false, tight, list);
    // The process whose toplevel fills first fails, as it would alone; the
    // others stop with it but leave the failing to it.
    for (unsigned threads : {1u, group.rank == 0 ? 2u : 1u}) {
        const Read limited = read(true, tight, list, threads);
        const bool failedHere = !limited.ok;
        if (failedHere) CHECK(!limitedAlone.ok && limited.text == limitedAlone.text);
        CHECK(comm::agreeMax(failedHere ? 1 : 0) == 1);
    }

    // Process 1's copy of the hits ends early: it says so and fails, and
    // the others stop with it instead of losing blocks.
    const std::string shorter = group.rank == 1 ? hits.substr(0, hits.size() / 2) : hits;
    const Read differing = read(true, small, dir.write("short.lst", dir.write("c.hits", shorter) + "\n"));
    CHECK(differing.ok == (group.rank != 1));
    if (group.rank == 1) CHECK(differing.text.find("read differently by another process") != std::string::npos);
}

// Node counts per toplevel: empty ones, exact multiples of the portions and
// a few thousand.
int nodeCount(int s, int t) {
    static const int counts[] = {3, 0, 2, 4, 1000, 1, 2500, 0, 2001, 7, 1002, 5};
    return counts[(s * 7 + t) % 12];
}

int32_t nodeKey(int j, int count) {
    int half = count / 2;
    return j < half ? -(100000 - 7 * j) : 7 * (j + 1);
}

void buildSpecies(int speciesCount, int toplevelsEach) {
    graph.species.clear();
    OwnerCounter owners(ranks());
    for (int s = 0; s < speciesCount; ++s) {
        Species species;
        species.organismId = "org" + std::to_string(s);
        for (int t = 0; t < toplevelsEach; ++t) {
            Toplevel top;
            top.number = t + 1;
            addToplevel(species, std::move(top), owners);
        }
        for (int t = 0; t < toplevelsEach; ++t) {
            Toplevel& top = species.toplevels[t];
            if (top.owner != group.rank) continue;
            int count = nodeCount(s, t);
            for (int j = 0; j < count; ++j) {
                int32_t key = nodeKey(j, count);
                int32_t at = key < 0 ? -key : key;
                Node node{.key = key, .anchor = key, .left = at - j % 13,
                          .right = at + 20, .begin = at - 1, .end = at + 3, .edgeCount = 1};
                top.nodes.insert(key, node);
                testing::appendEdgeToLastNode(top.nodes, Edge{.toSpecies = s, .toToplevel = t,
                                                             .toAnchor = j + 1, .fromLength = 10});
                ++top.nodeCount;
                ++top.edgeCount;
            }
        }
        graph.species.push_back(std::move(species));
    }
}

void checkBroadcast(int32_t portion) {
    settings.portion = portion;
    buildSpecies(2, 9);
    CHECK(broadcastNodes(graph, group, settings.portion));
    for (int s = 0; s < 2; ++s) {
        int32_t number = 0;
        for (int t = 0; t < 9; ++t) {
            const Toplevel& top = graph.species[s].toplevels[t];
            const int count = nodeCount(s, t);
            const bool owned = top.owner == group.rank;
            CHECK(top.firstNode == number);
            CHECK(top.nodeCount == count);
            CHECK(static_cast<int>(top.nodes.size()) == count);
            if (static_cast<int>(top.nodes.size()) != count) return;
            for (int j = 0; j < count; ++j) {
                const Node& node = top.nodes.nodes[j];
                int32_t key = nodeKey(j, count);
                int32_t at = key < 0 ? -key : key;
                bool same = node.key == key && node.anchor == number &&
                            node.left == at - j % 13 && node.right == at + 20 && node.begin == at - 1 &&
                            node.end == at + 3 && node.edgeCount == (owned ? 1 : 0) &&
                            node.edgeSize == (owned ? 1u : 0u);
                CHECK(same);
                if (!same) return;
                ++number;
            }
        }
    }
}

// Measured after a broadcast: only owned toplevels count, on every process.
void checkMeasurements() {
    const std::string text = measureGraph(graph, group).text;
    if (group.rank != 0) {
        CHECK(text.empty());
        return;
    }
    int64_t nodes = 0;
    int least = 2147483647, most = 0;
    int64_t perSpecies[2] = {0, 0};
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 9; ++t) {
            int count = nodeCount(s, t);
            nodes += count;
            perSpecies[s] += count;
            if (count == 0) continue;
            least = std::min(least, count);
            most = std::max(most, count);
        }
    std::string range = "(" + std::to_string(least) + "..." + std::to_string(most) + ")";
    std::string expected = "Graph totals: nodes=" + std::to_string(nodes) + " edges=" + std::to_string(nodes) +
                           " power=" + std::to_string(10 * nodes) + " degree=1(1...1)\n";
    for (int s = 0; s < 2; ++s)
        expected += "org" + std::to_string(s) + ": nodes=" + std::to_string(perSpecies[s]) +
                    " edges=" + std::to_string(perSpecies[s]) + "\n";
    // Every toplevel of the run counts in the averages, with nodes or not.
    std::string average = std::to_string(nodes / 18);
    expected += "Sequences: count=18 nodes=" + average + range + " edges=" + average + range + "\n";
    CHECK(text == expected);
    if (text != expected) std::fprintf(stderr, "got:\n%s\nexpected:\n%s\n", text.c_str(), expected.c_str());
}

// The edges node j of (s, t) starts with: one to three, to toplevels owned
// by every process in turn.
int streamedCount(int j) { return j % 3 + 1; }

Edge streamedEdge(int s, int t, int j, int k) {
    return Edge{.toSpecies = (s + j + k) % 3, .toToplevel = (t + 2 * j + k) % 7, .toAnchor = j * 3 + k + 1,
                .fromLength = static_cast<int16_t>(k + 1), .fromOffset = static_cast<int16_t>(j % 50 - 25),
                .toLength = static_cast<int16_t>(j % 300), .toOffset = static_cast<int16_t>(k - 1)};
}

// Three species of seven toplevels whose nodes carry streamedEdge()s; the
// records of this process's toplevels that queueing them gives.
QueueRecords withStreamedEdges() {
    buildSpecies(3, 7);
    QueueRecords expected;
    for (int s = 0; s < 3; ++s)
        for (int t = 0; t < 7; ++t) {
            Toplevel& top = graph.species[s].toplevels[t];
            const bool mine = top.owner == group.rank;
            if (mine) top.nodes.edges.clear();
            const int count = nodeCount(s, t);
            for (int j = 0; j < count; ++j) {
                const int32_t key = nodeKey(j, count);
                if (mine) {
                    Node& node = *top.nodes.find(key);
                    node.edgeFirst = static_cast<uint32_t>(top.nodes.edges.size());
                    node.edgeSize = node.edgeCount = 0;
                }
                for (int k = 0; k < streamedCount(j); ++k) {
                    const Edge edge = streamedEdge(s, t, j, k);
                    if (mine) {
                        Node& node = *top.nodes.find(key);
                        top.nodes.edges.push_back(edge);
                        ++node.edgeSize;
                        ++node.edgeCount;
                    }
                    if (graph.species[edge.toSpecies].toplevels[edge.toToplevel].owner != group.rank) continue;
                    expected.push_back(QueuedEdge{edge.toSpecies, edge.toToplevel, edge.toAnchor, s, t, key,
                                                  edge.toLength, edge.toOffset, edge.fromLength, edge.fromOffset});
                }
            }
        }
    return expected;
}

// In a group, queueing sends the records of other processes' toplevels as it
// makes them, in portions, and each own queue ends up with every record of
// its toplevels from every process, as the exchange of whole queues leaves it.
void checkStreamedQueueing(int32_t portion) {
    settings.portion = portion;
    QueueRecords expected = withStreamedEdges();
    std::sort(expected.begin(), expected.end(), queuedEdgeOrder);
    EdgeQueues queues(ranks(), group.rank);
    DebugTrace trace;
    CHECK(queues.queueOutbound(graph, settings, group, trace));
    CHECK(queues.delivered);
    CHECK(queues.exchange(graph, settings, group));
    checkOwnQueue(queues.ownQueue(), expected);
    for (int i = 0; i < ranks(); ++i)
        if (i != group.rank) CHECK(queues.queues[i].empty());
}

// Edges per node when star edges are gathered; some nodes have none.
int gatheredCount(int s, int t, int j) { return (s + t + j) % 4; }

Edge gatheredEdge(int s, int t, int j, int k) {
    return Edge{.toSpecies = s, .toToplevel = t, .toAnchor = j * 4 + k + 1, .fromLength = static_cast<int16_t>(k + 1),
                .fromOffset = static_cast<int16_t>(-j), .toLength = static_cast<int16_t>(j % 300),
                .toOffset = static_cast<int16_t>(k - 2)};
}

// Each species' writer ends up with the edges of all its toplevels, node by
// node in order; an owner that sent a toplevel keeps none of its edges.
void checkStarEdgeGathering(size_t edgesPerMessage) {
    constexpr int kSpecies = 3;
    buildSpecies(kSpecies, 9);
    for (int s = 0; s < kSpecies; ++s)
        for (int t = 0; t < 9; ++t) {
            Toplevel& top = graph.species[s].toplevels[t];
            if (top.owner != group.rank) continue;
            top.nodes.edges.clear();
            // Odd toplevels hold their nodes' edges in reverse node order.
            const int nodes = static_cast<int>(top.nodes.size());
            for (int i = 0; i < nodes; ++i) {
                const int j = t % 2 == 1 ? nodes - 1 - i : i;
                Node& node = top.nodes.nodes[j];
                node.edgeFirst = static_cast<uint32_t>(top.nodes.edges.size());
                node.edgeSize = 0;
                node.edgeCount = gatheredCount(s, t, j);
                for (int k = 0; k < node.edgeCount; ++k) {
                    top.nodes.edges.push_back(gatheredEdge(s, t, j, k));
                    ++node.edgeSize;
                }
            }
        }
    CHECK(broadcastNodes(graph, group, 1000));
    gatherStarEdges(graph, group, edgesPerMessage);
    for (int s = 0; s < kSpecies; ++s)
        for (int t = 0; t < 9; ++t) {
            const Toplevel& top = graph.species[s].toplevels[t];
            if (s % ranks() == group.rank) {
                size_t wrong = 0;
                for (int j = 0; j < static_cast<int>(top.nodes.size()); ++j) {
                    const Node& node = top.nodes.nodes[j];
                    const int count = gatheredCount(s, t, j);
                    if (node.edgeCount != count || node.edgeSize != static_cast<uint32_t>(count)) {
                        ++wrong;
                        continue;
                    }
                    auto edges = top.nodes.edgesOf(node);
                    for (int k = 0; k < count; ++k) {
                        const Edge expected = gatheredEdge(s, t, j, k);
                        if (std::memcmp(&edges[k], &expected, sizeof(Edge)) != 0) ++wrong;
                    }
                }
                CHECK(wrong == 0);
            } else if (top.owner == group.rank) {
                CHECK(top.nodes.edges.empty());
                CHECK(std::all_of(top.nodes.nodes.begin(), top.nodes.nodes.end(),
                                  [](const Node& node) { return node.edgeSize == 0; }));
            }
        }
}

}  // namespace

int main(int argc, char** argv) {
    int32_t count = 1;
    int32_t rank = 0;
    group.mpi = comm::start(argc, argv, count, rank);
    group.count = count;
    group.rank = rank;
    if (!group.mpi) {
        std::fprintf(stderr, "needs a group of at least two processes\n");
        return 2;
    }
    // "invalid-queue N exchange|queueing": process 1 slips a message of N
    // integers in ahead of its queue; process 0 must end the run with exit
    // code 10.
    if (argc > 3 && std::strcmp(argv[1], "invalid-queue") == 0) {
        const bool queueing = std::strcmp(argv[3], "queueing") == 0;
        if (queueing) withStreamedEdges();
        settings.portion = 2;
        if (rank == 1) {
            std::vector<int32_t> bad(static_cast<size_t>(std::atoi(argv[2])), 0);
            comm::sendWait(comm::sendStart(bad.data(), static_cast<int>(bad.size()), 0, 1));
        }
        EdgeQueues queues(count, rank);
        DebugTrace trace;
        if (queueing) {
            if (!queues.queueOutbound(graph, settings, group, trace)) abortRun(ExitCode::invalidQueue, group);
            // Queueing missed it.
            comm::finalize();
            return 3;
        }
        if (!queues.exchange(graph, settings, group)) abortRun(ExitCode::invalidQueue, group);
        comm::finalize();
        return 0;
    }
    for (int32_t portion : {1, 2, 1000, 100000}) checkExchange(portion);
    for (int32_t portion : {1, 2, 1000}) checkBroadcast(portion);
    for (bool misfit : {false, true})
        for (bool room : {false, true}) checkBucketedExchange(misfit, room);
    checkSharedReading();
    checkMeasurements();
    for (int32_t portion : {1, 3, 1000}) checkStreamedQueueing(portion);
    for (size_t perMessage : {size_t{1}, size_t{3}, size_t{1} << 22}) checkStarEdgeGathering(perMessage);

    int32_t total = failures;
    comm::reduceSum(&total, 1);
    comm::finalize();
    if (rank == 0 && total > 0) std::fprintf(stderr, "%d failed checks over all processes\n", total);
    return (rank == 0 ? total : failures) > 0 ? 1 : 0;
}
