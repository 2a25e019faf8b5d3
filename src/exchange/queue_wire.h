// Wire layout of queue records: eight integers per record, the two 16-bit
// fields of each side packed into one integer (offset high, length low).
#pragma once

#include <cstdint>

#include "exchange/edge_queues.h"

namespace trelvik {

inline constexpr int kQueueTag = 1;
inline constexpr int kRecordInts = 8;

inline int32_t packHalves(int16_t offset, int16_t length) {
    uint32_t word = (static_cast<uint32_t>(static_cast<uint16_t>(offset)) << 16) |
                    static_cast<uint16_t>(length);
    return static_cast<int32_t>(word);
}

// The arithmetic shift keeps the offset's sign.
inline int16_t upperHalf(int32_t word) { return static_cast<int16_t>(word >> 16); }
inline int16_t lowerHalf(int32_t word) { return static_cast<int16_t>(static_cast<uint16_t>(word)); }

inline void packRecord(const QueuedEdge& record, int32_t* out) {
    out[0] = record.toSpecies;
    out[1] = record.toToplevel;
    out[2] = record.toAnchor;
    out[3] = record.fromSpecies;
    out[4] = record.fromToplevel;
    out[5] = record.fromAnchor;
    out[6] = packHalves(record.toOffset, record.toLength);
    out[7] = packHalves(record.fromOffset, record.fromLength);
}

inline QueuedEdge unpackRecord(const int32_t* in) {
    QueuedEdge record{};
    record.toSpecies = in[0];
    record.toToplevel = in[1];
    record.toAnchor = in[2];
    record.fromSpecies = in[3];
    record.fromToplevel = in[4];
    record.fromAnchor = in[5];
    record.toOffset = upperHalf(in[6]);
    record.toLength = lowerHalf(in[6]);
    record.fromOffset = upperHalf(in[7]);
    record.fromLength = lowerHalf(in[7]);
    return record;
}

}  // namespace trelvik
