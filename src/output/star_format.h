// The layout of a star file, shared by its writer and its reader. All
// numbers little-endian. Header: magic, species index, header size, node
// count, file size, then one record offset (int64) per node. A record: its
// edge count, then per edge the target species, target node and hit length;
// a record without edges still takes the room of one.
#pragma once

#include <cstddef>

namespace trelvik::star_format {

inline constexpr char kMagic[4] = {'S', 'T', 'F', '\0'};
inline constexpr size_t kSpeciesAt = 4;     // int32
inline constexpr size_t kHeaderSizeAt = 8;  // int32
inline constexpr size_t kNodeCountAt = 12;  // int32
inline constexpr size_t kFileSizeAt = 16;   // int64
inline constexpr size_t kHeaderFixed = 24;  // the node offsets follow
inline constexpr size_t kOffsetBytes = 8;
inline constexpr size_t kEdgeBytes = 12;          // int32 species, int32 node, float length
inline constexpr size_t kEmptyRecordBytes = 16;  // the count and one edge's room

}  // namespace trelvik::star_format
