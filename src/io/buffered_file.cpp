#include "io/buffered_file.h"

#include "io/partial_files.h"

namespace trelvik {

bool BufferedFile::open(const std::string& path) {
    close();
    error_ = false;
    used_ = 0;
    {
        const CreationGuard guard;
        file_ = std::fopen(path.c_str(), "wb");
    }
    if (file_ == nullptr) return false;
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
    return true;
}

void BufferedFile::writeThrough(const void* data, size_t size) {
    if (file_ == nullptr || error_) return;
    if (std::fwrite(data, 1, size, file_) != size) error_ = true;
}

void BufferedFile::flush() {
    if (used_ > 0) writeThrough(buffer_.get(), used_);
    used_ = 0;
}

bool BufferedFile::close() {
    if (file_ == nullptr) return !error_;
    flush();
    if (std::fclose(file_) != 0) error_ = true;
    file_ = nullptr;
    return !error_;
}

}  // namespace trelvik
