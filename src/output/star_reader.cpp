/*
 * Turns the bytes of a star file into a StarFile, throwing InputError at the first inconsistency.
 * After the header checks, a first pass over the nodes validates each record's offset and edge
 * count and builds the running edge totals. These totals size the shared edge array once, and a
 * second pass fills it, relying on the offsets and counts already checked. The path variant loads
 * the file and parses its bytes under the path as name.
 */
#include "output/star_reader.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "output/binary_bytes.h"
#include "output/star_format.h"

namespace trelvik {

namespace {

// Signed copies of the size_t layout constants, so that the differences below can go negative
// instead of wrapping.
constexpr int64_t kHeaderFixed = star_format::kHeaderFixed;
constexpr int64_t kEdgeBytes = star_format::kEdgeBytes;
constexpr int64_t kEmptyRecord = star_format::kEmptyRecordBytes;
constexpr int64_t kOffsetBytes = star_format::kOffsetBytes;

std::string text(int64_t value) {
    return std::to_string(value);
}

}  // namespace

StarFile parseStarFile(const std::string& name, std::span<const unsigned char> bytes) {
    const int64_t size = static_cast<int64_t>(bytes.size());
    const unsigned char* data = bytes.data();
    if (size < 4 || std::memcmp(data, star_format::kMagic, sizeof star_format::kMagic) != 0) {
        throw InputError(name, "not a star file (it does not begin with \"STF\" and a zero byte)");
    }
    if (size < kHeaderFixed) {
        throw InputError(name, "truncated: " + text(size) + " bytes, less than the 24 of a star file header");
    }
    StarFile star;
    star.species = loadI32(data + star_format::kSpeciesAt);
    const int64_t headerSize = loadI32(data + star_format::kHeaderSizeAt);
    const int64_t nodeCount = loadI32(data + star_format::kNodeCountAt);
    const int64_t recordedSize = loadI64(data + star_format::kFileSizeAt);
    if (star.species < 0) throw InputError(name, "negative species index " + text(star.species));
    if (nodeCount < 0) throw InputError(name, "negative node count " + text(nodeCount));
    // Worked out in 64 bits, so a large node count cannot overflow. For 3 nodes the header must be
    // 24 + 24 = 48 bytes.
    if (headerSize != kHeaderFixed + kOffsetBytes * nodeCount) {
        throw InputError(name, "header size " + text(headerSize) + " does not match " + text(nodeCount) +
                                   " nodes (24 + 8 per node = " + text(kHeaderFixed + kOffsetBytes * nodeCount) + ")");
    }
    if (recordedSize != size) {
        throw InputError(name, "the header gives a file size of " + text(recordedSize) + " bytes, the file has " +
                                   text(size) + (size < recordedSize ? " (truncated)" : ""));
    }
    // Every node needs its offset and at least an empty record.
    if (headerSize + kEmptyRecord * nodeCount > size) {
        throw InputError(name, "truncated: " + text(nodeCount) + " nodes do not fit in " + text(size) + " bytes");
    }
    // Node i owns the edges from edgeStart[i] up to, but not including, edgeStart[i + 1]. Edge
    // counts 2, 0 and 3 give 0, 2, 2, 5, hence one entry more than there are nodes.
    star.edgeStart.reserve(static_cast<size_t>(nodeCount) + 1);
    star.edgeStart.push_back(0);
    int64_t previousEnd = headerSize;
    int64_t edgeTotal = 0;
    for (int64_t i = 0; i < nodeCount; ++i) {
        const int64_t offset = loadI64(data + kHeaderFixed + kOffsetBytes * i);
        // Room for an empty record guarantees that the count can be read and that the room left in
        // the division below is not negative.
        if (offset < headerSize || offset > size - kEmptyRecord) {
            throw InputError(name, "node " + text(i) + ": record offset " + text(offset) +
                                       " lies outside the records (bytes " + text(headerSize) + " to " + text(size) +
                                       ")");
        }
        // Records must follow the order of the nodes; gaps between them are accepted.
        if (offset < previousEnd) {
            throw InputError(name, "node " + text(i) + ": record offset " + text(offset) +
                                       " overlaps the record before it (which ends at " + text(previousEnd) + ")");
        }
        const int64_t count = loadI32(data + offset);
        if (count < 0) throw InputError(name, "node " + text(i) + ": negative edge count " + text(count));
        // Division avoids multiplying an unchecked count. A record at 32 in a file of 72 bytes has
        // 36 bytes after its count, room for 3 edges.
        if (count > (size - offset - 4) / kEdgeBytes) {
            throw InputError(name, "node " + text(i) + ": " + text(count) + " edges at offset " + text(offset) +
                                       " run past the end of the file (" + text(size) + " bytes)");
        }
        // A record without edges still takes 16 bytes, not 4; one edge also gives 4 + 12 = 16.
        previousEnd = offset + (count == 0 ? kEmptyRecord : 4 + kEdgeBytes * count);
        edgeTotal += count;
        star.edgeStart.push_back(edgeTotal);
    }
    // Records do not overlap, so edgeTotal * 12 is below the file size.
    star.edges.resize(static_cast<size_t>(edgeTotal));
    for (int64_t i = 0; i < nodeCount; ++i) {
        // The first pass checked this offset, so it is read again without a test. The 4 skips the
        // edge count.
        const unsigned char* at = data + loadI64(data + kHeaderFixed + kOffsetBytes * i) + 4;
        for (int64_t e = star.edgeStart[i]; e < star.edgeStart[i + 1]; ++e, at += kEdgeBytes) {
            StarEdge& edge = star.edges[static_cast<size_t>(e)];
            edge.toSpecies = loadI32(at);
            edge.toNode = loadI32(at + 4);
            edge.length = loadF32(at + 8);
            // NaN compares false with everything, so `length < 0` alone would let it through;
            // isfinite catches it along with the infinities.
            if (edge.toSpecies < 0 || edge.toNode < 0 || !std::isfinite(edge.length) || edge.length < 0) {
                // Edges are numbered from 1 in this message, nodes from 0.
                throw InputError(name, "node " + text(i) + ": edge " + text(e - star.edgeStart[i] + 1) +
                                           " is damaged (species " + text(edge.toSpecies) + ", node " +
                                           text(edge.toNode) + ")");
            }
        }
    }
    return star;
}

StarFile readStarFile(const std::string& path) {
    const FileBytes bytes = readFileBytes(path, std::numeric_limits<int64_t>::max());
    return parseStarFile(path, bytes);
}

std::string starFileName(const std::string& nameTemplate, const std::string& organismId) {
    const size_t star = nameTemplate.find('*');
    if (star == std::string::npos) return organismId + nameTemplate;
    return nameTemplate.substr(0, star) + organismId + nameTemplate.substr(star + 1);
}

}  // namespace trelvik
