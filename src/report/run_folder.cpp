/*
 * Lists the regular files near a report as entries holding a relative path, a size and one line on
 * what reads them. folderFiles gathers paths from a bounded walk and from the extra files, sorts
 * them, then drops the report and repeats and caps each folder, and closes with one entry per
 * folder that went over the cap. readBy picks its line from the path alone and never opens the
 * file. The disk queries report through an error_code, so an unreadable entry does not throw.
 */
#include "report/run_folder.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace trelvik::report {

namespace fs = std::filesystem;

namespace {

// The size test must come first: the subtraction is unsigned and would wrap for a text shorter
// than the ending.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Tests run from the particular to the general: the folder, then known whole names and prefixes,
// then the table of endings. The first match returns, so a new special case belongs above the
// table.
std::string readBy(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    std::string plain = name;
    // A compressed file is described like its content: "edges.bedpe.gz" is matched as
    // "edges.bedpe".
    if (endsWith(plain, ".gz")) plain.resize(plain.size() - 3);
    // Only the last folder counts: "out/dump/x.tsv" gives "dump", a bare file name gives an empty
    // string.
    const std::string folder = fs::path(path).parent_path().filename().string();
    struct Kind {
        const char* end;
        const char* text;
    };
    static const Kind kinds[] = {
        {".ini", "the run's configuration: trelvik, trelvik-align and trelvik-view read it"},
        {".fa", "genome sequences (FASTA): trelvik-align, samtools faidx, bedtools getfasta"},
        {".fasta", "genome sequences (FASTA): trelvik-align, samtools faidx, bedtools getfasta"},
        {".fna", "genome sequences (FASTA): trelvik-align, samtools faidx, bedtools getfasta"},
        {".gb", "genome sequences (GenBank): trelvik-align, Biopython, Artemis"},
        {".gbk", "genome sequences (GenBank): trelvik-align, Biopython, Artemis"},
        {".hits", "hits of a species pair (trelvik-align): trelvik reads them through the hits list"},
        {".lst", "the hits list: the hits files trelvik reads"},
        {".stf", "a species' star file (binary adjacency list): trelvik-view"},
        {".hub", "the hub file (binary, every node of every species): trelvik-view"},
        {".bedpe", "edges as BEDPE: bedtools pairtobed and pairtopair, genome browsers"},
        {".bed", "BED ranges: bedtools intersect, genome browsers"},
        {".tsv", "a tab-separated table: spreadsheets, R, pandas, awk"},
        {".svg", "a picture: any web browser, rsvg-convert for PNG"},
        {".png", "a picture: any image viewer"},
        {".nwk", "a tree in Newick: tree viewers (FigTree, iTOL), ete3, ape"},
        {".html", "a page: any web browser"},
        {".log", "the run's messages: any text viewer"},
        {".genome", "a bedtools genome file: bedtools slop, flank, shuffle, genomecov"},
    };
    // Comes before the endings, so that a .tsv inside a dump is described as part of the dump and
    // not as a plain table. Any folder whose name ends in "dump" qualifies.
    if (folder == "dump" || folder.ends_with("dump")) {
        if (name == "manifest.txt") return "the dump's manifest (files, sizes, checksums): trelvik -u and trelvik-view check the dump by it";
        return "the graph as text (the dump): trelvik -u rebuilds from it, trelvik-view reads it";
    }
    // The whole-name tests have to precede the table, where ".tsv" and ".nwk" would match these
    // files first.
    if (plain == "pairs.tsv")
        return "each pair's identity and aligned shares (trelvik-view pairs): spreadsheets, R, pandas, awk";
    if (plain == "tree.nwk")
        return "the genomes' neighbour-joining tree on 1 - identity (trelvik-view tree): FigTree, iTOL, ete3, ape";
    if (plain.find(".pairs.shard-") != std::string::npos)
        return "a shard's pairs table: trelvik-align without --shard takes it into the pairs table";
    if (endsWith(plain, ".pairs.tsv"))
        return "trelvik-align's pairs table (how each hits file was made, each pair's identity): trelvik-align "
               "reruns by it; trelvik-view pairs, tree, summary and report read it";
    if (name.starts_with("hce_counts")) return "hits and edges counted per species pair: trelvik-view summary and plot heatmap";
    if (name.starts_with("trvk_log")) return "the trelvik run's log (progress lines and measurements): any text viewer";
    if (name.starts_with("trvk_err")) return "the trelvik run's warnings and errors: any text viewer";
    // Each ending starts with its only dot, so no two can match the same name and their order does
    // not matter: "a.bedpe" does not end in ".bed".
    for (const Kind& kind : kinds) {
        if (endsWith(plain, kind.end)) return kind.text;
    }
    return "a file of the run";
}

std::vector<FolderFile> folderFiles(const std::string& folder, const std::string& report,
                                    const std::vector<std::string>& extra) {
    // An empty folder stands for the current directory, since an empty path cannot be walked.
    const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code error;
    // The weak form also resolves a path whose last parts do not exist, so it works before the
    // report has been written.
    const fs::path reportPath = fs::weakly_canonical(report, error);
    std::vector<FolderFile> files;
    std::map<std::string, size_t> perFolder;
    std::map<std::string, int64_t> leftOut;
    std::set<std::string> listed;
    std::vector<fs::path> found;
    // A report written in a large folder (a home folder) lists what lies
    // near it, not the whole tree: hidden folders and deep ones are passed.
    size_t seen = 0;
    // The walk ends when it cannot be opened or advanced, keeping what was found so far. Folders
    // and hidden entries count towards kMostVisited too.
    for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator() && ++seen <= kMostVisited; it.increment(error)) {
        const bool hidden = it->path().filename().string()[0] == '.';
        // Entries directly in the base have depth 0, so with kDeepest at 3 "a/b/c/x.tsv" is found
        // but "a/b/c/d" is not entered. This has to be set before the increment, which is what
        // descends.
        if (it->is_directory(error) && (hidden || it.depth() >= kDeepest)) it.disable_recursion_pending();
        if (it->is_regular_file(error) && !hidden) found.push_back(it->path());
    }
    // Extra files skip the hidden and depth tests; one that the walk already found is dropped as a
    // repeat below.
    for (const std::string& file : extra) {
        if (!file.empty() && fs::is_regular_file(file, error)) found.emplace_back(file);
    }
    // The order of a directory walk is unspecified; sorting first makes the files kept under the
    // cap the same on each run.
    std::sort(found.begin(), found.end());
    for (const fs::path& path : found) {
        if (fs::weakly_canonical(path, error) == reportPath) continue;
        // A file outside the base gets a path with leading "..", and a failed conversion gives an
        // empty path, which is skipped.
        const std::string relative = fs::relative(path, base, error).generic_string();
        if (relative.empty()) continue;
        // Repeats go before the count below, so they do not use up a place in their folder.
        if (!listed.insert(relative).second) continue;
        const std::string parent = fs::path(relative).parent_path().generic_string();
        // With a cap of 60, a folder of 75 files yields 60 entries and a count of 15 left out.
        if (++perFolder[parent] > kListedPerFolder) {
            ++leftOut[parent];
            continue;
        }
        FolderFile file;
        file.path = relative;
        file.bytes = static_cast<int64_t>(fs::file_size(path, error));
        file.readBy = readBy(relative);
        files.push_back(file);
    }
    for (const auto& [parent, count] : leftOut) {
        FolderFile file;
        file.path = parent + "/";
        file.folder = true;
        file.more = count;
        file.readBy = "and " + std::to_string(count) + " more files in this folder, like those above";
        files.push_back(file);
    }
    // The folder entries were appended at the end, and fs::path compares part by part where
    // strings compare by character, so the first sort does not give this order.
    std::sort(files.begin(), files.end(), [](const FolderFile& l, const FolderFile& r) { return l.path < r.path; });
    return files;
}

}  // namespace trelvik::report
