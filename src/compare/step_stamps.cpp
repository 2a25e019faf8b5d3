/*
 * Keeps one line per step, its name, a tab and the digest of its inputs, in a map that is read
 * once and written back whole after a change. InputDigest gathers the inputs as text and checksums
 * that text, so the order of the calls counts. A step is unchanged when its new digest equals the
 * stored one.
 */
#include "compare/step_stamps.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "io/checksum.h"

namespace trelvik::compare {

StepStamps::StepStamps(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) stamps_[line.substr(0, tab)] = line.substr(tab + 1);
    }
}

bool StepStamps::matches(const std::string& step, const std::string& inputs) const {
    auto it = stamps_.find(step);
    return it != stamps_.end() && it->second == inputs;
}

bool StepStamps::set(const std::string& step, const std::string& inputs, std::string& error) {
    stamps_[step] = inputs;
    return save(error);
}

bool StepStamps::clear(const std::string& step, std::string& error) {
    if (stamps_.erase(step) == 0) return true;
    return save(error);
}

bool StepStamps::save(std::string& error) const {
    const std::string partial = path_ + ".partial";
    std::ofstream out(partial, std::ios::trunc);
    for (const auto& [step, inputs] : stamps_) out << step << '\t' << inputs << '\n';
    // Closing flushes the last bytes, so a full disk shows in `out` before the rename replaces the
    // good file.
    out.close();
    if (!out || std::rename(partial.c_str(), path_.c_str()) != 0) {
        error = "cannot write " + path_;
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

void InputDigest::text(const std::string& value) {
    parts_ += value;
    // The line break keeps "ab", "c" apart from "a", "bc".
    parts_ += '\n';
}

bool InputDigest::file(const std::string& path) {
    uint64_t size = 0;
    uint64_t sum = 0;
    if (!checksumFile(path, size, sum)) return false;
    parts_ += path + '\t' + std::to_string(size) + '\t' + checksumText(sum) + '\n';
    return true;
}

std::string InputDigest::value() const {
    Checksum sum;
    sum.add(parts_.data(), parts_.size());
    return checksumText(sum.value());
}

}  // namespace trelvik::compare
