/*
 * Lists the files a run may write, from its settings and process count, and refuses a list whose
 * names clash or would replace a file of other origin. planOutputs builds the list;
 * checkOutputPlan turns it into an error text, empty when the run may go on, first comparing
 * canonical names and then looking at what stands on disk. For that last step replaceableOutput
 * recognises an earlier run's file by its first bytes. Files are only read here, not created or
 * changed.
 */
#include "driver/output_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/lifecycle.h"
#include "dump/dump_files.h"
#include "dump/dump_lines.h"
#include "io/output_commit.h"
#include "io/output_locks.h"
#include "io/partial_files.h"
#include "output/star_file.h"
#include "stats/hce_counts.h"

namespace trelvik {

namespace {

namespace fs = std::filesystem;

// Ends each refusal of checkOutputPlan, which therefore has to run before the first output is
// opened.
constexpr std::string_view kNothingWritten = "; this run wrote nothing.";

// Tells planOutputs which kinds get a second entry under their partial name. A kind added later
// gets one unless it is listed here.
bool hasPartial(OutputKind kind) {
    switch (kind) {
    case OutputKind::lock:
    case OutputKind::log:
    case OutputKind::debugTrace:
    case OutputKind::partial:
        return false;
    default:
        return true;
    }
}

bool isDevice(const std::string& path) { return HceCounts::writesInPlace(path); }

std::string describe(const PlannedOutput& output) {
    return output.what.empty() ? output.key : output.key + " (" + output.what + ")";
}

// The first line of what stands under `path`, at most `room` bytes; false
// when it cannot be read.
bool readHead(const std::string& path, std::string& head, size_t room = 256) {
    // Without O_NONBLOCK the open would hang on a pipe that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    head.assign(room, '\0');
    const ssize_t got = ::read(fd, head.data(), room);
    ::close(fd);
    if (got < 0) return false;
    head.resize(static_cast<size_t>(got));
    return true;
}

// Without a line break find gives npos, and substr then returns the whole head.
std::string_view firstLine(std::string_view head) { return head.substr(0, head.find('\n')); }

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A tab, then for each species a tab and its number.
bool hceCountsLine(std::string_view line) {
    // The line "\t\t12\t-3" passes: the leading tab goes first, then tab and 12, then tab and -3.
    // A line of one tab passes as well, with no species in it.
    if (line.empty() || line[0] != '\t') return false;
    line.remove_prefix(1);
    while (!line.empty()) {
        if (line[0] != '\t') return false;
        line.remove_prefix(1);
        const size_t end = std::min(line.find('\t'), line.size());
        std::string_view number = line.substr(0, end);
        if (number.starts_with('-')) number.remove_prefix(1);
        if (!allDigits(number)) return false;
        line.remove_prefix(end);
    }
    return true;
}

bool startsAs(OutputKind kind, std::string_view head) {
    // Outputs that may be left empty: a node file of a section without
    // toplevels, an emptied lock, a log or trace of a run that printed nothing.
    const bool mayBeEmpty = kind == OutputKind::dumpNodes || kind == OutputKind::lock || kind == OutputKind::log ||
                            kind == OutputKind::debugTrace;
    if (head.empty()) return mayBeEmpty;
    const std::string_view line = firstLine(head);
    switch (kind) {
    case OutputKind::star:
        // The length 4 keeps the zero byte in the comparison; a view made from the literal alone
        // would end before it.
        return head.starts_with(std::string_view("STF\0", 4));
    case OutputKind::hub:
        return head.starts_with(std::string_view("HUB\0", 4)) || head.starts_with(std::string_view("HUD\0", 4));
    case OutputKind::dumpSpecies:
        return line == kSpeciesHeading;
    case OutputKind::dumpToplevels:
    case OutputKind::dumpNodes:
        return line == kToplevelHeading;
    case OutputKind::dumpSections:
        return allDigits(line);
    case OutputKind::dumpManifest:
        return line == kManifestHeading;
    case OutputKind::commitJournal:
        return line == kJournalHeading;
    case OutputKind::lock:
        return allDigits(line);
    case OutputKind::hceCounts:
        return hceCountsLine(line);
    case OutputKind::log:
        return head.starts_with("\nTrelvik v.");
    case OutputKind::debugTrace:
        return line.starts_with("read\t") || line.starts_with("out_") || line.starts_with("in_");
    case OutputKind::partial:
        return true;
    }
    // A kind without a case above ends here, so files already standing under its name are refused.
    return false;
}

// "out/", "out/.", "out/..": a folder rather than a file.
bool namesFolder(const std::string& path) {
    const fs::path file = fs::path(path).filename();
    return file.empty() || file == "." || file == "..";
}

}  // namespace

// Gives two spellings of one file the same text, so names can be compared as strings. Only the
// folder is resolved, links included; the file's own name stays as given, so a link in that place
// counts under its own name. In folder /work, "a/../x.hub" becomes "/work/x.hub" when a is a plain
// folder there. The file need not exist, and when the file system cannot resolve the folder, the
// name is tidied as text only.
std::string canonicalOutputName(const std::string& path) {
    std::error_code error;
    fs::path given(path);
    fs::path folder = given.parent_path();
    if (folder.empty()) folder = ".";
    fs::path absolute = fs::absolute(folder, error);
    if (error) absolute = folder;
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) resolved = absolute.lexically_normal();
    std::string text = resolved.string();
    while (text.size() > 1 && text.ends_with('/')) text.pop_back();
    const std::string file = given.filename().string();
    if (file.empty()) return text;
    return text == "/" ? "/" + file : text + "/" + file;
}

bool replaceableOutput(const std::string& path, OutputKind kind) {
    if (kind == OutputKind::partial) return true;
    struct stat info {};
    // Nothing stands there yet. lstat looks at the link itself, so a link that leads nowhere gets
    // past this line and is refused by the stat below.
    if (::lstat(path.c_str(), &info) != 0) return true;
    struct stat target {};
    // A link is judged by what it leads to; one that leads nowhere is not
    // the run's.
    if (::stat(path.c_str(), &target) != 0) return false;
    // Only a regular file has a beginning to judge; reading from a pipe or a terminal could take
    // input away from it.
    if (!S_ISREG(target.st_mode)) return true;
    std::string head;
    return readHead(path, head) && startsAs(kind, head);
}

std::vector<PlannedOutput> planOutputs(const Settings& settings, int32_t processCount, bool mpi) {
    std::vector<PlannedOutput> plan;
    const int32_t processes = std::max(processCount, 1);
    const bool build = settings.usedump == 0;
    // False only for a statonly run that builds its graph; a run from a dump has graph outputs
    // whatever statonly says.
    const bool graphOutputs = !(build && settings.statonly);
    const DumpFiles dump{settings.dump};
    if (build && !settings.statonly && !settings.dump.empty()) {
        plan.push_back({dump.species(), "dump", "", OutputKind::dumpSpecies});
        plan.push_back({dump.sections(), "dump", "", OutputKind::dumpSections});
        for (size_t s = 0; s < settings.species.size(); ++s) {
            // Each process has its own pair of files for each species: 3 species on 4 processes
            // give 24 entries.
            for (int32_t k = 0; k < processes; ++k) {
                plan.push_back({dump.toplevels(static_cast<int64_t>(s), k), "dump", "", OutputKind::dumpToplevels});
                plan.push_back({dump.nodes(static_cast<int64_t>(s), k), "dump", "", OutputKind::dumpNodes});
            }
        }
        plan.push_back({dump.manifest(), "dump", "as its manifest", OutputKind::dumpManifest});
        if (!settings.debugProbes.empty()) {
            for (int32_t rank = 0; rank < (mpi ? processes : 1); ++rank)
                plan.push_back({dump.debugTrace(rank, mpi), "dump", "as its debug trace", OutputKind::debugTrace});
        }
    }
    if (graphOutputs) {
        for (const SpeciesEntry& species : settings.species)
            plan.push_back({starFilePath(settings.starname, species.organismId), "starname",
                            "for species " + species.organismId, OutputKind::star});
        plan.push_back({settings.hubname, "hubname", "", OutputKind::hub});
        // Planned with the star and hub files, not with the dump, so a run that reads a dump has a
        // journal too.
        plan.push_back({dump.commitJournal(), "dump", "as its commit journal", OutputKind::commitJournal});
    }
    if (build && !settings.hcecount.empty())
        plan.push_back({settings.hcecount, "hcecount", "", OutputKind::hceCounts});
    // One lock per run: the dump's when a dump is named, and the counts file's only in its
    // absence.
    if (!settings.dump.empty())
        plan.push_back({dump.lock(), "dump", "as its lock", OutputKind::lock});
    else if (!settings.hcecount.empty())
        plan.push_back({settings.hcecount + ".lock", "hcecount", "as its lock", OutputKind::lock});
    const bool split = mpi && settings.splitlog;
    // Without splitting there is one log name for the whole group. With it, 12 processes and
    // logname "run" with ending ".log" give run00.log to run11.log, through the same splitLogName
    // that openLogs uses, so plan and run agree.
    const int32_t logs = split ? processes : 1;
    for (int32_t rank = 0; rank < logs; ++rank) {
        if (!settings.logname.empty())
            plan.push_back({split ? splitLogName(settings.logname, rank, processes, settings.logext)
                                  : settings.logname + settings.logext,
                            "logname", "", OutputKind::log});
        if (!settings.errname.empty())
            plan.push_back({split ? splitLogName(settings.errname, rank, processes, settings.errext)
                                  : settings.errname + settings.errext,
                            "errname", "", OutputKind::log});
    }
    // The count is taken before the loop appends, so partial entries do not get partial entries of
    // their own.
    const size_t named = plan.size();
    for (size_t i = 0; i < named; ++i) {
        // This reference is good only until push_back, which may move the elements. The new entry
        // is complete before that happens, and `output` must not be used after it.
        const PlannedOutput& output = plan[i];
        if (hasPartial(output.kind) && !(output.kind == OutputKind::hceCounts && isDevice(output.path)))
            plan.push_back({partialName(output.path), output.key,
                            output.what.empty() ? "as a partial file" : output.what + ", as a partial file",
                            OutputKind::partial});
    }
    return plan;
}

std::string checkOutputPlan(const std::vector<PlannedOutput>& plan, const Settings& settings) {
    const std::string& config = settings.configFile;
    const std::string ending(kNothingWritten);
    const bool hubWritten = std::any_of(plan.begin(), plan.end(), [](const PlannedOutput& o) {
        return o.kind == OutputKind::hub;
    });
    // Comes before the loop below, where an empty name would also be refused, but as a folder.
    if (hubWritten && settings.hubname.empty())
        return "No hub file named in " + config + ": hubname is empty, and this run writes the hub" + ending;

    std::vector<std::string> names;
    for (const PlannedOutput& output : plan) {
        if (namesFolder(output.path))
            return "Output named as a folder in " + config + ": " + describe(output) + " names " + output.path +
                   ", not a file" + ending;
        if (fs::path(output.path).filename() == kOutputsLockName)
            return "Outputs clash in " + config + ": " + describe(output) + " names " + output.path +
                   ", the lock of the outputs in its folder" + ending;
        // Stays in step with `plan`: names[i] is the canonical name of plan[i], which both loops
        // below rely on.
        names.push_back(canonicalOutputName(output.path));
    }
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < plan.size(); ++i) {
        // Devices are written as they are.
        if (isDevice(plan[i].path)) continue;
        // emplace leaves an existing entry alone, so `at` leads to the output that claimed the
        // name first. Partial names are in the plan too, so an output named like another's partial
        // file is caught here.
        const auto [at, added] = byName.emplace(names[i], i);
        if (added) continue;
        const PlannedOutput& first = plan[at->second];
        const PlannedOutput& second = plan[i];
        if (first.path == second.path)
            return "Outputs clash in " + config + ": " + describe(first) + " and " + describe(second) +
                   " both name " + first.path + ending;
        return "Outputs clash in " + config + ": " + describe(first) + " names " + first.path + " and " +
               describe(second) + " names " + second.path + ", one file" + ending;
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        // Climbs from the file's folder to the root, where has_relative_path turns false. If the
        // hub is /w/out/run and a star file /w/out/run/a, the first step meets the hub's name,
        // which cannot be both file and folder. Devices are not in byName and so are not found
        // here.
        for (fs::path folder = fs::path(names[i]).parent_path(); folder.has_relative_path();
             folder = folder.parent_path()) {
            const auto found = byName.find(folder.string());
            if (found == byName.end()) continue;
            const PlannedOutput& file = plan[found->second];
            return "Outputs clash in " + config + ": " + describe(file) + " names " + file.path + ", where " +
                   describe(plan[i]) + " needs a folder for " + plan[i].path + ending;
        }
    }
    // The disk is looked at last, once the names are known to fit together. The first output that
    // may not be replaced ends the check, so the message names one file even when several are in
    // the way.
    for (const PlannedOutput& output : plan) {
        if (output.kind == OutputKind::hceCounts && isDevice(output.path)) continue;
        if (replaceableOutput(output.path, output.kind)) continue;
        return "File " + output.path + " is not an output of an earlier run (" + output.key + " names it" +
               (output.what.empty() ? "" : " " + output.what) + " in " + config + ")" + ending;
    }
    return {};
}

// Leaves out partial files, the lock itself and outputs written in place, such as a device that
// several runs may share.
bool lockedOutput(const PlannedOutput& output) {
    return output.kind != OutputKind::partial && output.kind != OutputKind::lock && !isDevice(output.path);
}

}  // namespace trelvik
