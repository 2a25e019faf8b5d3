// The layout of the hub file, shared by its writer and its reader. All
// numbers little-endian. Header: magic ("HUD" with distinct strands, "HUB"
// without), species count, file size, then one block offset (int64) per
// species. A block: the organism ID (zero-terminated in its room), the node
// count, then per node toplevel, union start and length, element start and
// length (1-based starts) and orientation, each an int32.
#pragma once

#include <cstddef>

namespace trelvik::hub_format {

inline constexpr char kDistinctMagic[4] = {'H', 'U', 'D', '\0'};
inline constexpr char kPlainMagic[4] = {'H', 'U', 'B', '\0'};
inline constexpr size_t kSpeciesCountAt = 4;  // int32
inline constexpr size_t kFileSizeAt = 8;      // int64
inline constexpr size_t kHeaderFixed = 16;    // the block offsets follow
inline constexpr size_t kOffsetBytes = 8;
inline constexpr size_t kIdRoom = 36;      // organism ID with its zero byte; the node count follows
inline constexpr size_t kBlockFixed = 40;  // ID room and node count; the nodes follow
inline constexpr size_t kNodeBytes = 24;

}  // namespace trelvik::hub_format
