// Temporary files, captured console output and a fresh run context for the
// input tests.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "graph/graph.h"
#include "settings/run_context.h"

namespace trelvik::testing {

// A directory that lives as long as the object; files are written verbatim.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("trelvik-input-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::string full = (path_ / name).string();
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // A directory opens like a file but cannot be read.
    std::string folder(const std::string& name) const {
        std::filesystem::create_directories(path_ / name);
        return file(name);
    }

private:
    std::filesystem::path path_;
};

// Collects what std::cout receives while alive.
class CoutCapture {
public:
    CoutCapture() : saved_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(saved_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* saved_;
};

inline void resetContext() {
    context = RunContext{};
    settings = Settings{};
    context.mpiEnabled = false;
}

inline std::string fixture(const std::string& name) { return std::string(TRELVIK_TEST_DATA) + "/input/" + name; }

}  // namespace trelvik::testing
