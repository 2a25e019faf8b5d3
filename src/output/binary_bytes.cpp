/*
 * Loads a whole regular file into memory in one read, throwing InputError with the path when
 * opening, the size check or reading fails.
 */
#include "output/binary_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>


namespace trelvik {

FileBytes readFileBytes(const std::string& path, int64_t maxBytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw InputError(path, std::string("cannot open: ") + std::strerror(errno));
    struct stat info {};
    // Asked of the open file, so type and size belong to what is read, whatever the path names by
    // now.
    if (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) throw InputError(path, "not a regular file");
    const int64_t size = info.st_size;
    if (size > maxBytes) {
        throw InputError(
            path, "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) + " are read)");
    }
    FileBytes bytes(static_cast<size_t>(size));
    // A file cut short since fstat also ends here.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        throw InputError(path, "read error");
    }
    return bytes;
}

}  // namespace trelvik
