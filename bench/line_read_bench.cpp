// Times the line reader alone over some files (plain or gzip-compressed):
// the best of three passes, in lines and megabytes per second.
//
//   line_read_bench FILE...
#include <chrono>
#include <cstdio>
#include <string_view>

#include "io/line_reader.h"

using namespace trelvik;

// Reads all the files in each pass, counts lines and bytes, and keeps the shortest time, which
// leaves out passes slowed by other work or a cold file cache. Opening the files is part of the
// timing.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: line_read_bench FILE...\n");
        return 2;
    }
    double best = 1e30;
    long long lines = 0;
    long long bytes = 0;
    for (int pass = 0; pass < 3; ++pass) {
        // Reset per pass, so the rates divide one pass's counts by one pass's time.
        lines = bytes = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 1; i < argc; ++i) {
            LineReader reader;
            if (!reader.open(argv[i])) {
                std::fprintf(stderr, "cannot open %s\n", argv[i]);
                return 1;
            }
            std::string_view line;
            while (reader.next(line)) {
                ++lines;
                // Counts the text handed out plus one byte per line ending, so compressed files
                // are measured by their unpacked size.
                bytes += static_cast<long long>(line.size()) + 1;
            }
            // The loop also ends on a read error, so this check keeps a partial read from being
            // timed.
            if (reader.failed()) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 1;
            }
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    std::printf("line reader: %lld lines, %.1f MB in %.3f s = %.0f lines per second, %.0f MB per second\n", lines,
                bytes / 1e6, best, lines / best, bytes / 1e6 / best);
    return 0;
}
