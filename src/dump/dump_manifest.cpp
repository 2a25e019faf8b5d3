/*
 * Writes a dump's manifest and later checks the dump's files against it. Both directions key files
 * by their name without the dump prefix, so the check looks names up under whatever prefix the
 * dump then has. The check loads the manifest into a map, builds the list of files a run will
 * read, takes this part's share of it and compares each file's size and checksum on several
 * threads. A file that the manifest lists but the run doesn't read is not looked at.
 */
#include "dump/dump_manifest.h"

#include <map>

#include "dump/dump_lines.h"
#include "io/buffered_file.h"
#include "io/checksum.h"
#include "io/line_reader.h"
#include "io/partial_files.h"
#include "io/report_line.h"
#include "io/stream_numbers.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

namespace {

struct Listed {
    uint64_t bytes = 0;
    uint64_t checksum = 0;
};

// The manifest's lines by file name; false after the message.
bool readManifest(const std::string& path, LineReader& in, std::map<std::string, Listed, std::less<>>& listed) {
    std::string_view line;
    // Returns false so that each failing test can report and leave in one statement.
    auto refuse = [&](long number) {
        reportLine("Cannot read the dump manifest ", path, " at line ", number);
        return false;
    };
    if (!in.next(line) || line != kManifestHeading) return refuse(1);
    while (in.next(line)) {
        const size_t first = line.find('\t');
        // With no first tab, second becomes npos as well, so the test below needs to look only at
        // second. For "species.txt\t120\t..." the tabs are at 11 and 15, and the size is the 3
        // characters from 12.
        const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
        Listed facts;
        int64_t bytes = -1;
        if (second == std::string_view::npos || first == 0 ||
            !parseStreamInteger(line.substr(first + 1, second - first - 1), bytes) || bytes < 0 ||
            !parseChecksum(line.substr(second + 1), facts.checksum))
            return refuse(in.lineNumber());
        facts.bytes = static_cast<uint64_t>(bytes);
        // emplace keeps the first entry when a name is listed twice.
        listed.emplace(std::string(line.substr(0, first)), facts);
    }
    // The loop also ends on a read error, which must not pass for a complete manifest; the line
    // that failed is the one after the last line read.
    if (in.failed()) return refuse(in.lineNumber() + 1);
    return true;
}

}  // namespace

bool writeDumpManifest(const DumpFiles& dump, const std::vector<DumpFileFacts>& files) {
    const std::string name = dump.manifest();
    BufferedFile out(0);
    if (out.create(partialName(name))) {
        out.put(kManifestHeading);
        out.put('\n');
        for (const DumpFileFacts& file : files) {
            // Every path must begin with dump.prefix, since its length is cut off without
            // comparing the text.
            out.put(std::string_view(file.path).substr(dump.prefix.size()));
            out.put('\t');
            out.number(static_cast<int64_t>(file.bytes));
            out.put('\t');
            out.put(checksumText(file.checksum));
            out.put('\n');
        }
        if (out.close()) return true;
    }
    reportLine("Cannot dump to ", name, ": ", out.failure());
    return false;
}

ManifestCheck checkDumpManifest(const DumpFiles& dump, size_t speciesCount, int32_t sectionCount, int32_t part,
                                int32_t parts, unsigned threads) {
    const std::string manifest = dump.manifest();
    LineReader in;
    if (!in.open(manifest)) return ManifestCheck::absent;
    std::map<std::string, Listed, std::less<>> listed;
    if (!readManifest(manifest, in, listed)) return ManifestCheck::refused;

    // The order decides which part checks which file, so all parts must build the same list. With
    // 2 species and 3 sections it has 2 + 2 * 2 * 3 = 14 files, and part 1 of 4 takes indices 1,
    // 5, 9 and 13.
    std::vector<std::string> read = {dump.species(), dump.sections()};
    for (size_t s = 0; s < speciesCount; ++s) {
        for (int32_t k = 0; k < sectionCount; ++k) {
            read.push_back(dump.toplevels(static_cast<int64_t>(s), k));
            read.push_back(dump.nodes(static_cast<int64_t>(s), k));
        }
    }
    // Points into read, which must not grow from here on.
    std::vector<const std::string*> mine;
    for (size_t i = 0; i < read.size(); ++i)
        if (static_cast<int32_t>(i % static_cast<size_t>(parts)) == part) mine.push_back(&read[i]);
    const bool matched = runOrderedTasks(
        mine.size(), taskThreads(mine.size(), threads), [](size_t) {},
        [&](size_t i) {
            const std::string& path = *mine[i];
            // The tasks share listed without a lock because they only look things up in it.
            const auto entry = listed.find(std::string_view(path).substr(dump.prefix.size()));
            if (entry == listed.end()) {
                reportLine("Dump file ", path, " is not listed in the manifest ", manifest);
                return false;
            }
            uint64_t bytes = 0;
            uint64_t checksum = 0;
            if (!checksumFile(path, bytes, checksum)) {
                reportLine("Dump file ", path, " listed in the manifest ", manifest, " cannot be read");
                return false;
            }
            if (bytes != entry->second.bytes) {
                reportLine("Dump file ", path, " does not match the manifest ", manifest, ": ", bytes, " bytes, ",
                           entry->second.bytes, " listed");
                return false;
            }
            if (checksum != entry->second.checksum) {
                reportLine("Dump file ", path, " does not match the manifest ", manifest, ": checksum ",
                           checksumText(checksum), ", ", checksumText(entry->second.checksum), " listed");
                return false;
            }
            return true;
        },
        [](size_t, bool ok) { return ok; });
    return matched ? ManifestCheck::matches : ManifestCheck::refused;
}

}  // namespace trelvik
