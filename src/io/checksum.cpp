/*
 * Computes XXH3-64 sums piece by piece and turns them into text and back. The sum does not depend
 * on how the data is cut, so checksumFile, reading a megabyte at a time, can be compared with a
 * sum taken during writing.
 */
#include "io/checksum.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include <xxhash.h>

namespace trelvik {

struct Checksum::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

Checksum::Checksum() : state_(std::make_unique<State>()) { XXH3_64bits_reset(state_->xxh); }
Checksum::~Checksum() = default;

void Checksum::add(const void* data, size_t size) { XXH3_64bits_update(state_->xxh, data, size); }

// Taking the digest leaves the state as it is, so more data may be added afterwards.
uint64_t Checksum::value() const { return XXH3_64bits_digest(state_->xxh); }

bool checksumFile(const std::string& path, uint64_t& size, uint64_t& checksum) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    Checksum sum;
    std::vector<char> buffer(size_t{1} << 20);
    size = 0;
    for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (got == 0) break;
        sum.add(buffer.data(), got);
        size += got;
    }
    // fread returns 0 at the end and on an error alike; only ferror tells which.
    const bool read = !std::ferror(file);
    std::fclose(file);
    checksum = sum.value();
    return read;
}

std::string checksumText(uint64_t checksum) {
    char text[17];
    // Leading zeros stay, as parseChecksum takes exactly 16 characters: 255 gives
    // 00000000000000ff.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(checksum));
    return text;
}

bool parseChecksum(std::string_view text, uint64_t& checksum) {
    if (text.size() != 16) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), checksum, 16);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace trelvik
