// Writes a deterministic synthetic data set for timing the input stage:
// several species with thousands of toplevels (FASTA), hits files whose
// regions overlap and often share places, a hits list, a configuration file
// and a plain species table for read_bench.
//
//   gen_data <out-dir> [hit-lines] [seed]
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds the whole data set from one seeded generator, so the same seed and line count repeat the
// same draws; adding, dropping or moving a draw changes everything generated after it. The
// toplevels come first, written as FASTA while their lengths are collected in one list across
// species. That list then weights the choice of places, first for a fixed pool of hotspots and
// then for both sides of each hit line. Hotspots and sides refer to toplevels by index into it, so
// its order must not change once it is filled. The configuration and the species table come last.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Scales the upper 32 random bits to 0..bound-1 without a division: an upper half of
    // 0x80000000 with bound 16 gives 8. The product fits in 64 bits for every 32-bit bound.
    uint32_t below(uint32_t bound) { return static_cast<uint32_t>((next() >> 32) * bound >> 32); }
    // Keeps 53 bits, as many as a double holds exactly, and divides by 2^53, so the result can be
    // 0 but never 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

// Buffered writer with fast number formatting.
class Output {
public:
    explicit Output(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (file_ == nullptr) {
            std::perror(path.c_str());
            std::exit(1);
        }
        // The buffer is below kSize before each append, so the 256 spare bytes let short pieces
        // pass the limit without a reallocation.
        buffer_.reserve(kSize + 256);
    }
    // The tail of the data reaches the file only here, so a file is complete once its Output goes
    // out of scope.
    ~Output() {
        flush();
        std::fclose(file_);
    }
    Output& text(const std::string& s) {
        buffer_.append(s);
        return check();
    }
    Output& ch(char c) {
        buffer_.push_back(c);
        return check();
    }
    Output& number(int64_t v) {
        // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run
        // out of room.
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buffer_.append(tmp, r.ptr);
        return check();
    }

private:
    static constexpr size_t kSize = 1 << 20;
    // Runs after every append and restores the rule that the buffer holds fewer than kSize bytes
    // between calls.
    Output& check() {
        if (buffer_.size() >= kSize) flush();
        return *this;
    }
    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
    std::FILE* file_;
    std::string buffer_;
};

struct SpeciesInfo {
    int number;
    const char* organismId;
    const char* name;
    const char* code;
};

const SpeciesInfo kSpecies[] = {
    {9606, "homo_sapiens", "Homo sapiens", "hsa"},
    {10090, "mus_musculus", "Mus musculus", "mmu"},
    {7955, "danio_rerio", "Danio rerio", "dre"},
    {6239, "caenorhabditis_elegans", "Caenorhabditis elegans", "cel"},
};

struct ToplevelInfo {
    int species;  // index into kSpecies
    int number;   // 1-based in its file
    int length;
};

// A conserved place many hits land on.
struct Hotspot {
    int toplevel;  // index into the global toplevel list
    int start;
    int length;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_data <out-dir> [hit-lines] [seed]\n");
        return 2;
    }
    std::filesystem::path out = argv[1];
    int64_t lines = argc > 2 ? std::atoll(argv[2]) : 10'000'000;
    uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::filesystem::create_directories(out / "fasta");
    std::filesystem::create_directories(out / "hits");
    Random rnd(seed);

    // Toplevels: a few chromosomes and many scaffolds per species.
    std::vector<ToplevelInfo> toplevels;
    const int speciesCount = static_cast<int>(std::size(kSpecies));
    for (int sp = 0; sp < speciesCount; ++sp) {
        Output fasta((out / "fasta" / (std::string(kSpecies[sp].code) + ".fa")).string());
        int number = 0;
        const int chromosomes = 20, scaffolds = 1200;
        for (int t = 0; t < chromosomes + scaffolds; ++t) {
            // Chromosomes get 200,000 to 599,999 letters. Scaffolds get 1000 * 20^u, which favours
            // short ones: u = 0.5 gives about 4472, and the length stays below 20,000.
            int length = t < chromosomes ? 200'000 + static_cast<int>(rnd.below(400'000))
                                         : static_cast<int>(1000.0 * std::pow(20.0, rnd.unit()));
            // The number runs on from chromosomes to scaffolds, so scaffold_1 is toplevel 21 of
            // its file. Hit lines use this number, not the one in the header.
            ++number;
            toplevels.push_back({sp, number, length});
            if (t < chromosomes)
                fasta.text(">chr").number(t + 1).text(" dna:chromosome chromosome:synthetic\n");
            else
                fasta.text(">scaffold_").number(t + 1 - chromosomes).text(" dna:scaffold length ").number(length).ch('\n');
            // Mixes upper and lower case, with an N in about one of sixteen letters.
            static const char letters[] = "ACGTacgtNACGTACGT";
            for (int at = 0; at < length; at += 60) {
                int piece = std::min(60, length - at);
                for (int k = 0; k < piece; ++k) fasta.ch(letters[rnd.below(16)]);
                fasta.ch('\n');
            }
        }
    }

    // Picking a toplevel weighted by its length.
    std::vector<int64_t> cumulative;
    int64_t total = 0;
    // Each entry is the running end of its toplevel, so the list is sorted as the binary search
    // below needs.
    for (const ToplevelInfo& t : toplevels) cumulative.push_back(total += t.length);
    auto pickToplevel = [&]() {
        int64_t at = static_cast<int64_t>(rnd.unit() * static_cast<double>(total));
        // Finds the first end greater than the drawn offset. With lengths 5 and 3 the ends are 5
        // and 8: offset 4 picks index 0 and offset 5 picks index 1. The offset stays below the
        // total, so the index is always valid.
        return static_cast<int>(std::upper_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
    };
    // Gives 50 to 348; adding two draws makes middling lengths more common than the extremes.
    auto pickLength = [&]() { return 50 + static_cast<int>(rnd.below(120)) + static_cast<int>(rnd.below(180)); };

    std::vector<Hotspot> hotspots;
    for (int i = 0; i < 200'000; ++i) {
        int t = pickToplevel();
        // Capping the length keeps the bound of the start draw at 1 or more, and the place inside
        // its toplevel.
        int length = std::min(pickLength(), toplevels[t].length);
        hotspots.push_back({t, static_cast<int>(rnd.below(static_cast<uint32_t>(toplevels[t].length - length + 1))), length});
    }

    // One side of a hit: toplevel, 0-based start and length on the forward strand.
    struct Side {
        int toplevel, start, length;
    };
    auto pickSide = [&](int species) {  // species -1: any
        if (rnd.below(100) < 35) {
            // The tries are limited; if none of the eight hotspots is of the wanted species, the
            // side is placed at random below.
            for (int tries = 0; tries < 8; ++tries) {
                Hotspot h = hotspots[rnd.below(static_cast<uint32_t>(hotspots.size()))];
                if (species >= 0 && toplevels[h.toplevel].species != species) continue;
                int start = h.start, length = h.length;
                if (rnd.below(2)) {  // a near miss: same place, slightly shifted
                    // Shifts by -4 to +4, held at 0 on the left. On the right the length gives
                    // way: start 950, length 50 on 1000 letters shifted by 4 becomes start 954,
                    // length 46.
                    start = std::max(0, start + static_cast<int>(rnd.below(9)) - 4);
                    length = std::min(length, toplevels[h.toplevel].length - start);
                }
                return Side{h.toplevel, start, length};
            }
        }
        // Redrawing until the species fits keeps the weighting by length within that species. It
        // ends because every species has toplevels.
        int t = pickToplevel();
        while (species >= 0 && toplevels[t].species != species) t = pickToplevel();
        int length = std::min(pickLength(), toplevels[t].length);
        return Side{t, static_cast<int>(rnd.below(static_cast<uint32_t>(toplevels[t].length - length + 1))), length};
    };

    const int64_t perFile = 2'500'000;
    // Rounds up, so 5,000,001 lines need three files; zero lines still make one empty file.
    int files = static_cast<int>(std::max<int64_t>(1, (lines + perFile - 1) / perFile));
    Output list((out / "hits.lst").string());
    int64_t written = 0;
    for (int f = 0; f < files; ++f) {
        std::string path = (out / "hits" / ("hits_" + std::to_string(f + 1) + ".txt")).string();
        // The path is listed as built from the output argument, so a relative folder resolves only
        // from the same working directory.
        list.text(path).ch('\n');
        Output hits(path);
        int64_t here = std::min(perFile, lines - written);
        for (int64_t i = 0; i < here; ++i) {
            Side one = pickSide(-1);
            // Mostly between species, sometimes within one.
            int otherSpecies = static_cast<int>(rnd.below(speciesCount));
            // In the other 15 percent the first draw stands, and it may still be another species,
            // so about 4 percent of the lines stay within one.
            if (rnd.below(100) < 85)
                while (otherSpecies == toplevels[one.toplevel].species) otherSpecies = static_cast<int>(rnd.below(speciesCount));
            Side two = pickSide(otherSpecies);
            bool reverse = rnd.below(2) == 1;
            const ToplevelInfo& t1 = toplevels[one.toplevel];
            const ToplevelInfo& t2 = toplevels[two.toplevel];
            // Positions are sums of the first and last 1-based coordinates;
            // a reverse side 2 is given on the reverse strand.
            int64_t position1 = 2 * int64_t{one.start} + one.length + 1;
            // On a toplevel of 1000 letters the same place counted from the other end is 852..901,
            // and 2000 - 198 - 50 + 1 = 1753.
            int64_t position2 = reverse ? 2 * int64_t{t2.length} - 2 * int64_t{two.start} - two.length + 1
                                        : 2 * int64_t{two.start} + two.length + 1;
            int ratio = 900 + static_cast<int>(rnd.below(1450));  // thousandths, mostly under 2.2
            hits.number(kSpecies[t1.species].number).ch(' ').number(t1.number).ch(' ').number(position1).ch(' ')
                .number(one.length).ch('\t').number(kSpecies[t2.species].number).ch(' ').number(t2.number).ch(' ')
                .number(position2).ch(' ').number(two.length).ch(' ').number(reverse ? -1 : 1).ch(' ')
                .number(100 + rnd.below(9900)).ch(' ').number(ratio / 1000).ch('.');
            int fraction = ratio % 1000;
            // Digits are written one by one to keep leading zeros: 1050 must give 1.050, where
            // number() would give 1.50.
            hits.ch(static_cast<char>('0' + fraction / 100)).ch(static_cast<char>('0' + fraction / 10 % 10))
                .ch(static_cast<char>('0' + fraction % 10)).ch('\n');
        }
        written += here;
    }

    // The configuration of a statonly run, and a plain table for read_bench.
    Output config((out / "config.ini").string());
    config.text("; synthetic data set for the input benchmark\n[common]\nfastapath = ")
        .text((out / "fasta").string()).text("/\nerrname =\n[trelvik]\nhits = ").text((out / "hits.lst").string())
        .text("\nstatonly = yes\n[species]\n");
    Output table((out / "species.tsv").string());
    for (const SpeciesInfo& s : kSpecies) {
        // The last column is a bare file name, completed by fastapath above; the table for
        // read_bench carries the full path instead.
        config.number(s.number).ch('\t').text(s.organismId).ch('\t').text(s.name).ch('\t').text(s.code).ch('\t')
            .text(s.code).text(".fa\n");
        table.number(s.number).ch('\t').text(s.organismId).ch('\t').text((out / "fasta").string()).ch('/')
            .text(s.code).text(".fa\n");
    }
    std::printf("%lld hit lines in %d files, %zu toplevels, %lld letters\n", static_cast<long long>(written), files,
                toplevels.size(), static_cast<long long>(total));
    return 0;
}
