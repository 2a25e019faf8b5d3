// What every fuzz target shares: the input as a file for readers that take
// a path, and a console that swallows the readers' messages.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

namespace trelvik::fuzz {

// The files of this process, removed when the fuzzer ends.
struct InputFiles {
    std::set<std::string> paths;
    ~InputFiles() {
        for (const std::string& path : paths) std::remove(path.c_str());
    }
};

// A file of this process's own under the temporary folder, rewritten per input.
inline std::string writeInput(std::string_view name, const uint8_t* data, size_t size) {
    static InputFiles files;
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/trelvik-fuzz-" +
                       std::to_string(::getpid()) + "-" + std::string(name);
    files.paths.insert(path);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

// Messages would drown the fuzzer's own output and cost most of the time.
struct QuietConsole {
    QuietConsole() { std::cout.rdbuf(nullptr); }
};

// The input cut at its first NUL byte into two parts (the second empty when
// there is none), for readers of two files.
inline std::pair<std::string_view, std::string_view> splitAtNul(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t cut = all.find('\0');
    if (cut == std::string_view::npos) return {all, {}};
    return {all.substr(0, cut), all.substr(cut + 1)};
}

inline std::string writeInput(std::string_view name, std::string_view text) {
    return writeInput(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace trelvik::fuzz
