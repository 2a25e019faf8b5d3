/*
 * Writes the packed bytes as padded base64: three bytes become four digits of six bits, and a tail
 * of one or two bytes is filled out with '='.
 */
#include "report/packed_numbers.h"

namespace trelvik::report {

std::string PackedNumbers::base64() const {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes_.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes_.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes_[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes_[i + 1])) << 8 |
                           static_cast<uint8_t>(bytes_[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // One byte left gives two digits and two '=', two bytes give three digits and one '='. The
    // absent low bits count as zero: the single byte 0x01 becomes "AQ==".
    if (i < bytes_.size()) {
        const bool two = i + 1 < bytes_.size();
        const uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes_[i])) << 16 |
                           (two ? static_cast<uint32_t>(static_cast<uint8_t>(bytes_[i + 1])) << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace trelvik::report
