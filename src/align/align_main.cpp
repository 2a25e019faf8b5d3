// trelvik-align: from the configuration to the hits files, through minimap2,
// LAST or lastz.
//
// Exit status: 0 done (or --help); 1 command line refused; 2 configuration
// or sequence file failed; 3 the aligner not found; 4 the aligner failed or
// its output cannot be read; 5 its output cannot be converted; 6 a hits file,
// the hits list, the pairs table or a temporary file cannot be written, or a
// file under one of their names is no earlier output of trelvik-align.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "align/align_options.h"
#include "align/aligners.h"
#include "align/genome_catalog.h"
#include "align/made_before.h"
#include "align/minimap2_runner.h"
#include "align/output_files.h"
#include "align/paf_converter.h"
#include "align/pair_jobs.h"
#include "align/temporary_files.h"
#include "io/checksum.h"
#include "io/file_tail.h"
#include "io/line_reader.h"
#include "pairs/pair_table.h"
#include "parallel/ordered_tasks.h"
#include "trelvik/version.h"

using namespace trelvik;
using namespace trelvik::align;

namespace {

namespace fs = std::filesystem;

// The last lines of a file, for a failed aligner's message.
std::string lastLogLines(const std::string& path, size_t count) {
    std::string text;
    // The bar sets the program's own words apart from the messages of trelvik-align. A log without
    // lines gives an empty text, which the caller can test before announcing what the program
    // said.
    for (const std::string& l : lastLines(path, count)) text += "  | " + l + '\n';
    return text;
}

// Measured on the steady clock, so that a change of the system time neither distorts a pair's
// reported seconds nor upsets the one-second spacing of table writes.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Up to this many pairs, the pairs table is written again as each pair
// finishes; beyond, at most once a second, since each write costs a row per pair.
constexpr size_t kPairsSavedEach = 200;

// Standard error shared by pairs aligned at once: each message is written
// whole, so that a pair's lines stay together.
class Messages {
public:
    // Takes the lock itself, so a thread that already holds mutex() must not call it: std::mutex
    // cannot be locked twice by one thread.
    void say(const std::string& text) {
        std::lock_guard lock(mutex_);
        std::cerr << text << std::flush;
    }
    // For a caller that has to do more than print under the same lock, as alignPair does when it
    // adds its figures to the tally.
    std::mutex& mutex() { return mutex_; }

private:
    std::mutex mutex_;
};

// One pair through the whole run: main fills in the paths and the record and decides `align`, the
// ready step names the files, alignPair completes the record, and `aligned` is set once the hits
// file is in place. `align` is the plan and `aligned` the outcome; the table is built from the
// outcome.
struct Pair {
    // Both are indices into the species of the catalog, with target <= query. Equal values mean a
    // species aligned with itself, which gets extra aligner options and is not tested for
    // divergence.
    size_t target;
    size_t query;
    std::string hitsPath;
    std::string label;       // "[k/n] A x B"
    std::string targetFile;  // the files the aligner reads, once the pair starts
    std::string queryFile;
    pairs::PairRecord record;              // as it is made now; its figures once aligned
    pairs::PairRecord sensitive;           // the record of hits made for a divergent pair, when chosen per pair
    std::optional<pairs::PairRecord> made;  // the record of the hits file there
    std::string why;                       // why it is aligned again
    bool align = false;
    bool aligned = false;
};

// What every pair is aligned with.
struct PairSetup {
    // The three references point at locals of main, which must stay alive and unchanged until the
    // last job has ended, since jobs on several threads read them without a lock.
    const AlignOptions& options;
    const Genomes& genomes;
    const ConverterOptions& base;
    AlignerPrograms programs;
    int threads;  // each aligner's
};

// Totals of the pairs aligned, added up as they end.
struct Tally {
    // Changed under the lock of Messages while pairs run; main reads it without one after
    // runPairJobs has returned.
    ConvertStats total;
    int aligned = 0;
};

// Runs `aligner` on a pair whose files are ready and converts its output
// into `out` (and `paf`), not yet committed; 0, or the exit status of its failure.
int runAligner(const PairSetup& setup, Pair& pair, Aligner aligner, const std::string& preset, JobControl& control,
               Messages& messages, PartialFile& out, PartialFile& paf, ConvertStats& stats) {
    // The status tells the kind of failure: 4 for an aligner that failed or was stopped, 5 for
    // output that cannot be converted, 6 for a file that cannot be made or written. Whatever
    // happens, the two output files stay uncommitted here, so that alignPair can still discard a
    // first attempt.
    const AlignOptions& options = setup.options;
    const GenomeSpecies& target = setup.genomes.species[pair.target];
    const GenomeSpecies& query = setup.genomes.species[pair.query];
    const std::string& label = pair.label;
    std::string error;
    const std::string stopped = label + ": stopped, as a pair before it failed; no hits file written\n";

    const std::string program = alignerProgram(aligner);
    const std::string logPath = pair.hitsPath + "." + alignerName(aligner) + ".log";
    // Chosen per pair, the options after -- are minimap2's.
    const bool passedOn =
        aligner == options.aligner || (options.aligner == Aligner::automatic && aligner == Aligner::minimap2);
    std::vector<std::string> passed = passedOn ? options.alignerOptions : std::vector<std::string>();
    if (pair.target == pair.query) {
        const std::vector<std::string> self = selfOptions(aligner);
        // Put in front of the user's options, the same order in which main builds the recorded
        // options. The two places must change together, or the record would no longer describe the
        // command that was run.
        passed.insert(passed.begin(), self.begin(), self.end());
    }
    // Declared ahead of the child processes, so it is destroyed after them and outlives both
    // programs that use the index.
    IndexFolder index;
    std::string indexPrefix;
    if (aligner == Aligner::last) {
        // For out/a_b.hits the folder is out and the name a_b.trelvik-align.lastdb; for a bare
        // a_b.hits the folder is the current one. Hits paths differ between pairs, so the names
        // differ too among pairs that share the folder.
        indexPrefix = index.make(fs::path(pair.hitsPath).parent_path().empty()
                                     ? std::string(".")
                                     : fs::path(pair.hitsPath).parent_path().string(),
                                 fs::path(pair.hitsPath).stem().string() + ".trelvik-align.lastdb", error);
        if (indexPrefix.empty()) {
            messages.say("trelvik-align: " + error + '\n');
            return 6;
        }
    }
    const AlignerCommands commands = alignerCommands(aligner, setup.programs, preset, setup.threads, passed,
                                                     pair.targetFile, pair.queryFile, indexPrefix);
    // The five letters cut off are ".hits", which main puts at the end of each name: out/a_b.hits
    // gives out/a_b.paf. For a divergent pair both objects arrive here a second time, opened
    // before but not committed.
    if (!out.open(pair.hitsPath, error) ||
        (options.keepPaf && !paf.open(pair.hitsPath.substr(0, pair.hitsPath.size() - 5) + ".paf", error))) {
        messages.say("trelvik-align: " + error + '\n');
        return 6;
    }
    ChildProcess indexer;
    ChildProcess child;
    // Registered before either child is started, so that a stop arriving at any later moment
    // reaches whichever is running. The callback holds references to these locals and must be
    // withdrawn before they go.
    control.onStop([&indexer, &child] {
        indexer.stop();
        child.stop();
    });
    // Before the children go, nothing may signal them any more.
    struct Forget {
        JobControl& control;
        // Locals are destroyed in reverse order of declaration, so this runs ahead of the
        // destructors of `child` and `indexer`, on the early returns as well.
        ~Forget() { control.forget(); }
    } forget{control};
    // An empty command means that the aligner reads the genome files directly and needs no index
    // step.
    if (!commands.index.empty()) {
        const std::string indexProgram = fs::path(commands.index[0]).filename().string();
        std::string problem;
        if (!indexer.start(commands.index, logPath, error)) {
            messages.say("trelvik-align: " + error + '\n');
            std::remove(logPath.c_str());
            return 4;
        }
        const bool indexed = indexer.wait(problem);
        // Asked before the result of the wait is judged: an indexer ended by a stop may look like
        // one that failed by itself, and the user would be shown the wrong cause.
        if (control.stopped()) {
            std::remove(logPath.c_str());
            messages.say(stopped);
            return 4;
        }
        if (!indexed) {
            messages.say("trelvik-align: " + label + ": " + indexProgram + " failed (" + problem +
                         "); no hits file written\n" + lastLogLines(logPath, 20));
            std::remove(logPath.c_str());
            return 4;
        }
    }
    if (!child.start(commands.align, logPath, error)) {
        messages.say("trelvik-align: " + error + '\n');
        std::remove(logPath.c_str());
        return 4;
    }

    // A copy, because the base options are shared by the pairs running at once, while the species
    // numbers and the source name belong to this pair.
    ConverterOptions convert = setup.base;
    convert.targetSpecies = target.number;
    convert.querySpecies = query.number;
    convert.sourceName = program + " output (" + target.organismId + " x " + query.organismId + ")";
    PafConverter converter(setup.genomes, convert);
    LineReader reader;
    MafToPaf maf;
    // The output is converted while the aligner runs, and the child is waited for only after
    // convertLines is done with it. The MAF converter is passed along just for aligners whose
    // command says they write MAF; a null pointer leaves the lines to be taken as PAF.
    bool converted = reader.open("/dev/fd/" + std::to_string(child.outputFd())) &&
                     convertLines(reader, converter, &out, options.keepPaf ? &paf : nullptr, error,
                                  commands.maf ? &maf : nullptr);
    reader.close();
    if (!converted) {
        bool readFailed = !reader.isOpen() && error.empty();
        // Conversion may have ended early with the aligner still at work, so it is ended before
        // its log is read and removed.
        child.terminate();
        std::string log = lastLogLines(logPath, 20);
        std::remove(logPath.c_str());
        if (control.stopped()) {
            messages.say(stopped);
            return 4;
        }
        std::string text = "trelvik-align: " + label + ": " +
                           (readFailed ? "cannot read " + program + "'s output" : error) + '\n';
        if (!log.empty()) text += program + " said:\n" + log;
        messages.say(text);
        // The status hangs on the wording: an error text that begins with "cannot write" is a
        // failure of our own files, anything else one of the aligner's output. Rewording such a
        // message where it is made changes the exit status.
        return error.starts_with("cannot write") ? 6 : 5;
    }
    std::string problem;
    // Output that converted without complaint is not enough, since an aligner that dies midway can
    // leave a run of whole lines behind. Its own end decides whether the hits count as complete.
    const bool finished = child.wait(problem);
    if (control.stopped()) {
        std::remove(logPath.c_str());
        messages.say(stopped);
        return 4;
    }
    if (!finished) {
        messages.say("trelvik-align: " + label + ": " + program + " failed (" + problem + "); no hits file written\n" +
                     lastLogLines(logPath, 20));
        std::remove(logPath.c_str());
        return 4;
    }
    std::remove(logPath.c_str());
    // Handed over on success alone; after a failure the caller's figures stay as they were.
    stats = converter.stats();
    return 0;
}

// Aligns one pair whose files are ready; 0, or the exit status of its failure.
int alignPair(const PairSetup& setup, Pair& pair, JobControl& control, Messages& messages, Tally& tally) {
    const AlignOptions& options = setup.options;
    const std::string& label = pair.label;
    auto start = std::chrono::steady_clock::now();
    std::string error;
    const bool automatic = options.aligner == Aligner::automatic;
    Aligner used = automatic ? Aligner::minimap2 : options.aligner;
    PartialFile out;
    PartialFile paf;
    ConvertStats stats;
    // Nothing is committed yet, so on failure an earlier hits file of this pair stays in place
    // along with its record.
    if (int status = runAligner(setup, pair, used, options.preset, control, messages, out, paf, stats); status != 0)
        return status;
    // A species with itself aligns only its repeats, however alike.
    const std::string divergent = automatic && pair.target != pair.query
                                      ? divergentPair(stats, pair.record.letters1, pair.record.letters2)
                                      : std::string();
    // The second run replaces the output and the figures of the first. Its options go into the
    // record, so that the next run compares this pair with its `sensitive` record and does not
    // take it for stale. The other settings of the two records are the same.
    if (!divergent.empty()) {
        messages.say(label + ": " + divergent + "; aligning again with -x " + kDivergentPreset + '\n');
        if (int status = runAligner(setup, pair, used, kDivergentPreset, control, messages, out, paf, stats);
            status != 0)
            return status;
        pair.record.alignerOptions = pair.sensitive.alignerOptions;
    }
    // The first moment at which an earlier hits file is replaced: both possible aligner runs are
    // over by now and have succeeded.
    if (!out.commit(error) || (options.keepPaf && !paf.commit(error))) {
        messages.say("trelvik-align: " + error + '\n');
        return 6;
    }
    pairs::PairRecord& record = pair.record;
    // The stamp is taken from the committed file itself. A later run compares it with the file it
    // finds, and so notices hits that were changed after this.
    if (!checksumFile(pair.hitsPath, record.hitsStamp.size, record.hitsStamp.checksum)) {
        messages.say("trelvik-align: cannot read back " + pair.hitsPath + '\n');
        return 6;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", secondsSince(start));
    // Just the results are filled in here. The names, genome stamps and settings were set by main
    // before the jobs started, and describe what this run was asked to do.
    record.alignments = stats.alignments;
    record.hits = stats.blocksWritten;
    record.aligned1 = stats.alignedTarget;
    record.aligned2 = stats.alignedQuery;
    record.covered1 = stats.coveredTarget;
    record.covered2 = stats.coveredQuery;
    record.identical = stats.identical;
    record.columns = stats.columns;
    record.primaryIdentical = stats.primaryIdentical;
    record.primaryColumns = stats.primaryColumns;
    std::ostringstream text;
    text << label << ": " << stats.blocksWritten << " hits from " << stats.alignments << " alignments written to "
         << pair.hitsPath << " (" << seconds << " s)\n";
    printStats(text, stats, setup.base.minLength, setup.base.minIdentity, setup.base.maxRatio, "    ");
    // The text was put together before the lock is taken, to hold it briefly. The lock covers the
    // tally as well, which is why say() is not used here: it would try to take the same mutex
    // again.
    std::lock_guard lock(messages.mutex());
    std::cerr << text.str() << std::flush;
    tally.total += stats;
    ++tally.aligned;
    return 0;
}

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
    const std::string program = alignerProgram(options.aligner);
    // The aligners take every word that is no option's value as a genome.
    for (const std::string& word : options.alignerOptions) {
        // With an error code given, a path that cannot be examined counts as absent instead of
        // throwing. The value 15 in "-- -k 15" passes, unless a file named 15 exists in the
        // current folder.
        std::error_code missing;
        if (!word.starts_with('-') && fs::exists(word, missing)) {
            std::cerr << "trelvik-align: '" << word << "' after -- names an existing file, which " << program
                      << " would align as a genome; the configuration goes before --, and only " << program
                      << "'s options after it\n";
            return 1;
        }
    }
    AlignerPrograms programs;
    const bool automatic = options.aligner == Aligner::automatic;
    // Choosing per pair changes the preset and not the program, so minimap2 is all that the
    // automatic choice needs.
    if (automatic || options.aligner == Aligner::minimap2) {
        programs.minimap2 = findProgram(options.minimap2);
        if (programs.minimap2.empty()) {
            std::cerr << "trelvik-align: minimap2 was not found"
                      << (options.minimap2 == "minimap2" ? std::string(" on PATH") : " at " + options.minimap2)
                      << ".\nInstall it with 'apt-get install minimap2' (Debian package minimap2; 'make deps' does"
                         " it), or name the program with --minimap2 PATH.\n";
            return 3;
        }
    }
    // Stores the path it finds and reports a missing program itself. The two calls for LAST are
    // joined by &&, so the search for lastdb is skipped, and no second message printed, when
    // lastal is missing.
    auto need = [&](const char* name, Aligner aligner, std::string& path) {
        path = findProgram(name);
        if (!path.empty()) return true;
        std::cerr << "trelvik-align: " << name << " was not found on PATH.\nInstall it with 'apt-get install "
                  << alignerPackage(aligner) << "' (Debian package " << alignerPackage(aligner)
                  << "; 'make deps' does it).\n";
        return false;
    };
    if (options.aligner == Aligner::last &&
        !(need("lastal", Aligner::last, programs.lastal) && need("lastdb", Aligner::last, programs.lastdb)))
        return 3;
    if (options.aligner == Aligner::lastz && !need("lastz", Aligner::lastz, programs.lastz)) return 3;

    Genomes genomes;
    CatalogSettings catalog;
    if (!loadGenomeCatalog(options.config, genomes, catalog, std::cerr)) {
        std::cerr << "trelvik-align: the configuration or a sequence file could not be read\n";
        return 2;
    }
    const std::string& listPath = catalog.hitsList;
    fs::path folderPath = fs::path(listPath).parent_path();
    // The dot serves where a real folder is needed, to create or list it. The paths of the hits
    // files are built from folderPath instead, so a list named hits.lst gives a_b.hits and not
    // ./a_b.hits.
    std::string folder = folderPath.empty() ? std::string(".") : folderPath.string();
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        std::cerr << "trelvik-align: cannot create the folder " << folder << " of the hits list: " << made.message()
                  << '\n';
        return 6;
    }

    ConverterOptions base;
    base.limits = options.limits;
    // An option of 0 means not given; then the configuration decides, but with no less than 3: a
    // minlen of 1 becomes 3, and one of 20 stays 20. A length given on the command line is taken
    // as it is.
    base.minLength = options.minLength > 0 ? options.minLength : std::max(catalog.minlen, 3);
    base.minIdentity = options.minIdentity;
    base.maxRatio = catalog.maxratio;

    std::vector<Pair> pairs;
    // Each unordered pair comes up once: three species give three pairs, or six with the species
    // against themselves. The order fixes the number k that labels a pair and assigns it to a
    // shard, so shards of one run must see the same species and options.
    for (size_t i = 0; i < genomes.species.size(); ++i) {
        for (size_t j = i; j < genomes.species.size(); ++j) {
            if (i == j && !options.self) continue;
            std::string name = fileWord(genomes.species[i].organismId) + "_" +
                               fileWord(genomes.species[j].organismId) + ".hits";
            // The values follow the order of the fields in Pair; a field added in the middle of
            // the struct shifts the ones after it.
            pairs.push_back(Pair{i, j, folderPath.empty() ? name : (folderPath / name).string(), {}, {}, {}, {}, {}, {},
                                 {}, false, false});
            // IDs can meet through the joining underscore too: a_b with c and a with b_c both give
            // a_b_c.hits. Two jobs would then write one file, and the table could not tell whose
            // hits it holds.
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
    const bool sharded = options.shardCount > 0;
    const std::string tablePath = pairs::pairTablePath(listPath);
    // Shards running at once write tables of their own, which the run that
    // writes the hits list takes in.
    const std::string shardTablePrefix = tablePath.substr(0, tablePath.size() - 4) + ".shard-";
    // Shard 2 of 4 writes to the prefix followed by 2-of-4.tsv. With the count in the name, a run
    // split differently does not overwrite it.
    const std::string shardTablePath =
        sharded ? shardTablePrefix + std::to_string(options.shardIndex) + "-of-" +
                      std::to_string(options.shardCount) + ".tsv"
                : std::string();
    std::vector<std::string> tablePaths{tablePath};
    for (const auto& entry : fs::directory_iterator(folder, made)) {
        // Spelled the way tablePath is, without a leading "./", because the prefix is compared as
        // text.
        const std::string name = (folderPath.empty() ? entry.path().filename() : entry.path()).string();
        if (name.starts_with(shardTablePrefix) && name.ends_with(".tsv") && name.size() > shardTablePrefix.size() + 4)
            tablePaths.push_back(name);
    }
    // Directory order is unspecified. The main table stays first and the shards' tables follow by
    // name, so that messages come in the same order in each run.
    std::sort(tablePaths.begin() + 1, tablePaths.end());
    std::vector<pairs::PairRecord> records;
    std::vector<std::string> shardTables;  // read, to be removed once taken in
    std::vector<std::string> refused;      // files under output names that are no earlier outputs
    for (const std::string& path : tablePaths) {
        std::vector<pairs::PairRecord> read;
        switch (pairs::readPairTable(path, read, error)) {
            case pairs::TableRead::absent: break;
            case pairs::TableRead::outdated:
                std::cerr << "trelvik-align: " << path << " was written by another version; its records are not"
                          << " used\n";
                break;
            case pairs::TableRead::foreign:
                // Refused are the main table and the shard's own, which a run may write. A foreign
                // file under another shard's name is passed over: it is not read, and not removed
                // later either.
                if (path == tablePath || path == shardTablePath) refused.push_back(path + " is no pairs table");
                break;
            case pairs::TableRead::damaged:
                std::cerr << "trelvik-align: " << error << "; remove the table to align every pair again\n";
                return 6;
            case pairs::TableRead::read:
                // A shard's own earlier table is among these, so that a shard started again keeps
                // the pairs it had finished.
                if (path != tablePath) shardTables.push_back(path);
                records.insert(records.end(), read.begin(), read.end());
                break;
        }
    }

    // What the pairs are made from now.
    std::vector<pairs::FileStamp> genomeStamps(genomes.species.size());
    std::vector<int64_t> letters(genomes.species.size());
    for (size_t i = 0; i < genomes.species.size(); ++i) {
        const GenomeSpecies& s = genomes.species[i];
        // Done once per species and not per pair, since it reads the whole file: ten species make
        // 45 pairs of different species, but only ten files to read here.
        if (!checksumFile(s.sequenceFile, genomeStamps[i].size, genomeStamps[i].checksum)) {
            std::cerr << "trelvik-align: cannot read " << s.sequenceFile << '\n';
            return 2;
        }
        for (const GenomeToplevel& t : s.toplevels) letters[i] += t.length;
    }
    const Aligner first = automatic ? Aligner::minimap2 : options.aligner;
    const std::string version =
        programVersion(first == Aligner::minimap2 ? programs.minimap2
                                                  : (first == Aligner::last ? programs.lastal : programs.lastz),
                       first == Aligner::lastz);

    // Holds pointers into `records`, which must not grow or shrink from here on. Several records
    // may share a hits file name, for instance one from the main table and one from a shard's.
    std::unordered_multimap<std::string, const pairs::PairRecord*> recordsByFile;
    for (const pairs::PairRecord& r : records) recordsByFile.emplace(r.hitsFile, &r);
    char identityText[32];
    std::snprintf(identityText, sizeof identityText, "%g", base.minIdentity);

    size_t inShard = 0;
    size_t toAlign = 0;
    std::vector<bool> mine(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
        Pair& pair = pairs[k];
        // Appended piece by piece: GCC 12 warns wrongly of overlapping copies
        // in "[" + std::to_string(...).
        pair.label = std::string(1, '[');
        pair.label.append(std::to_string(k + 1)).append("/").append(std::to_string(pairs.size())).append("] ");
        pair.label.append(genomes.species[pair.target].organismId).append(" x ");
        pair.label.append(genomes.species[pair.query].organismId);
        // Pairs are dealt out in turn: shard 2 of 3 takes k = 1, 4, 7, shown as pairs 2, 5 and 8.
        // Shard numbers start at 1, hence the subtraction.
        mine[k] = !sharded || k % static_cast<size_t>(options.shardCount) ==
                                  static_cast<size_t>(options.shardIndex - 1);
        inShard += mine[k] ? 1 : 0;

        pairs::PairRecord& now = pair.record;
        now.hitsFile = fs::path(pair.hitsPath).filename().string();
        now.organism1 = genomes.species[pair.target].organismId;
        now.organism2 = genomes.species[pair.query].organismId;
        now.genomeFile1 = genomes.species[pair.target].sequenceFile;
        now.genome1 = genomeStamps[pair.target];
        now.genomeFile2 = genomes.species[pair.query].sequenceFile;
        now.genome2 = genomeStamps[pair.query];
        now.letters1 = letters[pair.target];
        now.letters2 = letters[pair.query];
        now.aligner = alignerName(first);
        now.alignerVersion = version;
        std::vector<std::string> passed = pair.target == pair.query ? selfOptions(first) : std::vector<std::string>();
        passed.insert(passed.end(), options.alignerOptions.begin(), options.alignerOptions.end());
        now.alignerOptions = recordedOptions(first, options.preset, passed);
        now.maxBlock = base.limits.maxLength;
        now.maxIndel = base.limits.maxIndel;
        now.minLength = base.minLength;
        now.minIdentity = identityText;
        if (automatic && pair.target != pair.query) {
            // Copied once the other settings are in place, so that the two differ in the aligner
            // options alone. A setting assigned to `now` further down would be missing from this
            // record.
            pair.sensitive = now;
            pair.sensitive.alignerOptions = recordedOptions(Aligner::minimap2, kDivergentPreset, options.alignerOptions);
        }

        // The record of the file there: one of its name and pair whose stamp
        // is the file's (the size first, so that most files are not read).
        struct stat info {};
        const bool present = ::stat(pair.hitsPath.c_str(), &info) == 0;
        bool named = false;
        pairs::FileStamp stamp;
        bool stamped = false;
        for (auto [it, end] = recordsByFile.equal_range(now.hitsFile); present && it != end; ++it) {
            const pairs::PairRecord& r = *it->second;
            // The file name alone does not identify a pair, as an earlier configuration may have
            // given the same name to other organisms.
            if (r.organism1 != now.organism1 || r.organism2 != now.organism2) continue;
            named = true;
            if (r.hitsStamp.size != static_cast<uint64_t>(info.st_size)) continue;
            // The file is read at most once, however many records have its size. If it cannot be
            // read, the search ends and the pair counts as having no matching record.
            if (!stamped && !checksumFile(pair.hitsPath, stamp.size, stamp.checksum)) break;
            stamped = true;
            if (r.hitsStamp == stamp) {
                pair.made = r;
                break;
            }
        }
        // The pairs of other shards end here: they keep align = false, and their files are not
        // examined for replacement.
        if (!mine[k]) continue;
        if (options.redo || !present) {
            pair.align = true;
        } else if (pair.made) {
            // Chosen per pair, hits made with the preset for divergent pairs are as good.
            const bool divergent = automatic && pair.target != pair.query &&
                                   pair.made->alignerOptions == pair.sensitive.alignerOptions;
            // Hits made with the divergent preset are compared with the record that has this
            // preset; against `now` they would look stale in each run and be aligned again for
            // nothing. An empty answer means that the file is still good.
            pair.why = whyStale(*pair.made, divergent ? pair.sensitive : now);
            pair.align = !pair.why.empty();
        } else {
            // `align` stays false: a file whose making cannot be accounted for is kept, and the
            // reason is shown when the pair is skipped. --redo replaces it.
            pair.why = named ? "changed since its record in " + tablePath + " was written"
                             : "no record in " + tablePath + " of how it was made";
        }
        toAlign += pair.align ? 1 : 0;
        // Files replaced: only earlier outputs.
        if (pair.align && present && !pair.made && !readsAsHitsFile(pair.hitsPath))
            refused.push_back(pair.hitsPath + " is no hits file (nor empty)");
        // The records carry no stamp for PAF files, so the content is examined even where the hits
        // file has a matching record.
        const std::string pafPath = pair.hitsPath.substr(0, pair.hitsPath.size() - 5) + ".paf";
        if (pair.align && options.keepPaf && fs::exists(pafPath, made) && !readsAsPaf(pafPath))
            refused.push_back(pafPath + " is no PAF file (nor empty)");
    }
    if (!sharded && fs::exists(listPath, made) && !readsAsHitsList(listPath))
        refused.push_back(listPath + " is no hits list (a line names something else than a .hits file)");
    // Collected over all pairs before anything is aligned, so that one run names every file in the
    // way and leaves all of them untouched.
    if (!refused.empty()) {
        for (const std::string& r : refused)
            std::cerr << "trelvik-align: " << r << "; it is left as it is, and nothing is aligned\n";
        std::cerr << "trelvik-align: replaces only its own earlier outputs; move those files away or name"
                     " another hits list in "
                  << options.config << '\n';
        return 6;
    }

    // As trelvik's threads: the cores this process may run on, which a
    // batch system's binding limits. The threads are shared among the pairs
    // that run at once, since minimap2 maps one query sequence on one thread.
    const unsigned cores = availableCores();
    const unsigned wantedJobs = options.jobs > 0 ? static_cast<unsigned>(options.jobs) : cores;
    // No more jobs than pairs to align, and at least one even if nothing is to be done. With 16
    // threads and 3 pairs on 16 cores, 3 jobs get 16 / 3 = 5 threads each; with 4 threads for 8
    // jobs the division gives 0, which is raised to 1.
    const unsigned jobs = static_cast<unsigned>(std::clamp<size_t>(toAlign, 1, wantedJobs));
    const unsigned threads = options.threads > 0 ? static_cast<unsigned>(options.threads) : cores;
    const PairSetup setup{options, genomes, base, programs, static_cast<int>(std::max(1u, threads / jobs))};

    std::cerr << "trelvik-align: " << genomes.species.size() << " species, " << pairs.size() << " pairs";
    if (sharded)
        std::cerr << ", " << inShard << " of them in shard " << options.shardIndex << '/' << options.shardCount;
    std::cerr << "; " << jobs << (jobs == 1 ? " pair" : " pairs") << " at a time, each by ";
    switch (options.aligner) {
        case Aligner::automatic:
        case Aligner::minimap2: std::cerr << "minimap2 -c -x " << options.preset << " -t " << setup.threads; break;
        case Aligner::last: std::cerr << "lastdb -P " << setup.threads << ", lastal -P " << setup.threads; break;
        case Aligner::lastz: std::cerr << "lastz"; break;
    }
    for (const std::string& o : options.alignerOptions) std::cerr << ' ' << o;
    if (automatic) std::cerr << " (-x " << kDivergentPreset << " for pairs it finds divergent)";
    std::cerr << "; hits of at most " << base.limits.maxLength << " letters, indels over "
              << base.limits.maxIndel << " cut them, sides under " << base.minLength << " and identity under "
              << 100.0 * base.minIdentity << " % dropped\n";

    TemporaryFastas fastas;
    if (options.aligner == Aligner::lastz) fastas.copyEvery();
    Messages messages;
    Tally tally;
    int kept = 0;
    // Files are readied on this thread, in pair order, so a pair's lines
    // start as they would one pair after another.
    auto ready = [&](size_t k) {
        // Because this runs on one thread, `kept` and the shared `error` need no lock. The answer
        // 0 lets the pair start, kSkipPair passes over it without failure, and 6 is the exit
        // status when its files cannot be made.
        Pair& pair = pairs[k];
        if (!mine[k]) return kSkipPair;
        if (!pair.align) {
            messages.say(pair.label + ": kept " + pair.hitsPath + " (" +
                         (pair.made ? std::string("made before from the same genome files and options")
                                    : pair.why + ", by another tool?") +
                         "; --redo aligns again)\n");
            ++kept;
            return kSkipPair;
        }
        if (!pair.why.empty()) messages.say(pair.label + ": " + pair.why + "; aligning again\n");
        pair.targetFile = fastas.fileFor(genomes, pair.target, folder, error);
        // Not asked for once the target's file has failed, so that the message tells of the first
        // failure.
        pair.queryFile = pair.targetFile.empty() ? std::string() : fastas.fileFor(genomes, pair.query, folder, error);
        if (pair.targetFile.empty() || pair.queryFile.empty()) {
            messages.say("trelvik-align: " + error + '\n');
            return 6;
        }
        messages.say(pair.label + ": aligning " + pair.queryFile + " to " + pair.targetFile + " ...\n");
        return 0;
    };
    // The table is written again as pairs finish and at the end, also after a failure: the pairs that finished keep
    // their records, so that a rerun, after an interrupt too, aligns only the
    // rest. A shard's table holds its own pairs. None is made to hold no row.
    const std::string& writtenTable = sharded ? shardTablePath : tablePath;
    std::mutex tableMutex;  // guards every pair's `aligned` and the table
    auto lastSaved = std::chrono::steady_clock::now();
    std::string tableError;
    auto saveTable = [&](bool last) {
        // With 50 pairs each finished one is saved at once; with 300, a pair finishing 0.4 s after
        // the last write is left to a later one. Nothing is lost by that, as the rows are built
        // anew each time and the last write is not held back.
        if (!last && pairs.size() > kPairsSavedEach && secondsSince(lastSaved) < 1.0) return;
        if (last) tableError.clear();  // the last write is what is left
        std::vector<pairs::PairRecord> rows;
        // A new record takes precedence over the one found at the start. A pair that was to be
        // aligned again but did not finish keeps its old record, which still describes the file
        // left in place; a pair with neither gets no row.
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (sharded && !mine[k]) continue;
            if (pairs[k].aligned)
                rows.push_back(pairs[k].record);
            else if (pairs[k].made)
                rows.push_back(*pairs[k].made);
        }
        std::error_code absent;
        // If shard tables were read, the table is written even without rows, because those tables
        // are removed afterwards on the strength of it.
        if (rows.empty() && !fs::exists(writtenTable, absent) && shardTables.empty()) return;
        std::string failure;
        if (!pairs::writePairTable(writtenTable, rows, failure) && tableError.empty()) tableError = failure;
        lastSaved = std::chrono::steady_clock::now();
    };
    int status = runPairJobs(pairs.size(), jobs, ready, [&](size_t k, JobControl& control) {
        // The long work runs outside the lock. A pair is marked as aligned only after its hits are
        // committed and stamped, so the table does not name hits that are not there yet.
        const int done = alignPair(setup, pairs[k], control, messages, tally);
        if (done == 0) {
            std::lock_guard lock(tableMutex);
            pairs[k].aligned = true;
            saveTable(false);
        }
        return done;
    });
    // Needs no lock, as the jobs are over, and comes before any return on `status`, so that pairs
    // finished ahead of a failure are recorded.
    saveTable(true);
    // Returning here leaves the shards' tables in place: their records may not have reached the
    // main table. A failed pair's status goes before that of the table.
    if (!tableError.empty()) {
        std::cerr << "trelvik-align: " << tableError << '\n';
        return status != 0 ? status : 6;
    }
    // Their records are in the main table by now, so they can go even if a pair has failed.
    if (!sharded)
        for (const std::string& path : shardTables) std::remove(path.c_str());
    if (status != 0) return status;

    // A shard leaves the hits list to the run that finds every hits file made.
    if (!sharded) {
        // Reached when no pair has failed, so the list names hits files that are all present, kept
        // ones included, in pair order. It goes through a PartialFile, like the hits.
        PartialFile list;
        std::string text;
        for (const Pair& pair : pairs) text += pair.hitsPath + '\n';
        if (!list.open(listPath, error) || !list.write(text) || !list.commit(error)) {
            std::cerr << "trelvik-align: " << (error.empty() ? "cannot write " + listPath : error) << '\n';
            return 6;
        }
    }
    std::cerr << "trelvik-align: ";
    if (sharded) std::cerr << "shard " << options.shardIndex << '/' << options.shardCount << ": ";
    std::cerr << tally.aligned << " pairs aligned, " << kept << " kept; ";
    if (sharded)
        std::cerr << "no hits list written; pairs table " << shardTablePath << '\n';
    else
        std::cerr << "hits list " << listPath << " names " << pairs.size() << " hits files; pairs table "
                  << tablePath << '\n';
    // Kept pairs add nothing to these totals, so a run that kept them all prints none.
    if (tally.aligned > 0) {
        std::cerr << "  totals of the pairs aligned now:\n";
        printStats(std::cerr, tally.total, base.minLength, base.minIdentity, base.maxRatio, "    ");
    }
    if (sharded)
        std::cerr << "Next, once every shard is done: the same trelvik-align command without --shard"
                     " writes the hits list\n";
    else
        std::cerr << "Next: trelvik " << options.config << '\n';
    return 0;
}
