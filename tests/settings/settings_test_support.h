// Shared helpers of the settings tests: fresh settings and configuration
// files in a temporary directory.
#pragma once

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "settings/settings.h"
#include "support/test_support.h"

namespace trelvik::settings_test {

using testing::CoutCapture;

// The records the settings readers fill, fresh for every case.
inline Settings settings;
inline GivenOnCommandLine given;

inline void resetSettings() {
    settings = Settings{};
    given = GivenOnCommandLine{};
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
