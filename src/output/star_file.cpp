/*
 * Writes star files, either by reading a species' nodes and edges from dump sections or from a
 * graph already in memory. Both routes size each record from its node's edge count, which yields
 * the offsets and the file size, so the complete header goes out before the first record. Records
 * follow in toplevel and node order, with edge targets looked up in the shared TargetIndex. The
 * dump route writes one file front to back; the graph route cuts files into runs of toplevels that
 * tasks fill side by side and OrderedPieces joins. A failure leaves -1 as the edge count.
 */
#include "output/star_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "io/buffered_file.h"
#include "parallel/ordered_pieces.h"
#include "parallel/ordered_tasks.h"
#include "dump/dump_lines.h"
#include "graph/edge_order.h"
#include "io/parent_directory.h"
#include "io/partial_files.h"
#include "io/report_line.h"
#include "dump/edge_blocks.h"
#include "dump/node_blocks.h"
#include "dump/section_reader.h"
#include "output/little_endian.h"
#include "output/star_format.h"
#include "output/target_index.h"

namespace trelvik {

namespace {

constexpr size_t kStarHeaderFixed = star_format::kHeaderFixed;
constexpr int64_t kEmptyRecordSize = star_format::kEmptyRecordBytes;
constexpr size_t kStarEdgeSize = star_format::kEdgeBytes;

// The empty size already includes one edge, so 0 and 1 edges both give 16 bytes, and 3 edges give
// 16 + 2 * 12 = 40.
int64_t recordSize(int64_t edgeCount) {
    return edgeCount < 1 ? kEmptyRecordSize : kEmptyRecordSize + int64_t{kStarEdgeSize} * (edgeCount - 1);
}

// Lays out the node records of the star file as the loader reads the nodes.
class RecordOffsets {
public:
    // The first record starts right after the header, so the header must have its full size before
    // this is constructed. It is held by reference and must outlive this object.
    RecordOffsets(std::vector<unsigned char>& header, int64_t nodeCount)
        : header_(header), nodeCount_(nodeCount), offset_(static_cast<int64_t>(header.size())) {}

    // The header has nodeCount_ offset slots; done() may be called only while this is true, or it
    // would store past them.
    bool more() const { return nodeIndex_ < nodeCount_; }
    // Takes the nodes in the order their records are written, with edgeCount final. For 2 nodes
    // the header is 40 bytes; if the first node has 3 edges, the offsets become 40 and 80.
    void done(const Node& node) {
        storeI64(header_.data() + kStarHeaderFixed + 8 * static_cast<size_t>(nodeIndex_), offset_);
        offset_ += recordSize(node.edgeCount);
        ++nodeIndex_;
    }
    // This is the end of the records laid out so far, hence the file size only after done() has
    // run for every node.
    int64_t fileSize() const { return offset_; }

private:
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
        // The buffer can still hold bytes of an earlier record, so the unused edge room is cleared
        // to keep the file's content defined.
        std::memset(at, 0, kEmptyRecordSize - 4);
        return true;
    }
    for (size_t k = 0; k < edges.size(); ++k) {
        // targets runs parallel to edges: entry k is the lookup result for edge k.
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

std::string starFilePath(const std::string& templ, const std::string& organismId) {
    size_t star = templ.find('*');
    if (star == std::string::npos) return organismId + templ;
    return templ.substr(0, star) + organismId + templ.substr(star + 1);
}

namespace {

// Takes the end of the last toplevel's node range as the total, which relies on the toplevels
// being numbered one after another. A last toplevel with firstNode 10 and nodeCount 5 gives 15.
int64_t speciesNodeCount(const Species& species) {
    if (species.toplevels.empty()) return 0;
    return std::max<int64_t>(0, int64_t{species.toplevels.back().firstNode} + species.toplevels.back().nodeCount);
}

// Opens the file and lays out the header for `nodeCount` nodes, its offsets
// still to be filled. False after the message.
bool startStarFile(BufferedFile& out, std::vector<unsigned char>& header, int32_t s, int64_t nodeCount,
                   const std::string& name, const std::string& writeTo) {
    const std::string& path = writeTo.empty() ? name : writeTo;
    ensureParentDirectory(path);
    // A folder under the final name would refuse the file only once it is complete.
    if (isFolder(name)) {
        reportLine("Can't create star file ", name, ": ", std::strerror(EISDIR));
        return false;
    }
    if (!out.create(path)) {
        reportLine("Can't create star file ", name, ": ", out.failure());
        return false;
    }
    const int64_t headerSize = static_cast<int64_t>(kStarHeaderFixed) + 8 * nodeCount;
    // Zeroed at full size now, so that the callers can store the offsets and the file size in
    // place later.
    header.assign(static_cast<size_t>(headerSize), 0);
    std::memcpy(header.data(), star_format::kMagic, sizeof star_format::kMagic);
    storeI32(header.data() + star_format::kSpeciesAt, s);
    storeI32(header.data() + star_format::kHeaderSizeAt, static_cast<int32_t>(headerSize));
    storeI32(header.data() + star_format::kNodeCountAt, static_cast<int32_t>(nodeCount));
    return true;
}

// Writes the header, with the file size, then one record per node of the
// species' toplevels from their edge stores.
int64_t finishStarFile(BufferedFile& out, std::vector<unsigned char>& header, int64_t fileSize,
                       const Species& species, int32_t s, const TargetIndex& targets, const std::string& name) {
    const auto failed = [&] {
        reportLine("Can't create star file ", name, ": ", out.failure());
        return int64_t{-1};
    };
    // The file size is known from the edge counts before any record exists, so the header needs no
    // second visit.
    storeI64(header.data() + star_format::kFileSizeAt, fileSize);
    out.write(header.data(), header.size());
    if (!out.good()) return failed();

    int64_t written = 0;
    std::vector<TargetIndex::Target> found;
    std::vector<unsigned char> large;  // a record too big for the output buffer
    for (size_t t = 0; t < species.toplevels.size(); ++t) {
        const NodeMap& map = species.toplevels[t].nodes;
        // One lookup covers all edges of the toplevel. The results keep the order of map.edges, so
        // a node's own begin at its edgeFirst.
        targets.findAll(map.edges, found);
        for (const Node& node : map.nodes) {
            auto edges = map.edgesOf(node);
            const auto size = static_cast<size_t>(recordSize(static_cast<int64_t>(edges.size())));
            // A record is built directly in the output buffer when it can be reserved there, which
            // saves a copy. Otherwise it is built in `large` and written from there.
            auto* at = reinterpret_cast<unsigned char*>(out.reserve(size));
            const bool inPlace = at != nullptr;
            if (!inPlace) {
                large.resize(size);
                at = large.data();
            }
            // fillRecord has already reported the missing target, so no second message is given
            // here.
            if (!fillRecord(at, s, t, node, edges, found.data() + node.edgeFirst)) return -1;
            if (inPlace)
                out.commit(size);
            else
                out.write(at, size);
            if (!out.good()) return failed();
            written += static_cast<int64_t>(edges.size());
        }
    }
    // Closing can still fail, so the edge count is returned only after it succeeds.
    if (!out.close()) return failed();
    return written;
}

}  // namespace

int64_t writeStarFile(Species& species, int32_t s, const DumpFiles& dump, int32_t sectionCount,
                      const TargetIndex& targets, const std::string& name, const std::string& writeTo) {
    const int64_t nodeCount = speciesNodeCount(species);
    BufferedFile out;
    std::vector<unsigned char> header;
    if (!startStarFile(out, header, s, nodeCount, name, writeTo)) return -1;
    // Must follow startStarFile, since the offsets start from the size of the header laid out
    // there.
    RecordOffsets offsets(header, nodeCount);
    EdgeBlockLoader<RecordOffsets> loader(offsets);
    bool walked =
        readSpeciesSections(species, s, dump, sectionCount, [&](DumpReader& in, int32_t t, int32_t m, Toplevel& tl) {
            return loader.load(in, NodeBlockPlace{s, t, m}, tl);
        });
    // The offsets and the file size are complete only after the whole walk, so nothing is written
    // to the file before this point.
    if (!walked) return -1;
    return finishStarFile(out, header, offsets.fileSize(), species, s, targets, name);
}

int64_t writeStarFileFromGraph(const Species& species, int32_t s, const TargetIndex& targets,
                               const std::string& name, const std::string& writeTo) {
    std::vector<StarFileJob> jobs{{&species, s, name, writeTo, -1, {}}};
    // A single job on one thread, so the file comes from the same code as the parallel runs.
    // Messages are collected in the job and passed on afterwards.
    writeStarFilesFromGraph(jobs, targets, 1);
    (reportTarget != nullptr ? *reportTarget : std::cout) << jobs[0].messages << std::flush;
    return jobs[0].written;
}


// Works in three phases: start every file and write its header, fill the pieces in parallel, then
// close the files and settle each job's result. A job that fails to start gets no pieces and does
// not hold up the others.
void writeStarFilesFromGraph(std::vector<StarFileJob>& jobs, const TargetIndex& targets, unsigned threads,
                             size_t pieceBytes, const std::function<void()>& beside) {
    // Used as a divisor below, so it must not be zero.
    pieceBytes = std::max<size_t>(pieceBytes, 1);
    struct Piece {
        size_t job;
        size_t first, end;  // toplevels
        double at;          // where in its file, for the order the pieces are made in
    };
    // Held by pointer so that a file keeps its address while the vector grows.
    std::vector<std::unique_ptr<BufferedFile>> outs;
    // SIZE_MAX marks a job whose file did not start.
    std::vector<size_t> fileOf(jobs.size(), SIZE_MAX);
    std::vector<Piece> order;
    OrderedPieces pieces(kPiecesPerThread * std::max(threads, 1u));
    for (size_t j = 0; j < jobs.size(); ++j) {
        StarFileJob& job = jobs[j];
        const Species& species = *job.species;
        std::ostringstream lines;
        std::ostream* const before = reportTarget;
        // Messages are caught per job, so that the caller can print them in job order; the former
        // target is put back after the header is done.
        reportTarget = &lines;
        outs.push_back(std::make_unique<BufferedFile>());
        BufferedFile& out = *outs.back();
        const int64_t nodeCount = speciesNodeCount(species);
        std::vector<unsigned char> header;
        bool started = startStarFile(out, header, job.s, nodeCount, job.name, job.writeTo);
        int64_t offset = static_cast<int64_t>(header.size());
        int64_t index = 0;
        for (size_t t = 0; started && t < species.toplevels.size(); ++t) {
            for (const Node& node : species.toplevels[t].nodes.nodes) {
                // The header has room for nodeCount offsets, so a further node would be stored
                // past its end.
                if (index >= nodeCount) {
                    reportLine("Can't create star file ", job.name, ": more nodes than the species counts");
                    started = false;
                    break;
                }
                storeI64(header.data() + kStarHeaderFixed + 8 * static_cast<size_t>(index++), offset);
                offset += recordSize(node.edgeCount);
            }
        }
        if (started) {
            storeI64(header.data() + star_format::kFileSizeAt, offset);
            out.write(header.data(), header.size());
            if (!out.good()) {
                reportLine("Can't create star file ", job.name, ": ", out.failure());
                started = false;
            }
        }
        reportTarget = before;
        job.messages = lines.str();
        job.written = -1;
        if (!started) continue;
        // About the bytes of a toplevel's records.
        auto weight = [&](size_t t) {
            const NodeMap& map = species.toplevels[t].nodes;
            // An upper estimate: a node with 3 edges counts 16 + 36 = 52 bytes for its 40-byte
            // record. The added 1 gives an empty toplevel some weight too.
            return static_cast<size_t>(kEmptyRecordSize) * map.nodes.size() + kStarEdgeSize * map.edges.size() + 1;
        };
        const size_t toplevels = species.toplevels.size();
        size_t total = 0;
        for (size_t t = 0; t < toplevels; ++t) total += weight(t);
        // Toplevels are not divided, so there are at most as many parts as toplevels: 5 MiB in
        // pieces of 1 MiB with 3 toplevels gives 3 parts. The inner max keeps the clamp's bounds
        // valid for a species without toplevels.
        const size_t parts = std::clamp<size_t>(total / pieceBytes, 1, std::max<size_t>(toplevels, 1));
        const std::vector<size_t> bounds = splitByWeight(toplevels, parts, weight);
        std::vector<std::pair<size_t, size_t>> runs;
        // Empty ranges are dropped, except that the first is kept, so every started file has at
        // least one piece.
        for (size_t k = 0; k < parts; ++k)
            if (bounds[k] < bounds[k + 1] || runs.empty()) runs.emplace_back(bounds[k], bounds[k + 1]);
        fileOf[j] = pieces.addFile(out);
        // Each piece is placed at the middle of its share of the file: 2 pieces lie at 0.25 and
        // 0.75, 4 pieces at 0.125, 0.375, 0.625 and 0.875. Sorting by this value interleaves the
        // files and keeps each file's own pieces in order.
        for (size_t k = 0; k < runs.size(); ++k)
            order.push_back({j, runs[k].first, runs[k].second, (k + 0.5) / static_cast<double>(runs.size())});
    }
    // The files advance together, so that their writers work side by side.
    std::stable_sort(order.begin(), order.end(), [](const Piece& a, const Piece& b) { return a.at < b.at; });
    // Registered in sorted order, so index i means the same piece in `order`, `pieces`, `messages`
    // and `edges`.
    for (const Piece& piece : order) pieces.addPiece(fileOf[piece.job]);
    std::vector<std::string> messages(order.size());
    std::vector<int64_t> edges(order.size(), 0);
    // With `beside` given, task 0 runs it and piece i becomes task i + 1.
    const size_t first = beside ? 1 : 0;
    runTasks(first + order.size(), taskThreads(first + order.size(), threads), [&](size_t task) {
        if (task < first) {
            beside();
            return;
        }
        const size_t i = task - first;
        // Every piece is made, even once its file failed, so that the
        // message told is always that of the first failing record.
        const Piece& piece = order[i];
        const StarFileJob& job = jobs[piece.job];
        const Species& species = *job.species;
        FilePiece bytes = pieces.take(i);
        // Kept per thread, so that its storage is reused from piece to piece.
        thread_local std::vector<TargetIndex::Target> found;
        bool filled = true;
        try {
            std::ostringstream lines;
            std::ostream* const before = reportTarget;
            reportTarget = &lines;
            for (size_t t = piece.first; filled && t < piece.end; ++t) {
                const NodeMap& map = species.toplevels[t].nodes;
                targets.findAll(map.edges, found);
                for (const Node& node : map.nodes) {
                    auto nodeEdges = map.edgesOf(node);
                    const auto size = static_cast<size_t>(recordSize(static_cast<int64_t>(nodeEdges.size())));
                    auto* at = reinterpret_cast<unsigned char*>(bytes.reserve(size));
                    // The break leaves the node loop, and the cleared flag ends the toplevel loop
                    // as well.
                    if (!fillRecord(at, job.s, t, node, nodeEdges, found.data() + node.edgeFirst)) {
                        filled = false;
                        break;
                    }
                    bytes.commit(size);
                    // Each task writes only its own entries of `edges` and `messages`, so they
                    // need no lock.
                    edges[i] += static_cast<int64_t>(nodeEdges.size());
                }
            }
            reportTarget = before;
            messages[i] = lines.str();
        } catch (...) {
            // The pieces after it must not wait for it.
            pieces.abandon(i);
            throw;
        }
        // Every piece taken ends in either deliver or abandon, because later pieces wait for it.
        if (filled)
            pieces.deliver(i, std::move(bytes));
        else
            pieces.abandon(i);
    });
    // What each job's writing one record after another would have said first.
    std::vector<std::vector<size_t>> pieceOrder(jobs.size());
    // Pushing in ascending i keeps each job's pieces in file order.
    for (size_t i = 0; i < order.size(); ++i) pieceOrder[order[i].job].push_back(i);
    for (size_t j = 0; j < jobs.size(); ++j) {
        // This job keeps the message and the -1 set when its start failed.
        if (fileOf[j] == SIZE_MAX) continue;
        StarFileJob& job = jobs[j];
        int64_t written = 0;
        for (size_t i : pieceOrder[j]) {
            // The earliest piece with a message decides, whichever task finished first. If pieces
            // 2 and 5 both failed, the job reports piece 2.
            if (!messages[i].empty()) {
                job.messages = messages[i];
                break;
            }
            written += edges[i];
        }
        if (!job.messages.empty()) {
            outs[j]->close();
            continue;
        }
        // The tasks check the filling of records but not the output itself, so an output failure
        // is reported here.
        if (!outs[j]->close()) {
            job.messages = "Can't create star file " + job.name + ": " + outs[j]->failure() + "\n";
            continue;
        }
        job.written = written;
    }
}

}  // namespace trelvik
