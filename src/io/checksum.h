// The checksum of the dump's manifest: XXH3-64 (libxxhash). It is computed
// as the files are written, over data already in cache, so it must cost
// next to nothing per byte: XXH3 runs at memory speed, several times as fast
// as zlib's CRC-32 (which would take a tenth of the writing), and 64 bits
// make a change that goes unseen unlikely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace trelvik {

class Checksum {
public:
    Checksum();
    ~Checksum();
    Checksum(const Checksum&) = delete;
    Checksum& operator=(const Checksum&) = delete;

    void add(const void* data, size_t size);
    uint64_t value() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The size and checksum of the file at `path`; false when it cannot be read.
bool checksumFile(const std::string& path, uint64_t& size, uint64_t& checksum);

// 16 lower-case hexadecimal digits, and back.
std::string checksumText(uint64_t checksum);
bool parseChecksum(std::string_view text, uint64_t& checksum);

}  // namespace trelvik
