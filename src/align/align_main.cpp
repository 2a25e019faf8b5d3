// trelvik-align: from the configuration to the hits files, through minimap2.
//
// Exit status: 0 done (or --help); 1 command line refused; 2 configuration
// or sequence file failed; 3 minimap2 not found; 4 minimap2 failed or its
// output cannot be read; 5 its output cannot be converted; 6 a hits file,
// the hits list or a temporary file cannot be written.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "align/align_options.h"
#include "align/genome_catalog.h"
#include "align/minimap2_runner.h"
#include "align/output_files.h"
#include "align/paf_converter.h"
#include "io/line_reader.h"
#include "trelvik/version.h"

using namespace trelvik;
using namespace trelvik::align;

namespace {

namespace fs = std::filesystem;

// For a species with itself: no anchors on the diagonal, and every chain
// kept, so that each copy of a repeat is aligned with the others.
const std::vector<std::string> kSelfOptions{"-D", "-P"};

// An organism ID made safe for a file name.
std::string fileWord(const std::string& id) {
    std::string word;
    for (char c : id) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        word += plain ? c : '_';
    }
    return word.empty() ? std::string("species") : word;
}

// The last lines of a file, for a failed minimap2's message.
std::string lastLines(const std::string& path, size_t count) {
    std::ifstream in(path);
    std::deque<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
        if (lines.size() > count) lines.pop_front();
    }
    std::string text;
    for (const std::string& l : lines) text += "  | " + l + '\n';
    return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A FASTA copy of a GenBank species for minimap2, removed at the end.
class TemporaryFastas {
public:
    ~TemporaryFastas() {
        for (const auto& entry : paths_) std::remove(entry.second.c_str());
    }
    // The file minimap2 reads for species `index`; empty with `error` set.
    std::string fileFor(const Genomes& genomes, size_t index, const std::string& folder, std::string& error) {
        const GenomeSpecies& s = genomes.species[index];
        if (s.fasta) return s.sequenceFile;
        if (auto it = paths_.find(index); it != paths_.end()) return it->second;
        std::string path = folder + "/." + fileWord(s.organismId) + ".trelvik-align.fa";
        std::ofstream out(path, std::ios::binary);
        for (const GenomeToplevel& t : s.toplevels) {
            if (identifierOfSequenceName(t.id) != t.id) {
                error = "the toplevel name '" + t.id + "' of " + s.sequenceFile + " cannot be a FASTA name";
                return {};
            }
            out << '>' << t.id << '\n';
            for (size_t at = 0; at < t.letters.size(); at += 80) out << t.letters.substr(at, 80) << '\n';
        }
        out.close();
        paths_[index] = path;
        if (!out) {
            error = "cannot write " + path;
            return {};
        }
        return path;
    }

private:
    std::map<size_t, std::string> paths_;
};

struct Pair {
    size_t target;
    size_t query;
    std::string hitsPath;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    AlignOptions options;
    std::string error;
    if (!parseAlignArguments(args, options, error)) {
        std::cerr << "trelvik-align: " << error << "\n\n" << kAlignUsage;
        return 1;
    }
    if (options.help) {
        std::cout << kAlignUsage;
        return 0;
    }
    if (options.version) {
        std::cout << "trelvik-align " << kProjectVersion << '\n';
        return 0;
    }
    std::string minimap2 = findProgram(options.minimap2);
    if (minimap2.empty()) {
        std::cerr << "trelvik-align: minimap2 was not found"
                  << (options.minimap2 == "minimap2" ? std::string(" on PATH") : " at " + options.minimap2)
                  << ".\nInstall it with 'apt-get install minimap2' (Debian package minimap2; 'make deps' does it),"
                     " or name the program with --minimap2 PATH.\n";
        return 3;
    }

    Genomes genomes;
    CatalogSettings catalog;
    if (!loadGenomeCatalog(options.config, genomes, catalog, std::cerr)) {
        std::cerr << "trelvik-align: the configuration or a sequence file could not be read\n";
        return 2;
    }
    const std::string& listPath = catalog.hitsList;
    fs::path folderPath = fs::path(listPath).parent_path();
    std::string folder = folderPath.empty() ? std::string(".") : folderPath.string();
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        std::cerr << "trelvik-align: cannot create the folder " << folder << " of the hits list: " << made.message()
                  << '\n';
        return 6;
    }

    const int threads =
        options.threads > 0 ? options.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ConverterOptions base;
    base.limits = options.limits;
    base.minLength = options.minLength > 0 ? options.minLength : std::max(catalog.minlen, 3);
    base.minIdentity = options.minIdentity;
    base.maxRatio = catalog.maxratio;

    std::vector<Pair> pairs;
    for (size_t i = 0; i < genomes.species.size(); ++i) {
        for (size_t j = i; j < genomes.species.size(); ++j) {
            if (i == j && !options.self) continue;
            std::string name = fileWord(genomes.species[i].organismId) + "_" +
                               fileWord(genomes.species[j].organismId) + ".hits";
            pairs.push_back(Pair{i, j, folderPath.empty() ? name : (folderPath / name).string()});
            for (size_t k = 0; k + 1 < pairs.size(); ++k) {
                if (pairs[k].hitsPath == pairs.back().hitsPath) {
                    std::cerr << "trelvik-align: two species pairs would share the hits file " << pairs[k].hitsPath
                              << "; make the organism IDs differ in more than the characters that are not letters,"
                                 " digits, '-', '_' or '.'\n";
                    return 1;
                }
            }
        }
    }

    std::cerr << "trelvik-align: " << genomes.species.size() << " species, " << pairs.size()
              << " pairs; minimap2 -c -x " << options.preset << " -t " << threads;
    for (const std::string& o : options.minimap2Options) std::cerr << ' ' << o;
    std::cerr << "; hits of at most " << base.limits.maxLength << " letters, indels over "
              << base.limits.maxIndel << " cut them, sides under " << base.minLength << " and identity under "
              << 100.0 * base.minIdentity << " % dropped\n";

    TemporaryFastas fastas;
    ConvertStats total;
    int aligned = 0;
    int kept = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        const Pair& pair = pairs[k];
        const GenomeSpecies& target = genomes.species[pair.target];
        const GenomeSpecies& query = genomes.species[pair.query];
        std::string label = "[" + std::to_string(k + 1) + "/" + std::to_string(pairs.size()) + "] " +
                            target.organismId + " x " + query.organismId;
        struct stat info {};
        if (!options.redo && ::stat(pair.hitsPath.c_str(), &info) == 0) {
            std::cerr << label << ": kept " << pair.hitsPath << " (made before; --redo aligns again)\n";
            ++kept;
            continue;
        }
        std::string targetFile = fastas.fileFor(genomes, pair.target, folder, error);
        std::string queryFile = targetFile.empty() ? std::string() : fastas.fileFor(genomes, pair.query, folder, error);
        if (targetFile.empty() || queryFile.empty()) {
            std::cerr << "trelvik-align: " << error << '\n';
            return 6;
        }
        std::cerr << label << ": aligning " << queryFile << " to " << targetFile << " ..." << std::endl;
        auto start = std::chrono::steady_clock::now();

        const std::string logPath = pair.hitsPath + ".minimap2.log";
        std::vector<std::string> passed = options.minimap2Options;
        if (pair.target == pair.query) passed.insert(passed.begin(), kSelfOptions.begin(), kSelfOptions.end());
        std::vector<std::string> argv2 =
            minimap2Arguments(minimap2, options.preset, threads, passed, targetFile, queryFile);
        PartialFile out;
        PartialFile paf;
        if (!out.open(pair.hitsPath, error) ||
            (options.keepPaf && !paf.open(pair.hitsPath.substr(0, pair.hitsPath.size() - 5) + ".paf", error))) {
            std::cerr << "trelvik-align: " << error << '\n';
            return 6;
        }
        ChildProcess child;
        if (!child.start(argv2, logPath, error)) {
            std::cerr << "trelvik-align: " << error << '\n';
            std::remove(logPath.c_str());
            return 4;
        }
        ConverterOptions convert = base;
        convert.targetSpecies = target.number;
        convert.querySpecies = query.number;
        convert.sourceName = "minimap2 output (" + target.organismId + " x " + query.organismId + ")";
        PafConverter converter(genomes, convert);
        LineReader reader;
        bool converted = reader.open("/dev/fd/" + std::to_string(child.outputFd())) &&
                         convertLines(reader, converter, &out, options.keepPaf ? &paf : nullptr, error);
        reader.close();
        if (!converted) {
            bool readFailed = !reader.isOpen() && error.empty();
            child.terminate();
            std::string log = lastLines(logPath, 20);
            std::remove(logPath.c_str());
            std::cerr << "trelvik-align: " << label << ": "
                      << (readFailed ? std::string("cannot read minimap2's output") : error) << '\n';
            if (!log.empty()) std::cerr << "minimap2 said:\n" << log;
            return error.starts_with("cannot write") ? 6 : 5;
        }
        std::string problem;
        if (!child.wait(problem)) {
            std::cerr << "trelvik-align: " << label << ": minimap2 failed (" << problem << "); no hits file written\n"
                      << lastLines(logPath, 20);
            std::remove(logPath.c_str());
            return 4;
        }
        std::remove(logPath.c_str());
        if (!out.commit(error) || (options.keepPaf && !paf.commit(error))) {
            std::cerr << "trelvik-align: " << error << '\n';
            return 6;
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", secondsSince(start));
        const ConvertStats stats = converter.stats();
        std::cerr << label << ": " << stats.blocksWritten << " hits from " << stats.alignments
                  << " alignments written to " << pair.hitsPath << " (" << seconds << " s)\n";
        printStats(std::cerr, stats, convert.minLength, convert.minIdentity, convert.maxRatio, "    ");
        total += stats;
        ++aligned;
    }

    PartialFile list;
    std::string text;
    for (const Pair& pair : pairs) text += pair.hitsPath + '\n';
    if (!list.open(listPath, error) || !list.write(text) || !list.commit(error)) {
        std::cerr << "trelvik-align: " << (error.empty() ? "cannot write " + listPath : error) << '\n';
        return 6;
    }
    std::cerr << "trelvik-align: " << aligned << " pairs aligned, " << kept << " kept; hits list " << listPath
              << " names " << pairs.size() << " hits files\n";
    if (aligned > 0) {
        std::cerr << "  totals of the pairs aligned now:\n";
        printStats(std::cerr, total, base.minLength, base.minIdentity, base.maxRatio, "    ");
    }
    std::cerr << "Next: trelvik " << options.config << '\n';
    return 0;
}
