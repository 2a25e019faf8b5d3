// Whole numbers packed for the page: LEB128 bytes (signed ones zigzagged),
// written out as base64, which the page decodes once per pair it opens.
#pragma once

#include <cstdint>
#include <string>

namespace trelvik::report {

class PackedNumbers {
public:
    void add(uint64_t value) {
        while (value >= 0x80) {
            bytes_.push_back(static_cast<char>((value & 0x7f) | 0x80));
            value >>= 7;
        }
        bytes_.push_back(static_cast<char>(value));
    }
    void addSigned(int64_t value) {
        add((static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
    }
    const std::string& bytes() const { return bytes_; }
    std::string base64() const;

private:
    std::string bytes_;
};

}  // namespace trelvik::report
