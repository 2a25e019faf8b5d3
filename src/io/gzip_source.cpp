#include "io/gzip_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace trelvik {

namespace {
constexpr unsigned char kMagic0 = 0x1f;
constexpr unsigned char kMagic1 = 0x8b;
constexpr std::size_t kInputChunk = std::size_t{1} << 18;
// zlib's window bits for a gzip wrapper only (no zlib or raw streams).
constexpr int kGzipWindow = 15 + 16;
}  // namespace

struct GzipSource::State {
    int fd = -1;
    std::string path;
    bool gzip = false;
    bool failed = false;
    bool inputEnded = false;
    int openErrno = 0;  // a read error met while looking for the magic
    // Plain files: the bytes read to look for the magic, handed out first.
    unsigned char head[2] = {0, 0};
    std::size_t headSize = 0;
    std::size_t headServed = 0;
    // Compressed files.
    bool zInitialised = false;
    bool memberOpen = false;  // inside a member whose end has not been met
    z_stream z{};
    std::vector<unsigned char> input;

    ~State() {
        if (zInitialised) inflateEnd(&z);
        if (fd >= 0) ::close(fd);
    }

    // Reads into the whole buffer, retrying short reads; -1 on error.
    std::ptrdiff_t readRaw(void* into, std::size_t size) {
        for (;;) {
            ssize_t got = ::read(fd, into, size);
            if (got >= 0) return got;
            if (errno != EINTR) return -1;
        }
    }
};

GzipSource::GzipSource() = default;
GzipSource::~GzipSource() = default;
GzipSource::GzipSource(GzipSource&& other) noexcept = default;
GzipSource& GzipSource::operator=(GzipSource&& other) noexcept = default;

bool GzipSource::isOpen() const { return state_ != nullptr; }
bool GzipSource::compressed() const { return state_ != nullptr && state_->gzip; }
const std::string& GzipSource::error() const { return error_; }
void GzipSource::close() { state_.reset(); }

bool GzipSource::open(const std::string& path) {
    close();
    error_.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = path + ": " + std::strerror(errno);
        return false;
    }
    auto state = std::make_unique<State>();
    state->fd = fd;
    state->path = path;
    // Up to two bytes decide the kind; a shorter file is plain.
    while (state->headSize < 2) {
        std::ptrdiff_t got = state->readRaw(state->head + state->headSize, 2 - state->headSize);
        if (got < 0) {
            // Reported by the first read, as a later read error would be.
            state->openErrno = errno;
            break;
        }
        if (got == 0) {
            state->inputEnded = true;
            break;
        }
        state->headSize += static_cast<std::size_t>(got);
    }
    if (state->headSize == 2 && state->head[0] == kMagic0 && state->head[1] == kMagic1) {
        state->gzip = true;
        state->input.resize(kInputChunk);
        state->input[0] = kMagic0;
        state->input[1] = kMagic1;
        state->z.next_in = state->input.data();
        state->z.avail_in = 2;
        if (inflateInit2(&state->z, kGzipWindow) != Z_OK) {
            error_ = path + ": cannot start decompression (zlib)";
            return false;
        }
        state->zInitialised = true;
        state->memberOpen = true;
    }
    state_ = std::move(state);
    return true;
}

std::ptrdiff_t GzipSource::read(char* buffer, std::size_t size) {
    if (state_ == nullptr || state_->failed) return -1;
    State& s = *state_;
    if (size == 0) return 0;
    auto fail = [&](const std::string& reason) -> std::ptrdiff_t {
        s.failed = true;
        error_ = s.path + ": " + reason;
        return -1;
    };

    if (!s.gzip) {
        if (s.openErrno != 0 && s.headServed == s.headSize) return fail(std::strerror(s.openErrno));
        if (s.headServed < s.headSize) {
            std::size_t n = std::min(size, s.headSize - s.headServed);
            std::memcpy(buffer, s.head + s.headServed, n);
            s.headServed += n;
            return static_cast<std::ptrdiff_t>(n);
        }
        if (s.inputEnded) return 0;
        std::ptrdiff_t got = s.readRaw(buffer, size);
        if (got < 0) return fail(std::strerror(errno));
        if (got == 0) s.inputEnded = true;
        return got;
    }

    // Fills the compressed input when it has run dry; false at the end of the file.
    auto refill = [&]() -> bool {
        if (s.z.avail_in > 0) return true;
        if (s.inputEnded) return false;
        std::ptrdiff_t got = s.readRaw(s.input.data(), s.input.size());
        if (got < 0) {
            fail(std::strerror(errno));
            return false;
        }
        if (got == 0) {
            s.inputEnded = true;
            return false;
        }
        s.z.next_in = s.input.data();
        s.z.avail_in = static_cast<uInt>(got);
        return true;
    };

    s.z.next_out = reinterpret_cast<Bytef*>(buffer);
    s.z.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    const uInt wanted = s.z.avail_out;
    while (s.z.avail_out == wanted) {
        if (!s.memberOpen) {
            // Between members: the end of the file, or the next member.
            if (!refill()) return s.failed ? -1 : 0;
            if (inflateReset(&s.z) != Z_OK) return fail("cannot restart decompression (zlib)");
            s.memberOpen = true;
        }
        if (!refill()) {
            if (s.failed) return -1;
            return fail("compressed data ends early (the file is truncated)");
        }
        int status = inflate(&s.z, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            s.memberOpen = false;
        } else if (status == Z_BUF_ERROR) {
            // No progress possible without more input; the loop refills.
            if (s.z.avail_in > 0) return fail("damaged compressed data");
        } else if (status != Z_OK) {
            std::string reason = "damaged compressed data";
            if (s.z.msg != nullptr) reason += std::string(" (") + s.z.msg + ")";
            return fail(reason);
        }
    }
    return static_cast<std::ptrdiff_t>(wanted - s.z.avail_out);
}

std::ptrdiff_t GzipSource::skip(std::size_t size) {
    if (state_ == nullptr || state_->failed) return -1;
    State& s = *state_;
    std::size_t passed = 0;
    struct stat info {};
    const bool seekable = !s.gzip && s.openErrno == 0 && !s.inputEnded && ::fstat(s.fd, &info) == 0 &&
                          S_ISREG(info.st_mode);
    if (seekable) {
        passed = std::min(size, s.headSize - s.headServed);
        s.headServed += passed;
        const off_t at = ::lseek(s.fd, 0, SEEK_CUR);
        if (at >= 0) {
            const auto left = static_cast<std::size_t>(std::max<off_t>(info.st_size - at, 0));
            const std::size_t step = std::min(size - passed, left);
            if (::lseek(s.fd, static_cast<off_t>(step), SEEK_CUR) >= 0) {
                passed += step;
                // The end, as a read would meet it.
                if (passed < size) s.inputEnded = true;
                return static_cast<std::ptrdiff_t>(passed);
            }
        }
    }
    // Compressed data, or a pipe: read and let go.
    std::vector<char> scratch(std::min<std::size_t>(size - passed, std::size_t{1} << 16));
    while (passed < size) {
        const std::ptrdiff_t got = read(scratch.data(), std::min(scratch.size(), size - passed));
        if (got < 0) return -1;
        if (got == 0) break;
        passed += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(passed);
}

}  // namespace trelvik
