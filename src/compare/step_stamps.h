// The stamp file of an output folder: for each step done, a checksum of
// everything it read (files, programs, arguments), so that a rerun skips a
// step whose inputs are unchanged and whose outputs are present.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace trelvik::compare {

inline constexpr const char* kStampFile = ".trelvik-compare-stamps";

class StepStamps {
public:
    // Reads the stamps of `path`; a missing or unreadable file holds none.
    explicit StepStamps(std::string path);

    bool matches(const std::string& step, const std::string& inputs) const;
    // Each rewrites the file (under a partial name, then renamed); false
    // with `error` set when it cannot be written.
    bool set(const std::string& step, const std::string& inputs, std::string& error);
    bool clear(const std::string& step, std::string& error);

private:
    bool save(std::string& error) const;

    std::string path_;
    std::map<std::string, std::string> stamps_;
};

// Builds the checksum of a step's inputs.
class InputDigest {
public:
    void text(const std::string& value);
    // A file by its size and XXH3 checksum; false when it cannot be read.
    bool file(const std::string& path);
    std::string value() const;

private:
    std::string parts_;
};

}  // namespace trelvik::compare
