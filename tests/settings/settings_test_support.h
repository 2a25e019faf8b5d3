// Shared helpers of the settings tests: console capture, fresh settings and
// configuration files in a temporary directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "settings/run_context.h"

namespace trelvik::settings_test {

// Sends std::cout into a string while alive.
class CoutCapture {
public:
    CoutCapture() : saved_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(saved_); }
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* saved_;
};

inline void resetSettings() {
    context = RunContext{};
    settings = Settings{};
}

// A configuration file written into a fresh temporary directory, removed
// again with the object.
class ConfigFile {
public:
    explicit ConfigFile(const std::string& text) {
        static int serial = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("trelvik_settings_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "config.ini").string();
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ConfigFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::filesystem::path dir_;
    std::string path_;
};

}  // namespace trelvik::settings_test
