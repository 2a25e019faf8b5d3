/*
 * Turns the bytes of a hub file into a HubFile, or throws InputError at the first thing that does
 * not fit. The magic and the fixed header are settled first, then the species are walked once in
 * file order, each block's offset, ID and node count being checked before its nodes are copied.
 * The end of one block is carried to the next, which is how overlapping blocks are noticed. The
 * path variant loads the file and hands its bytes to the span variant.
 */
#include "output/hub_reader.h"

#include <cstring>
#include <limits>

#include "output/binary_bytes.h"
#include "output/hub_format.h"

namespace trelvik {

namespace {

// Signed copies of the size_t layout constants, so that a difference such as size - kBlockFixed
// can go negative instead of wrapping to a huge value.
constexpr int64_t kHeaderFixed = hub_format::kHeaderFixed;
constexpr int64_t kBlockFixed = hub_format::kBlockFixed;
constexpr int64_t kIdBytes = hub_format::kIdRoom;
constexpr int64_t kNodeBytes = hub_format::kNodeBytes;
constexpr int64_t kOffsetBytes = hub_format::kOffsetBytes;

std::string text(int64_t value) {
    return std::to_string(value);
}

}  // namespace

HubFile parseHubFile(const std::string& name, std::span<const unsigned char> bytes) {
    const int64_t size = static_cast<int64_t>(bytes.size());
    const unsigned char* data = bytes.data();
    HubFile hub;
    if (size >= 4 && std::memcmp(data, hub_format::kDistinctMagic, 4) == 0) {
        hub.distinct = true;
    } else if (!(size >= 4 && std::memcmp(data, hub_format::kPlainMagic, 4) == 0)) {
        throw InputError(name, "not a hub file (it does not begin with \"HUD\" or \"HUB\" and a zero byte)");
    }
    if (size < kHeaderFixed) {
        throw InputError(name, "truncated: " + text(size) + " bytes, less than the 16 of a hub file header");
    }
    const int64_t speciesCount = loadI32(data + hub_format::kSpeciesCountAt);
    const int64_t recordedSize = loadI64(data + hub_format::kFileSizeAt);
    if (speciesCount < 0) throw InputError(name, "negative species count " + text(speciesCount));
    if (recordedSize != size) {
        throw InputError(name, "the header gives a file size of " + text(recordedSize) + " bytes, the file has " +
                                   text(size) + (size < recordedSize ? " (truncated)" : ""));
    }
    // The count is below 2^31, so these products fit in 64 bits. Two species need a 32-byte header
    // and two 40-byte blocks, 112 bytes at least.
    const int64_t headerSize = kHeaderFixed + kOffsetBytes * speciesCount;
    if (headerSize + kBlockFixed * speciesCount > size) {
        throw InputError(name, "truncated: " + text(speciesCount) + " species do not fit in " + text(size) + " bytes");
    }
    hub.species.resize(static_cast<size_t>(speciesCount));
    int64_t previousEnd = headerSize;
    for (int64_t s = 0; s < speciesCount; ++s) {
        const int64_t offset = loadI64(data + kHeaderFixed + kOffsetBytes * s);
        // Compared with size - kBlockFixed because offset + kBlockFixed could overflow on a huge
        // recorded offset.
        if (offset < headerSize || offset > size - kBlockFixed) {
            throw InputError(name, "species " + text(s) + ": block offset " + text(offset) +
                                       " lies outside the blocks (bytes " + text(headerSize) + " to " + text(size) +
                                       ")");
        }
        // Blocks must follow the order of the species; gaps between them are accepted.
        if (offset < previousEnd) {
            throw InputError(name, "species " + text(s) + ": block offset " + text(offset) +
                                       " overlaps the block before it (which ends at " + text(previousEnd) + ")");
        }
        const unsigned char* block = data + offset;
        // The search stops at the end of the ID's room, so an accepted ID has at most 35
        // characters.
        const void* zero = std::memchr(block, 0, kIdBytes);
        if (zero == nullptr) {
            throw InputError(name, "species " + text(s) + ": organism ID without its closing zero byte");
        }
        HubSpecies& species = hub.species[static_cast<size_t>(s)];
        species.organismId.assign(reinterpret_cast<const char*>(block),
                                  static_cast<const unsigned char*>(zero) - block);
        const int64_t nodeCount = loadI32(block + kIdBytes);
        if (nodeCount < 0) throw InputError(name, "species " + text(s) + ": negative node count " + text(nodeCount));
        // Dividing the room left bounds the count before the resize below. With one species, a
        // block at 24 in a file of 112 bytes leaves 48 bytes, room for 2 nodes.
        if (nodeCount > (size - offset - kBlockFixed) / kNodeBytes) {
            throw InputError(name, "species " + text(s) + ": " + text(nodeCount) + " nodes at offset " + text(offset) +
                                       " run past the end of the file (" + text(size) + " bytes)");
        }
        species.nodes.resize(static_cast<size_t>(nodeCount));
        const unsigned char* at = block + kBlockFixed;
        for (HubNode& node : species.nodes) {
            node.toplevel = loadI32(at);
            node.unionStart = loadI32(at + 4);
            node.unionLength = loadI32(at + 8);
            node.elementStart = loadI32(at + 12);
            node.elementLength = loadI32(at + 16);
            node.orientation = loadI32(at + 20);
            at += kNodeBytes;
        }
        previousEnd = offset + kBlockFixed + kNodeBytes * nodeCount;
    }
    return hub;
}

HubFile readHubFile(const std::string& path) {
    const FileBytes bytes = readFileBytes(path, std::numeric_limits<int64_t>::max());
    return parseHubFile(path, bytes);
}

}  // namespace trelvik
