// How far the formats reach: the graph, the dump and the binary outputs
// hold lengths, positions and counts in 32 bits. Inputs past these limits
// are refused with a message; the README's "Limits" lists them.
#pragma once

#include <cstdint>

namespace trelvik {

// Letters of one toplevel.
inline constexpr int64_t kMaxToplevelLength = INT32_MAX;
// Edges on one toplevel (its count in the dump is 32-bit).
inline constexpr int64_t kMaxToplevelEdges = INT32_MAX;
// Nodes on one toplevel while hits are read (the anchor set doubles a 32-bit
// capacity).
inline constexpr int64_t kMaxToplevelNodes = int64_t{1} << 30;
// Nodes of one species: a star file's header, 24 + 8 bytes a node, has a
// 32-bit size.
inline constexpr int64_t kMaxSpeciesNodes = (INT32_MAX - 24) / 8;

}  // namespace trelvik
