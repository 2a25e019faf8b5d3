// Makes a data set with ten times the toplevels of another and the same hit
// lines: each toplevel becomes ten of a tenth of its length, and each hit
// side moves to the piece that holds its position.
//
//   spread_toplevels <from-dir> <to-dir>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPieces = 10;

// Toplevel lengths of one FASTA file, by number (1-based, in file order).
std::vector<long> toplevelLengths(const fs::path& path) {
    std::ifstream in(path);
    std::vector<long> lengths;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '>')
            lengths.push_back(0);
        else if (!lengths.empty())
            lengths.back() += static_cast<long>(line.size());
    }
    return lengths;
}

// Piece lengths: a tenth each, the last taking the rest, at least 1.
long pieceLength(long length, int k) {
    const long part = std::max(length / kPieces, 1L);
    return k + 1 < kPieces ? part : std::max(length - part * (kPieces - 1), 1L);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: spread_toplevels <from-dir> <to-dir>\n");
        return 2;
    }
    const fs::path from = argv[1], to = argv[2];
    fs::create_directories(to / "fasta");
    fs::create_directories(to / "hits");
    // Species number -> toplevel lengths, from the species table.
    std::map<long, std::vector<long>> lengths;
    {
        std::ifstream table(from / "species.tsv");
        std::ofstream out(to / "species.tsv");
        for (std::string line; std::getline(table, line);) {
            const size_t a = line.find('\t'), b = line.find('\t', a + 1);
            const fs::path fasta = line.substr(b + 1);
            const long number = std::atol(line.c_str());
            lengths[number] = toplevelLengths(fasta);
            const fs::path moved = to / "fasta" / fasta.filename();
            out << line.substr(0, b + 1) << moved.string() << '\n';
            std::ofstream sequences(moved);
            int counter = 0;
            for (long length : lengths[number])
                for (int k = 0; k < kPieces; ++k) {
                    sequences << ">piece_" << ++counter << '\n';
                    const long piece = pieceLength(length, k);
                    for (long at = 0; at < piece; at += 60) sequences << std::string(std::min(60L, piece - at), 'A') << '\n';
                }
        }
    }
    // The configuration: paths into the new folder.
    {
        std::ifstream in(from / "config.ini");
        std::ofstream out(to / "config.ini");
        const std::string oldDir = from.string(), newDir = to.string();
        for (std::string line; std::getline(in, line);) {
            for (size_t at; (at = line.find(oldDir)) != std::string::npos;) line.replace(at, oldDir.size(), newDir);
            out << line << '\n';
        }
    }
    std::ifstream list(from / "hits.lst");
    std::ofstream newList(to / "hits.lst");
    std::vector<char> text;
    for (std::string path; std::getline(list, path);) {
        const fs::path moved = to / "hits" / fs::path(path).filename();
        newList << moved.string() << '\n';
        std::ifstream in(path);
        std::FILE* out = std::fopen(moved.c_str(), "wb");
        for (std::string line; std::getline(in, line);) {
            long v[10] = {};
            const char* p = line.data();
            const char* end = p + line.size();
            for (long& value : v) {
                while (p < end && (*p == ' ' || *p == '\t')) ++p;
                p = std::from_chars(p, end, value).ptr;
            }
            // Sides: (species, toplevel, position) at 0/1/2 and 4/5/6; position
            // is first + last coordinate, so half of it is the middle.
            for (int side : {0, 4}) {
                const auto& tl = lengths[v[side]];
                const long length = v[side + 1] >= 1 && static_cast<size_t>(v[side + 1]) <= tl.size() ? tl[v[side + 1] - 1] : 0;
                if (length == 0) continue;
                const long part = std::max(length / kPieces, 1L);
                int k = static_cast<int>(std::min<long>((v[side + 2] / 2) / part, kPieces - 1));
                if (side == 4 && v[8] < 0) k = static_cast<int>(std::min<long>((2 * length - v[6] + 2) / 2 / part, kPieces - 1));
                const long shift = 2 * part * k;
                v[side + 1] = (v[side + 1] - 1) * kPieces + k + 1;
                // A reverse side 2 counts from the end of its toplevel.
                v[side + 2] = side == 4 && v[8] < 0 ? v[side + 2] - 2 * (length - pieceLength(length, k) - part * k)
                                                    : v[side + 2] - shift;
            }
            std::fprintf(out, "%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n", v[0], v[1], v[2], v[3], v[4],
                         v[5], v[6], v[7], v[8], v[9], p < end ? std::string(p + 1, end).c_str() : "0");
        }
        std::fclose(out);
    }
    return 0;
}
