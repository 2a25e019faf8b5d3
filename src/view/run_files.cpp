/*
 * Reads a run's configuration and the text dump of its graph into memory, checking one against the
 * other. readRunConfig comes first; its result tells readDumpGraph which species to expect. For a
 * species, the toplevel files are read before the node files, because the node reader takes its
 * loop bounds and node numbers from the toplevels. Toplevels are dealt out over the section files
 * in turn: toplevel t stands in section t % sections. Edge lines are passed over and just their
 * count per node is kept. A mismatch ends the reading with an InputError naming the file.
 */
#include "view/run_files.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <sys/stat.h>

#include "dump/dump_lines.h"
#include "dump/dump_reader.h"
#include "dump/dump_files.h"
#include "io/stream_numbers.h"
#include "settings/configuration.h"
#include "settings/settings.h"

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
    CaughtOutput() : saved_(std::cout.rdbuf(caught_.rdbuf())) {}
    ~CaughtOutput() { std::cout.rdbuf(saved_); }
    CaughtOutput(const CaughtOutput&) = delete;
    CaughtOutput& operator=(const CaughtOutput&) = delete;
    // Without a line end, find gives npos and substr returns the whole text; with no output at all
    // the result is empty, which readRunConfig replaces by a message of its own.
    std::string firstLine() const {
        std::string all = caught_.str();
        return all.substr(0, all.find('\n'));
    }

private:
    // Must stay declared before saved_: members are initialised in this order, and the initialiser
    // of saved_ already hands this stream's buffer to std::cout.
    std::ostringstream caught_;
    std::streambuf* saved_;
};

bool fileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// A dump file read line by line, its line number kept for messages.
class DumpFile {
public:
    // All sections of a species are open at once: their buffers share 64 MB.
    DumpFile(std::string path, int32_t sections)
        : path_(std::move(path)),
          reader_(std::max<size_t>(DumpReader::kMinBufferSize, (size_t{64} << 20) / static_cast<size_t>(sections))) {
        if (!reader_.open(path_)) {
            throw InputError(path_,
                             "cannot open (is this the dump a complete run wrote? "
                             "--dump and --sections name another one)");
        }
    }
    const std::string& path() const { return path_; }
    long line() const { return line_; }

    // False at the end of the file.
    bool next(std::string_view& line) {
        const LineRead read = reader_.next(line);
        if (read == LineRead::end) return false;
        // Counted before the check for a bad line, so that the message names the bad line and not
        // the one before it.
        ++line_;
        if (read == LineRead::bad) fail("too long, unreadable, or the last line without its line end (truncated?)");
        return true;
    }
    // For places where the format demands a line: the end of the file is an error here, while
    // next() reports it as false. The extra count makes the message point at the line that is
    // absent.
    std::string_view need(const char* what) {
        std::string_view line;
        if (!next(line)) {
            ++line_;
            fail(std::string("the file ends where ") + what + " should be (truncated?)");
        }
        return line;
    }
    void skipEdges(int64_t count, int32_t nodeNumber) {
        int64_t skipped = 0;
        const LineRead read = reader_.skip(count, skipped);
        line_ += skipped;
        if (read != LineRead::ok) {
            ++line_;
            fail("node " + text(nodeNumber) + " lists " + text(count) + " edges, but only " + text(skipped) +
                 " edge lines follow (truncated?)");
        }
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw InputError(path_, "line " + text(line_) + ": " + what);
    }

private:
    std::string path_;
    DumpReader reader_;
    // Number of the line read last, counted from 1; 0 until a line has been read.
    long line_ = 0;
};

std::string toplevelFile(const std::string& dump, size_t species, int32_t section) {
    return DumpFiles{dump}.toplevels(static_cast<int64_t>(species), section);
}

std::string nodeFile(const std::string& dump, size_t species, int32_t section) {
    return DumpFiles{dump}.nodes(static_cast<int64_t>(species), section);
}

// Fills graph.species and toplevelCounts in step, so that entry s of both belongs to species s of
// the configuration. Order, number and organism ID must agree with the configuration.
void readSpeciesFile(const RunConfig& config, ViewGraph& graph, std::vector<int32_t>& toplevelCounts) {
    DumpFile file(DumpFiles{config.dump}.species(), 1);
    if (file.need("the heading") != kSpeciesHeading) file.fail("not the heading of a dump species file");
    std::string_view line;
    while (file.next(line)) {
        const char* p = line.data();
        const char* end = p + line.size();
        int32_t index = 0, number = 0, toplevels = 0;
        std::string_view id, name;
        if (!readStreamInteger(p, end, index) || !readStreamInteger(p, end, number) || !readDumpToken(p, end, id) ||
            !readDumpToken(p, end, name) || !readStreamInteger(p, end, toplevels) || toplevels < 0) {
            file.fail("not a species line (index, number, organism ID, name, toplevel count)");
        }
        const size_t s = graph.species.size();
        // Species lines are numbered 0, 1, 2 and so on without gaps; a lost or repeated line shows
        // up here.
        if (index != static_cast<int32_t>(s))
            file.fail("species " + text(index) + " where " + text(s) + " was expected");
        // The size test has to come first, since it guards the two lookups of config.species[s]
        // after it. The message counts species from 1, the dump from 0.
        if (s >= config.species.size() || config.species[s].number != number || config.species[s].organismId != id) {
            file.fail("species " + std::string(id) + " (number " + text(number) + ") is not species " + text(s + 1) +
                      " of " + config.configFile + ": the dump was written for another configuration");
        }
        ViewSpecies species;
        species.number = number;
        species.organismId = std::string(id);
        // The name comes from the configuration; the one in the dump has to be readable but is not
        // compared.
        species.name = config.species[s].name;
        graph.species.push_back(std::move(species));
        toplevelCounts.push_back(toplevels);
    }
    // Just a shortage can get here, as a species beyond the configuration has already failed in
    // the loop.
    if (graph.species.size() != config.species.size()) {
        file.fail("the dump holds " + text(static_cast<int64_t>(graph.species.size())) + " species, " +
                  config.configFile + " " + text(static_cast<int64_t>(config.species.size())));
    }
}

int32_t findSectionCount(const RunConfig& config) {
    // A dump records its section count; older ones are counted by their files.
    if (fileExists(DumpFiles{config.dump}.sections())) {
        DumpFile file(DumpFiles{config.dump}.sections(), 1);
        int32_t recorded = 0;
        if (!parseStreamInteger(file.need("the section count"), recorded) || recorded < 1 || recorded > kMaxSections)
            file.fail("not a section count from 1 to " + text(kMaxSections));
        return recorded;
    }
    // Counts the toplevel files of species 0 from section 0 up to the first gap: with files for
    // sections 0, 1 and 2 the result is 3.
    int32_t count = 0;
    while (count < kMaxSections && fileExists(toplevelFile(config.dump, 0, count))) ++count;
    if (count == 0) {
        throw InputError(toplevelFile(config.dump, 0, 0),
                         "cannot open (is this the dump a complete run wrote? --dump names another one)");
    }
    return count;
}

bool sameToplevel(const ToplevelLine& line, int32_t index, const ViewToplevel& toplevel) {
    return line.index == index && line.number == toplevel.number && line.id == toplevel.id &&
           line.length == toplevel.length && line.nodeCount == toplevel.nodeCount;
}

// Takes one line from each section file in turn, which restores the order of the toplevels: with 3
// sections, toplevel 7 is the third toplevel line of section 1, after 1 and 4. The loop stops at
// the first file with no line left, and the checks after it make sure that this was the true end.
void readToplevels(const RunConfig& config, size_t s, int32_t sections, int32_t expected, ViewSpecies& species) {
    std::vector<std::unique_ptr<DumpFile>> files;
    for (int32_t k = 0; k < sections; ++k) {
        files.push_back(std::make_unique<DumpFile>(toplevelFile(config.dump, s, k), sections));
        if (files.back()->need("the heading") != kToplevelHeading)
            files.back()->fail("not the heading of a toplevel file");
    }
    // Running sum of the node counts: toplevels of 3, 5 and 2 nodes start at nodes 0, 3 and 8 of
    // the species.
    int32_t firstNode = 0;
    for (int32_t t = 0;; ++t) {
        DumpFile& file = *files[static_cast<size_t>(t % sections)];
        std::string_view line;
        if (!file.next(line)) break;
        ToplevelLine parsed;
        if (!parseToplevelLine(line, parsed))
            file.fail("not a toplevel line (index, number, ID, length, nodes, edges)");
        // This also reveals a wrong section count: when a dump of 3 sections is read as 2, the
        // third line taken is the second of section 0, toplevel 3 where 2 was expected.
        if (parsed.index != t) {
            file.fail("toplevel " + text(parsed.index) + " where " + text(t) + " was expected (a dump of " +
                      text(sections) + " sections? --sections gives their number)");
        }
        if (t >= expected) file.fail("more toplevels than the " + text(expected) + " of the species file");
        ViewToplevel toplevel;
        toplevel.number = parsed.number;
        toplevel.id = std::string(parsed.id);
        toplevel.length = parsed.length;
        toplevel.nodeCount = parsed.nodeCount;
        toplevel.firstNode = firstNode;
        // Added in 64 bits, so that the sum cannot overflow before it is compared; firstNode
        // itself is 32 bits wide.
        if (int64_t{firstNode} + parsed.nodeCount > INT32_MAX) file.fail("more nodes than a species can number");
        firstNode += parsed.nodeCount;
        species.toplevels.push_back(std::move(toplevel));
    }
    // The loop ended on one file; the others must be used up too, or toplevels would be lost
    // silently.
    for (auto& file : files) {
        std::string_view line;
        if (file->next(line)) file->fail("a toplevel line after the last toplevel of the species");
    }
    if (static_cast<int32_t>(species.toplevels.size()) != expected) {
        throw InputError(files[0]->path(), "the toplevel files of species " + species.organismId + " list " +
                                               text(static_cast<int64_t>(species.toplevels.size())) +
                                               " toplevels, the species file " + text(expected));
    }
}

// Needs species.toplevels filled by readToplevels. A block is a '#' heading, the toplevel line
// again, the node heading, then the node lines with their edge lines. Blocks are read in toplevel
// order, so node i of a toplevel lands at species.nodes[firstNode + i], as later lookups by node
// number expect.
void readNodes(const RunConfig& config, size_t s, int32_t sections, ViewSpecies& species) {
    std::vector<std::unique_ptr<DumpFile>> files;
    for (int32_t k = 0; k < sections; ++k) {
        files.push_back(std::make_unique<DumpFile>(nodeFile(config.dump, s, k), sections));
    }
    // Node counts are not trusted for a reservation: nodes grow as their lines are read.
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        const ViewToplevel& toplevel = species.toplevels[t];
        DumpFile& file = *files[t % static_cast<size_t>(sections)];
        if (!file.need("a toplevel heading").starts_with('#')) file.fail("expected the heading of toplevel " + text(t));
        ToplevelLine parsed;
        if (!parseToplevelLine(file.need("a toplevel line"), parsed) ||
            !sameToplevel(parsed, static_cast<int32_t>(t), toplevel)) {
            file.fail("the toplevel line differs from toplevel " + text(t) + " of the toplevel file");
        }
        if (file.need("the node heading") != kNodeHeading) file.fail("not the node heading line");
        int64_t previousAnchor = INT64_MIN;
        for (int32_t i = 0; i < toplevel.nodeCount; ++i) {
            NodeLine node;
            // Index within the species, from 0, for the message of skipEdges; node.position in the
            // file counts from 1 within the toplevel.
            const int32_t number = toplevel.firstNode + i;
            if (!parseNodeLine(file.need("a node line"), node)) file.fail("not a node line");
            if (node.position != i + 1 || node.species != static_cast<int32_t>(s) ||
                node.toplevel != static_cast<int32_t>(t)) {
                file.fail("expected node " + text(i + 1) + " of species " + text(static_cast<int64_t>(s)) +
                          ", toplevel " + text(static_cast<int64_t>(t)));
            }
            // Anchors must rise strictly within a toplevel, so equal ones fail as well. As they
            // are signed, nodes with negative anchors come before the others.
            if (node.anchor <= previousAnchor) file.fail("node anchors out of order");
            // Equal bounds pass: the end is part of the range, so such a node covers one base.
            if (node.begin > node.end || node.left > node.right) file.fail("a node range ends before it starts");
            previousAnchor = node.anchor;
            ViewNode record;
            record.toplevel = static_cast<int32_t>(t);
            record.anchor = node.anchor;
            record.left = node.left;
            record.right = node.right;
            record.begin = node.begin;
            record.end = node.end;
            record.edgeCount = node.edgeCount;
            // The sign of the anchor carries the strand; an anchor of 0 counts as forward.
            record.orientation = node.anchor < 0 ? -1 : 1;
            species.nodes.push_back(record);
            file.skipEdges(node.edgeCount, number);
        }
    }
    for (auto& file : files) {
        std::string_view line;
        if (file->next(line)) file->fail("a line after the last toplevel block of the section");
    }
}

}  // namespace

RunConfig readRunConfig(const std::string& configFile) {
    Settings settings;
    settings.configFile = configFile;
    bool complete = false;
    std::string message;
    {
        // Lives just for this block: std::cout has its own buffer back before anything is thrown,
        // and the message is copied out while the caught text still exists.
        CaughtOutput caught;
        complete = readConfiguration(settings, GivenOnCommandLine{});
        message = caught.firstLine();
    }
    if (!complete) throw InputError(configFile, message.empty() ? "cannot be read" : message);
    RunConfig config;
    config.configFile = configFile;
    config.dump = settings.dump;
    config.starTemplate = settings.starname;
    config.hub = settings.hubname;
    config.hce = settings.hcecount;
    for (const SpeciesEntry& species : settings.species) {
        config.species.push_back({species.number, species.organismId, species.name});
    }
    return config;
}

// `sections` of 0 or less means that the count is to be found from the dump. The return for an
// empty graph comes before that, since the search looks at files of species 0. The nodes get their
// edge counts here, not the edges themselves.
ViewGraph readDumpGraph(const RunConfig& config, int32_t sections) {
    ViewGraph graph;
    std::vector<int32_t> toplevelCounts;
    readSpeciesFile(config, graph, toplevelCounts);
    if (graph.species.empty()) return graph;
    if (sections <= 0) sections = findSectionCount(config);
    for (size_t s = 0; s < graph.species.size(); ++s) {
        readToplevels(config, s, sections, toplevelCounts[s], graph.species[s]);
        readNodes(config, s, sections, graph.species[s]);
    }
    return graph;
}

}  // namespace trelvik::view
