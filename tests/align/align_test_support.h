// Genomes made in memory and gzip bytes for the alignment front end tests.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "align/genomes.h"

namespace trelvik::align::testing {

// Letters from a fixed linear congruential generator: random-looking DNA.
inline std::string randomLetters(size_t n, uint32_t seed) {
    std::string s;
    s.reserve(n);
    // Unsigned 32-bit arithmetic wraps by definition, so a seed gives the same letters on every
    // platform and tests can rely on exact ratios.
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        // Bits 24 and 25 choose the letter because the low bits of such a generator repeat
        // quickly; the lowest one merely alternates.
        s += "ACGT"[(x >> 24) & 3];
    }
    return s;
}

inline std::string reverseComplement(std::string_view s) {
    std::string out(s.rbegin(), s.rend());
    for (char& c : out) {
        switch (c) {
        case 'A': c = 'T'; break;
        case 'C': c = 'G'; break;
        case 'G': c = 'C'; break;
        case 'T': c = 'A'; break;
        // Lower case letters end up here too and become N.
        default: c = 'N';
        }
    }
    return out;
}

inline GenomeToplevel toplevel(int32_t number, std::string id, std::string letters) {
    GenomeToplevel t;
    t.number = number;
    t.id = std::move(id);
    // The length must be taken before the letters are moved away on the next line.
    t.length = static_cast<int64_t>(letters.size());
    t.letters = std::move(letters);
    return t;
}

inline GenomeSpecies species(int32_t number, std::string organismId) {
    GenomeSpecies s;
    s.number = number;
    s.organismId = std::move(organismId);
    // Reads the member, since the parameter has already been moved from. No file is created.
    s.sequenceFile = s.organismId + ".fa";
    return s;
}

// One gzip member holding `text`.
inline std::string gzipBytes(const std::string& text) {
    z_stream z{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // Sized for the worst case, so one deflate call with Z_FINISH can write everything without a
    // loop.
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace trelvik::align::testing
