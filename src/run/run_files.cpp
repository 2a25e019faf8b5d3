/*
 * Turns a run's configuration file and dump into plain view records. readRunConfig comes first,
 * since its result names the dump and the sequence files that the other steps read. readDumpGraph
 * settles journal, species, sections and manifest before it rebuilds nodes, and loads edges in a
 * second pass because a target may lie in another species. attachSequenceNames and then
 * markCircular refine the finished graph; the first overwrites the circular flags that the second
 * sets, so their order matters. Messages of the underlying readers are caught by two scope guards
 * and leave as InputError.
 */
#include "run/run_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>

#include "dump/dump_files.h"
#include "dump/dump_lines.h"
#include "dump/dump_rebuild.h"
#include "dump/dump_manifest.h"
#include "dump/edge_blocks.h"
#include "dump/edge_pairs.h"
#include "input/sequence_names.h"
#include "io/line_reader.h"
#include "io/report_line.h"
#include "io/stream_numbers.h"
#include "output/target_index.h"
#include "parallel/ordered_tasks.h"
#include "settings/configuration.h"
#include "settings/settings.h"
#include "run/sequence_labels.h"

namespace trelvik::view {

namespace {

std::string text(int64_t value) {
    return std::to_string(value);
}

// More sections than a run has processes on any machine it could use.
constexpr int32_t kMaxSections = 4096;

// The configuration reader prints its messages on standard output, where
// trelvik-view prints its results: they are caught and returned instead.
class CaughtOutput {
public:
    // caught_ is declared before saved_, so the stream already exists when its buffer is installed
    // here; swapping the two members would use a stream not yet constructed.
    CaughtOutput() : saved_(std::cout.rdbuf(caught_.rdbuf())) {}
    // Runs before caught_ is destroyed, so std::cout is not left pointing at a dead buffer, even
    // when an exception ends the scope.
    ~CaughtOutput() { std::cout.rdbuf(saved_); }
    CaughtOutput(const CaughtOutput&) = delete;
    CaughtOutput& operator=(const CaughtOutput&) = delete;
    // Without a line break find gives npos and the whole text is returned. With no output the
    // result is empty, and readRunConfig then puts in a message of its own.
    std::string firstLine() const {
        std::string all = caught_.str();
        return all.substr(0, all.find('\n'));
    }

private:
    std::ostringstream caught_;
    std::streambuf* saved_;
};

// The dump readers' messages and the place of their failure, caught while
// one of them runs, so that a refusal names the file and line.
class CaughtDumpReport {
public:
    // The previous targets are saved before they are replaced, so guards may nest as long as they
    // end in reverse order.
    CaughtDumpReport() : savedTarget_(reportTarget), savedPlace_(dumpFailurePlace) {
        reportTarget = &caught_;
        dumpFailurePlace = &place_;
    }
    ~CaughtDumpReport() {
        reportTarget = savedTarget_;
        dumpFailurePlace = savedPlace_;
    }
    CaughtDumpReport(const CaughtDumpReport&) = delete;
    CaughtDumpReport& operator=(const CaughtDumpReport&) = delete;

    // The readers' first message, under the file (and line) where they
    // failed, or under `fallback` when they named no place.
    [[noreturn]] void refuse(const std::string& fallback, const std::string& note) const {
        // Copied out of the stream first, because the throw below unwinds past the guard and ends
        // caught_ with it.
        std::string message = caught_.str();
        message = message.substr(0, message.find('\n'));
        if (message.empty()) message = "cannot be read";
        if (!note.empty()) message += " (" + note + ")";
        // The most exact place wins: path and line, then the path alone when the line is 0 or
        // less, then the caller's fallback.
        if (place_.path.empty()) throw InputError(fallback, message);
        if (place_.line <= 0) throw InputError(place_.path, message);
        throw InputError(place_.path, "line " + text(place_.line) + ": " + message);
    }

    // The readers' first message, which names its file as "Dump file PATH ...".
    [[noreturn]] void refuseNamed(const std::string& fallback) const {
        std::string message = caught_.str();
        message = message.substr(0, message.find('\n'));
        constexpr std::string_view kNamed = "Dump file ";
        // The path runs to the first space after the prefix: "Dump file a.txt is short" splits
        // into "a.txt" and "is short". For a text shorter than the prefix the search starts past
        // its end and gives npos, which leads to the fallback.
        const size_t end = message.find(' ', kNamed.size());
        if (!message.starts_with(kNamed) || end == std::string::npos)
            throw InputError(fallback, message.empty() ? "cannot be read" : message);
        throw InputError(message.substr(kNamed.size(), end - kNamed.size()), message.substr(end + 1));
    }

private:
    std::ostringstream caught_;
    DumpPlace place_;
    std::ostream* savedTarget_;
    DumpPlace* savedPlace_;
};

// True for whatever stat can reach, directories included; a path that cannot be examined counts as
// absent.
bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Serves callers that gave no section count. A count file that exists but does not hold a usable
// number is refused; counting the section files is no substitute for it.
int32_t findSectionCount(const DumpFiles& files) {
    // A dump records its section count; older ones are counted by their files.
    if (fileExists(files.sections())) {
        LineReader in;
        std::string_view line;
        int32_t recorded = 0;
        if (!in.open(files.sections()) || readDumpLine(in, line) != LineRead::ok ||
            !parseStreamInteger(line, recorded) || recorded < 1 || recorded > kMaxSections) {
            throw InputError(files.sections(), "line 1: not a section count from 1 to " + text(kMaxSections));
        }
        return recorded;
    }
    // Counting stops at the first gap, so files 0, 1 and 3 give 2. It looks at species 0, so at
    // least one species must be configured; readDumpGraph returns earlier when there is none.
    int32_t count = 0;
    while (count < kMaxSections && fileExists(files.toplevels(0, count))) ++count;
    if (count == 0) {
        throw InputError(files.toplevels(0, 0),
                         "cannot open (is this the dump a complete run wrote? --dump names another one)");
    }
    return count;
}

// Checks the rebuild leaves to the outputs that follow it: one node per
// node line, numbered in anchor order, and ranges as a run writes them
// (nodeRangesAgree: an element range inside the union, empty by one letter
// at most unless the node reaches before its toplevel).
void checkRebuiltNodes(const Species& species, size_t s, const DumpFiles& files, int32_t sections) {
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        const Toplevel& toplevel = species.toplevels[t];
        // Toplevels are dealt out to the section files in turn: with 3 sections, toplevel 7 is in
        // section 7 % 3 = 1. The name is needed here for the refusals below.
        const std::string file = files.nodes(static_cast<int64_t>(s), static_cast<int64_t>(t % static_cast<size_t>(sections)));
        const std::string where = "toplevel " + text(static_cast<int64_t>(t)) + " (" + toplevel.id + "): ";
        // nodeCount stands for the node lines and the vector for distinct anchors, so a difference
        // shows that lines fell together on one anchor.
        if (static_cast<int64_t>(toplevel.nodes.nodes.size()) != toplevel.nodeCount) {
            throw InputError(file, where + text(toplevel.nodeCount) + " node lines, " +
                                       text(static_cast<int64_t>(toplevel.nodes.nodes.size())) +
                                       " distinct anchors (two nodes with one anchor)");
        }
        for (size_t i = 0; i < toplevel.nodes.nodes.size(); ++i) {
            const Node& node = toplevel.nodes.nodes[i];
            // The i-th node must carry the number firstNode + i: with firstNode 10, the third node
            // must carry 12. The signed position is in node.key, which is what the messages call
            // the anchor.
            if (node.anchor != int64_t{toplevel.firstNode} + static_cast<int64_t>(i))
                throw InputError(file, where + "node anchors out of order");
            NodeLine ranges;
            ranges.left = node.left, ranges.right = node.right, ranges.begin = node.begin, ranges.end = node.end;
            if (!nodeRangesAgree(ranges)) {
                throw InputError(file, where + "node " + text(static_cast<int64_t>(i) + 1) +
                                           " (anchor " + text(node.key) +
                                           "): its element range is not inside its union range");
            }
        }
    }
}

// Copies a rebuilt species without its edges, which takeEdges adds later. Nodes are appended
// toplevel by toplevel in map order; takeEdges walks the same order, and edgeStart lines up with
// out.nodes only while both do.
ViewSpecies viewSpecies(const Species& species) {
    ViewSpecies out;
    out.number = species.number;
    out.organismId = species.organismId;
    out.name = species.name;
    // Counted first so that one allocation holds the nodes of the whole species.
    size_t nodeCount = 0;
    for (const Toplevel& toplevel : species.toplevels) nodeCount += toplevel.nodes.nodes.size();
    out.nodes.reserve(nodeCount);
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        const Toplevel& toplevel = species.toplevels[t];
        out.toplevels.push_back({toplevel.number, toplevel.id, toplevel.length, toplevel.nodeCount,
                                 toplevel.firstNode, {}});
        for (const Node& node : toplevel.nodes.nodes) {
            ViewNode record;
            // The index into out.toplevels, not toplevel.number.
            record.toplevel = static_cast<int32_t>(t);
            record.anchor = node.key;
            record.left = node.left;
            record.right = node.right;
            record.begin = node.begin;
            record.end = node.end;
            record.edgeCount = node.edgeCount;
            // The sign of the key carries the orientation. The anchor above keeps that sign, so a
            // position has to be taken from its absolute value.
            record.orientation = node.key < 0 ? -1 : 1;
            out.nodes.push_back(record);
        }
    }
    return out;
}

// Widens before it negates, so INT32_MIN gives 2147483648 and does not overflow.
int64_t absolute(int32_t value) {
    return value < 0 ? -int64_t{value} : int64_t{value};
}

// A region some hit can give: no negative length (minlen 0 lets a hit of
// no letters through), and a 1-based first plus last coordinate that a
// 32-bit position holds. Past its toplevel's end, or before its start,
// the run uses it as given; commands that print ranges leave such edges out.
bool regionWritable(int64_t start, int64_t length) {
    // With a 0-based start the first position is start + 1 and the last start + length. Start 99
    // and length 10 cover 100 to 109, and 2 * 99 + 10 + 1 = 209 = 100 + 109. The sum is formed in
    // 64 bits, so it can exceed the 32-bit limits it is compared with.
    return length >= 0 && 2 * start + length + 1 <= INT32_MAX && 2 * start + length + 1 >= INT32_MIN;
}

// Species s's edges from the dump into view records, their targets numbered;
// the toplevels' edge stores are emptied on the way.
void takeEdges(Species& species, size_t s, const TargetIndex& targets,
               const DumpFiles& files, int32_t sections, ViewSpecies& out) {
    int64_t total = 0;
    for (const Toplevel& toplevel : species.toplevels) total += static_cast<int64_t>(toplevel.nodes.edges.size());
    out.edges.clear();
    out.edges.reserve(static_cast<size_t>(total));
    // edgeStart has one entry more than there are nodes: node n's edges run from edgeStart[n] up
    // to, but not including, edgeStart[n + 1]. Three nodes with 2, 0 and 3 edges give 0, 2, 2, 5.
    out.edgeStart.assign(1, 0);
    std::vector<TargetIndex::Target> found;
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        Toplevel& toplevel = species.toplevels[t];
        NodeMap& map = toplevel.nodes;
        // Looks up the targets of a whole toplevel in one call. The results run parallel to
        // map.edges, so the edges must keep their order until the loop below is done.
        targets.findAll(map.edges, found);
        const auto section = static_cast<int64_t>(t % static_cast<size_t>(sections));
        const std::string file = files.nodes(static_cast<int64_t>(s), section);
        for (const Node& node : map.nodes) {
            const auto edges = map.edgesOf(node);
            for (size_t k = 0; k < edges.size(); ++k) {
                const Edge& e = edges[k];
                // edgeFirst is the node's offset into map.edges, so edgeFirst + k is the slot of
                // its k-th edge in both lists.
                const TargetIndex::Target& target = found[node.edgeFirst + k];
                // A lambda, so that the text is built when an edge is refused and costs nothing
                // for the others.
                auto where = [&] {
                    return "toplevel " + toplevel.id + ", node at anchor " + text(node.key) + ", edge " +
                           text(static_cast<int64_t>(k) + 1) + ": ";
                };
                if (!target.found) {
                    throw InputError(file, where() + "no node at species " + text(e.toSpecies) + ", toplevel " +
                                               text(e.toToplevel) + ", anchor " + text(e.toAnchor));
                }
                ViewEdge edge;
                edge.toSpecies = e.toSpecies;
                edge.toNode = target.number;
                edge.length = static_cast<float>(e.fromLength);
                // Offsets count from the unsigned anchor position, whatever the orientation: key
                // -500 and offset -20 give 480.
                const int64_t fromStart = absolute(node.key) + e.fromOffset;
                const int64_t toStart = absolute(e.toAnchor) + e.toOffset;
                if (!regionWritable(fromStart, e.fromLength) || !regionWritable(toStart, e.toLength)) {
                    throw InputError(file, where() + "its regions (" + text(fromStart) + " + " + text(e.fromLength) +
                                               ", " + text(toStart) + " + " + text(e.toLength) +
                                               ") are none that a hit gives");
                }
                // The narrowing loses nothing: regionWritable has passed, and with a length of 0
                // or more it lets a start be at most 1073741823.
                edge.fromStart = static_cast<int32_t>(fromStart);
                edge.fromLength = e.fromLength;
                edge.toStart = static_cast<int32_t>(toStart);
                edge.toLength = e.toLength;
                out.edges.push_back(edge);
            }
            // Pushed for nodes without edges too; otherwise the entries of later nodes would shift
            // and point at other nodes' edges.
            out.edgeStart.push_back(static_cast<int64_t>(out.edges.size()));
        }
        // The edges now stand in `out` as well. clear alone would keep the capacity, so
        // shrink_to_fit asks for the memory back before the next toplevel is copied.
        map.edges.clear();
        map.edges.shrink_to_fit();
    }
}

}  // namespace

RunConfig readRunConfig(const std::string& configFile) {
    Settings settings;
    settings.configFile = configFile;
    bool complete = false;
    std::string message;
    {
        CaughtOutput caught;
        complete = readConfiguration(settings, GivenOnCommandLine{});
        // Taken before the block ends, because the caught text goes with the guard. After a
        // successful read it is dropped.
        message = caught.firstLine();
    }
    if (!complete) throw InputError(configFile, message.empty() ? "cannot be read" : message);
    RunConfig config;
    config.configFile = configFile;
    config.dump = settings.dump;
    config.starTemplate = settings.starname;
    config.hub = settings.hubname;
    config.hce = settings.hcecount;
    config.hits = settings.hits;
    config.circular = settings.circular;
    for (const SpeciesEntry& species : settings.species) {
        config.species.push_back({species.number, species.organismId, species.name, species.sequenceFile});
    }
    return config;
}

// Works in two passes over the species: nodes first, then edges if asked for, because an edge can
// point to a species that is not rebuilt yet. `table` keeps the readers' full records between the
// passes, and index s means the same species in config, table and graph.
ViewGraph readDumpGraph(const RunConfig& config, int32_t sections, bool edges, unsigned threads) {
    const DumpFiles files{config.dump};
    std::vector<Species> table(config.species.size());
    for (size_t s = 0; s < table.size(); ++s) {
        table[s].number = config.species[s].number;
        table[s].organismId = config.species[s].organismId;
        table[s].name = config.species[s].name;
    }
    // A run killed among its renames leaves old and new files side by side;
    // the next run on these outputs finishes them.
    if (fileExists(files.commitJournal())) {
        // Tested before the dump's data is read, since a mix of old and new files would make later
        // checks fail for misleading reasons.
        throw InputError(files.commitJournal(), "a run was stopped while its outputs took their names; run trelvik "
                                                "on these outputs again (trelvik -u finishes the renames) first");
    }
    if (!fileExists(files.species())) {
        throw InputError(files.species(),
                         "cannot open (is this the dump a complete run wrote? --dump names another one)");
    }
    {
        CaughtDumpReport caught;
        if (!checkDumpSpecies(files, table))
            caught.refuse(files.species(), "the dump was written for another configuration than " + config.configFile + "?");
    }
    ViewGraph graph;
    // Without species there is nothing to rebuild, and findSectionCount would look for files of
    // species 0.
    if (table.empty()) return graph;
    if (sections <= 0) {
        sections = findSectionCount(files);
    } else {
        CaughtDumpReport caught;
        // A count given by the caller is checked against the dump, because a toplevel's file is
        // chosen by t % sections.
        if (!checkDumpSections(files, sections)) caught.refuse(files.sections(), "");
    }
    // Every file read is first checked against the manifest, as a run from
    // the dump checks it.
    {
        CaughtDumpReport caught;
        const ManifestCheck check = checkDumpManifest(files, table.size(), sections, 0, 1, threads);
        if (check == ManifestCheck::refused) caught.refuseNamed(files.manifest());
        // A missing manifest only costs the check and lets the read go on, whereas a refused one
        // has already stopped it above.
        if (check == ManifestCheck::absent) {
            std::cerr << "trelvik-view: warning: the dump has no manifest (" << files.manifest()
                      << "); its files are read without a check of their sizes and checksums\n";
        }
    }
    // Species side by side; a refusal is that of the first species refused.
    graph.species.resize(table.size());
    const unsigned workers = taskThreads(table.size(), threads);
    runTasks(table.size(), workers, [&](size_t s) {
        // One guard for each task, as the message and the place of a failure belong to one
        // species. The tasks write to separate slots of table and graph.species, both sized
        // beforehand, so no vector grows while they run.
        CaughtDumpReport caught;
        if (!rebuildSpecies(table[s], static_cast<int32_t>(s), files, sections)) {
            caught.refuse(files.species(), "species " + table[s].organismId);
        }
        // Must pass before viewSpecies copies the nodes, since edges later refer to nodes by
        // number.
        checkRebuiltNodes(table[s], s, files, sections);
        graph.species[s] = viewSpecies(table[s]);
    });
    if (!edges) return graph;
    // Built after the first pass has ended, when the nodes of every species are there, and then
    // shared by the tasks below for lookups.
    const TargetIndex targets(table);
    EdgePairSums pairs(table.size());
    runTasks(table.size(), workers, [&](size_t s) {
        {
            CaughtDumpReport caught;
            if (!loadSpeciesEdges(table[s], static_cast<int32_t>(s), files, sections))
                caught.refuse(files.nodes(static_cast<int64_t>(s), 0), "");
        }
        // Must come before takeEdges, which empties the edge stores that the sums are taken from.
        pairs.addSpecies(static_cast<int32_t>(s), table[s]);
        takeEdges(table[s], s, targets, files, sections, graph.species[s]);
    });
    // The cross-checks a run from the dump makes of the edges it loads.
    for (size_t s = 0; s < table.size(); ++s) {
        // A negative toplevel means that no node of this species is at odds with its edges.
        const EdgePairSums::NodePlace node = pairs.unmatchedNode(static_cast<int32_t>(s));
        if (node.toplevel < 0) continue;
        throw InputError(files.nodes(static_cast<int64_t>(s), node.toplevel % sections),
                         "toplevel " + text(node.toplevel) + ", node at anchor " + text(node.anchor) +
                             ": its ranges differ from its edges' regions");
    }
    // Asked after the tasks have ended, because a pair's sums are complete only when both its
    // species were added. The first entry is thrown, so a refusal names one pair.
    for (const auto& [a, b] : pairs.unpaired()) {
        throw InputError(files.nodes(a, 0), "the edges between " + table[static_cast<size_t>(a)].organismId + " and " +
                                                table[static_cast<size_t>(b)].organismId +
                                                " do not pair up with their reciprocal edges (a target, a position "
                                                "or a length differs)");
    }
    // Set after the cross-checks, so a graph that says it has edges has passed them.
    graph.hasEdges = true;
    return graph;
}

void attachSequenceNames(ViewGraph& graph, const RunConfig& config, unsigned threads) {
    // The smaller size keeps both indexings in range, for example when the graph holds no species.
    const size_t count = std::min(graph.species.size(), config.species.size());
    // Each task fills the slot of its own species. Printing after the tasks keeps the warnings in
    // species order and their lines unmixed.
    std::vector<std::string> warnings(count);
    runTasks(count, taskThreads(count, threads), [&](size_t s) {
        ViewSpecies& species = graph.species[s];
        const std::string& path = config.species[s].sequenceFile;
        std::vector<SequenceName> names;
        std::string error;
        if (!readSequenceNames(path, names, error)) {
            warnings[s] = "trelvik-view: warning: " + error + "; the sequences of " + species.organismId +
                          " are named by the dump's identifiers\n";
            return;
        }
        // Compared before the loop, which uses positions in `names` as indexes into
        // species.toplevels.
        if (names.size() != species.toplevels.size()) {
            throw InputError(path, "holds " + text(static_cast<int64_t>(names.size())) + " sequences, the dump " +
                                       text(static_cast<int64_t>(species.toplevels.size())) + " for " +
                                       species.organismId + " (another sequence file than the run read?)");
        }
        for (size_t t = 0; t < names.size(); ++t) {
            ViewToplevel& toplevel = species.toplevels[t];
            if (names[t].identifier != toplevel.id) {
                throw InputError(path, "sequence " + text(static_cast<int64_t>(t) + 1) + " is " + names[t].name +
                                           ", the dump's toplevel " + text(static_cast<int64_t>(t) + 1) + " of " +
                                           species.organismId + " is " + toplevel.id +
                                           " (another sequence file than the run read?)");
            }
            toplevel.name = names[t].name;
            // Replaces the flag that was there, so marks from an earlier markCircular call would
            // be lost.
            toplevel.circular = names[t].circular;
        }
        std::vector<std::string_view> descriptions;
        // These are views into `names`, which must stay unchanged until distinctiveParts returns;
        // the parts it gives back are strings of their own.
        for (const SequenceName& name : names) descriptions.push_back(name.description);
        std::vector<std::string> parts = distinctiveParts(descriptions);
        for (size_t t = 0; t < names.size(); ++t) species.toplevels[t].detail = std::move(parts[t]);
    });
    for (const std::string& warning : warnings) std::cerr << warning;
}

// Empty `names` leaves the flags as they are, "none" clears them, and a list only adds to them. On
// failure the names before the unknown one stay marked.
bool markCircular(ViewGraph& graph, const std::string& names, std::string& error) {
    if (names.empty()) return true;
    if (names == "all" || names == "none") {
        for (ViewSpecies& species : graph.species)
            for (ViewToplevel& toplevel : species.toplevels) toplevel.circular = names == "all";
        return true;
    }
    for (size_t from = 0; from <= names.size();) {
        // With no comma left the size stands in for it. For "chrM,ecoli" the ends are 4 and 10, so
        // `from` becomes 5 and then 11, which ends the loop.
        const size_t comma = std::min(names.find(',', from), names.size());
        const std::string name = names.substr(from, comma - from);
        from = comma + 1;
        // Empty names, as from a doubled or trailing comma, are skipped and not reported as
        // unknown.
        if (name.empty()) continue;
        bool known = false;
        for (ViewSpecies& species : graph.species) {
            for (ViewToplevel& toplevel : species.toplevels) {
                // The search goes on after a match: an organism ID marks the whole species, and
                // one name may fit toplevels of several species.
                if (species.organismId != name && !toplevel.calledBy(name)) continue;
                toplevel.circular = true;
                known = true;
            }
        }
        if (!known) {
            error = "no sequence or species '" + name + "' to take as circular";
            return false;
        }
    }
    return true;
}

}  // namespace trelvik::view
