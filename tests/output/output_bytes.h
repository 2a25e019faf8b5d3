// Expected contents of the binary outputs, built field by field.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace trelvik::testing {

class Bytes {
public:
    Bytes& i32(int32_t v) { return le(static_cast<uint32_t>(v), 4); }
    Bytes& i64(int64_t v) { return le(static_cast<uint64_t>(v), 8); }
    Bytes& f32(float v) { return le(std::bit_cast<uint32_t>(v), 4); }
    // The text followed by zero bytes up to `size`.
    Bytes& text(const std::string& t, size_t size) {
        std::string field = t;
        field.resize(size, '\0');
        bytes_ += field;
        return *this;
    }
    const std::string& str() const { return bytes_; }

private:
    Bytes& le(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xff);
        return *this;
    }
    std::string bytes_;
};

}  // namespace trelvik::testing
