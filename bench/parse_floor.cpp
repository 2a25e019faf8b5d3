// The parse floor: the hits files read through a 1 MiB buffer and every line
// split into its eleven numbers with std::from_chars, nothing kept. No reader
// of these files can be faster than this on the same machine.
//
//   parse_floor <hits-list>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Sums the numbers of the complete lines in [p, end); returns where the
// unfinished last line starts.
const char* parseLines(const char* p, const char* end, long& lines, double& sum) {
    for (;;) {
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (eol == nullptr) return p;
        const char* q = p;
        for (int field = 0; field < 11 && q < eol; ++field) {
            while (q < eol && (*q == ' ' || *q == '\t')) ++q;
            if (field < 10) {
                long value = 0;
                q = std::from_chars(q, eol, value).ptr;
                sum += static_cast<double>(value);
            } else {
                float value = 0;
                q = std::from_chars(q, eol, value).ptr;
                sum += value;
            }
        }
        ++lines;
        p = eol + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: parse_floor <hits-list>\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    std::vector<std::string> files;
    for (std::string path; std::getline(list, path);)
        if (!path.empty()) files.push_back(path);
    constexpr size_t kBuffer = size_t{1} << 20;
    std::vector<char> buffer(kBuffer);
    long lines = 0;
    double sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : files) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return 3;
        }
        size_t kept = 0;
        for (;;) {
            const size_t got = std::fread(buffer.data() + kept, 1, kBuffer - kept, file);
            if (got == 0) break;
            const char* end = buffer.data() + kept + got;
            const char* rest = parseLines(buffer.data(), end, lines, sum);
            kept = static_cast<size_t>(end - rest);
            std::memmove(buffer.data(), rest, kept);
        }
        std::fclose(file);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("parse floor: %.3f s lines=%ld checksum=%.0f\n", seconds, lines, sum);
    return 0;
}
