/*
 * Checks the guard that stands between a run's settings and its files. planOutputs lists the files
 * a run would write, and checkOutputPlan turns that list into a refusal message, or an empty text
 * when the run may go on. The checks work in real temporary folders, because the answer depends on
 * links, folders and files already on disk. Canonical names let different spellings of a file be
 * recognised as one, and OutputLocks uses the same names to keep two running processes off a
 * shared output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "driver/output_plan.h"
#include "io/output_locks.h"
#include "support/test_support.h"

namespace trelvik {
namespace {

namespace fs = std::filesystem;

// The bundled example's outputs, with two species.
Settings exampleSettings() {
    Settings settings;
    // The dump setting is a prefix with its closing slash; file names are joined to it, as in
    // out/dump/species.txt.
    settings.dump = "out/dump/";
    settings.hubname = "out/example.hub";
    // The star gives way to the species ID, so hsa gets out/stars/hsa.stf. A template without a
    // star has the ID put in front: _star.bin gives hsa_star.bin, and an empty template gives the
    // bare ID.
    settings.starname = "out/stars/*.stf";
    settings.hcecount = "out/hce_counts.txt";
    // Log names carry no ending here; logext and errext add it, which gives out/trvk_log.txt and
    // out/trvk_err.log in a run with one process.
    settings.logname = "out/trvk_log";
    settings.errname = "out/trvk_err";
    settings.species = {{1, "hsa", "Homo", "HSA", "hsa.fa"}, {2, "G27", "Other", "G27", "g27.fa"}};
    return settings;
}

// Runs in a folder of its own, so that relative names land there.
class InFolder {
public:
    // The old folder is saved in the initializer, before the body changes it. The working folder
    // belongs to the whole process, so nothing else may rely on it while this object lives.
    explicit InFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    // Declare the object after its TempDir: it is then destroyed first, and the process has left
    // the folder before that is removed.
    ~InFolder() { fs::current_path(saved_); }
    // A copy would switch the folder back at the end of its own life, while the first object was
    // still in use.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path saved_;
};

// The text comes as a view with an explicit length, so the zero bytes in the file headers are
// kept. A plain literal would end at the first of them.
std::string binary(std::string_view text) { return std::string(text); }

// Each case changes one example setup or puts files in its way, and compares the whole message.
// Two settings with the same spelling are said to "both name" a file, while different spellings of
// one file are both quoted. Where several clashes exist only one is reported: with hubname and
// hcecount both "out" and the dump below it, the message speaks of the shared name and not of the
// folder the dump needs. Existing files are judged by their content, so a hub file standing where
// a star file goes is refused, though both are outputs of this program.
TEST(OutputPlan, RefusesConfigurationsThatWouldHurtBeforeAnythingIsWritten) {
    struct Case {
        const char* label;
        // Applied to a fresh copy of the example settings, so no case sees the changes of another.
        std::function<void(Settings&)> change;
        // Files standing before the run: name, bytes.
        std::vector<std::pair<std::string, std::string>> files;
        const char* message;  // empty: accepted
    } cases[] = {
        {"the example", [](Settings&) {}, {}, ""},
        {"hub and counts one file", [](Settings& s) { s.hcecount = s.hubname; }, {},
         "Outputs clash in config.ini: hubname and hcecount both name out/example.hub; this run wrote nothing."},
        {"one file spelled otherwise", [](Settings& s) { s.hcecount = "./out//example.hub"; }, {},
         "Outputs clash in config.ini: hubname names out/example.hub and hcecount names ./out//example.hub, one "
         "file; this run wrote nothing."},
        {"through a linked folder", [](Settings& s) { s.hcecount = "linked/example.hub"; }, {{"@linked", "out"}},
         "Outputs clash in config.ini: hubname names out/example.hub and hcecount names linked/example.hub, one "
         "file; this run wrote nothing."},
        {"hub named like a dump file", [](Settings& s) { s.hubname = "out/dump/species.txt"; }, {},
         "Outputs clash in config.ini: dump and hubname both name out/dump/species.txt; this run wrote nothing."},
        {"hub named like a star file", [](Settings& s) { s.hubname = "out/stars/hsa.stf"; }, {},
         "Outputs clash in config.ini: starname (for species hsa) and hubname both name out/stars/hsa.stf; this "
         "run wrote nothing."},
        {"hub on the dump's lock", [](Settings& s) { s.hubname = "out/dump/.lock"; }, {},
         "Outputs clash in config.ini: hubname and dump (as its lock) both name out/dump/.lock; this run wrote "
         "nothing."},
        {"counts on the journal", [](Settings& s) { s.hcecount = "out/dump/commit.txt"; }, {},
         "Outputs clash in config.ini: dump (as its commit journal) and hcecount both name out/dump/commit.txt; "
         "this run wrote nothing."},
        {"hub on a partial file", [](Settings& s) { s.hubname = "out/stars/hsa.stf.partial"; }, {},
         "Outputs clash in config.ini: hubname and starname (for species hsa, as a partial file) both name "
         "out/stars/hsa.stf.partial; this run wrote nothing."},
        {"hub where the dump needs a folder", [](Settings& s) { s.hubname = "out/dump"; }, {},
         "Outputs clash in config.ini: hubname names out/dump, where dump needs a folder for "
         "out/dump/species.txt; this run wrote nothing."},
        {"paths cut at a blank", [](Settings& s) { s.hubname = s.hcecount = "out"; s.dump = "out/dump/"; }, {},
         "Outputs clash in config.ini: hubname and hcecount both name out; this run wrote nothing."},
        {"hub where the dump needs a folder, higher up", [](Settings& s) { s.hubname = "out"; }, {},
         "Outputs clash in config.ini: hubname names out, where dump needs a folder for out/dump/species.txt; "
         "this run wrote nothing."},
        {"an empty hub name", [](Settings& s) { s.hubname.clear(); }, {},
         "No hub file named in config.ini: hubname is empty, and this run writes the hub; this run wrote "
         "nothing."},
        {"an empty hub name, statistics only", [](Settings& s) { s.hubname.clear(), s.statonly = true; }, {}, ""},
        {"a hub named as a folder", [](Settings& s) { s.hubname = "out/"; }, {},
         "Output named as a folder in config.ini: hubname names out/, not a file; this run wrote nothing."},
        {"log and error log one file", [](Settings& s) { s.errname = s.logname, s.errext = s.logext; }, {},
         "Outputs clash in config.ini: logname and errname both name out/trvk_log.txt; this run wrote nothing."},
        {"the user's notes under the empty star template", [](Settings& s) { s.starname.clear(); },
         {{"G27", "my notes\n"}},
         "File G27 is not an output of an earlier run (starname names it for species G27 in config.ini); this run "
         "wrote nothing."},
        {"the user's file under a star template", [](Settings& s) { s.starname = "_star.bin"; },
         {{"hsa_star.bin", "kept\n"}},
         "File hsa_star.bin is not an output of an earlier run (starname names it for species hsa in "
         "config.ini); this run wrote nothing."},
        {"earlier star and hub files", [](Settings&) {},
         {{"out/stars/hsa.stf", binary(std::string_view("STF\0\0\0\0\0", 8))},
          {"out/example.hub", binary(std::string_view("HUD\0\2\0\0\0", 8))}},
         ""},
        {"a hub file where a star file goes", [](Settings&) {},
         {{"out/stars/hsa.stf", binary(std::string_view("HUD\0\2\0\0\0", 8))}},
         "File out/stars/hsa.stf is not an output of an earlier run (starname names it for species hsa in "
         "config.ini); this run wrote nothing."},
        {"earlier dump files, logs, counts and lock", [](Settings&) {},
         {{"out/dump/species.txt", "#\tCode\tID\tOrganism\tnToplevels\n0\t1\thsa\tHomo\t1\n"},
          {"out/dump/sections.txt", "1\n"},
          {"out/dump/0.0.txt", ""},
          {"out/dump/t1.0.txt", "#\tCode\tID\tLength\tnNodes\tnEdges\n"},
          {"out/dump/manifest.txt", "#\tFile\tBytes\tXXH3-64\n"},
          {"out/dump/.lock", "4242\n"},
          {"out/hce_counts.txt", "\t\t1\t2\n"},
          {"out/trvk_log.txt", "\nTrelvik v.1.0 run: config.ini\n"},
          {"out/trvk_err.log", ""}},
         ""},
        {"a species file in place of the section count", [](Settings&) {},
         {{"out/dump/sections.txt", "#\tCode\tID\tOrganism\tnToplevels\n"}},
         "File out/dump/sections.txt is not an output of an earlier run (dump names it in config.ini); this run "
         "wrote nothing."},
        {"a user's file under the counts", [](Settings&) {}, {{"out/hce_counts.txt", "a\tb\n"}},
         "File out/hce_counts.txt is not an output of an earlier run (hcecount names it in config.ini); this run "
         "wrote nothing."},
        {"a user's file under a log", [](Settings&) {}, {{"out/trvk_err.log", "mine\n"}},
         "File out/trvk_err.log is not an output of an earlier run (errname names it in config.ini); this run "
         "wrote nothing."},
        {"a link leading nowhere", [](Settings&) {}, {{"@out/example.hub", "gone"}},
         "File out/example.hub is not an output of an earlier run (hubname names it in config.ini); this run "
         "wrote nothing."},
        {"the counts to a device", [](Settings& s) { s.hcecount = "/dev/null"; s.logname = "/dev/null"; s.logext = ""; },
         {}, ""},
        {"hub on the lock of a folder's outputs", [](Settings& s) { s.hubname = "out/.outputs.lock"; }, {},
         "Outputs clash in config.ini: hubname names out/.outputs.lock, the lock of the outputs in its folder; "
         "this run wrote nothing."},
        {"a folder under the hub's name, left to the writer", [](Settings&) {}, {{"out/example.hub/", ""}}, ""},
    };
    for (const Case& c : cases) {
        // Every case gets an empty folder of its own; files left by an earlier case would change
        // the verdict.
        testing::TempDir dir;
        const InFolder here(dir.path());
        fs::create_directories("out");
        for (const auto& [name, bytes] : c.files) {
            // A leading @ asks for a symbolic link with the bytes as its target, and a closing
            // slash asks for an empty folder. Any other name is an ordinary file.
            if (name.starts_with('@')) {
                // A relative target counts from the link's own folder. So "linked" leads to out,
                // while out/example.hub leads to out/gone, which does not exist.
                fs::create_directory_symlink(bytes, name.substr(1));
            } else if (name.ends_with('/')) {
                fs::create_directories(name);
            } else {
                // A bare name such as G27 has an empty parent path, which cannot be created as a
                // folder, so the current folder stands in.
                fs::create_directories(fs::path(name).parent_path().empty() ? "." : fs::path(name).parent_path());
                dir.write(name, bytes);
            }
        }
        Settings settings = exampleSettings();
        c.change(settings);
        // The plan is made after the files are in place, since the check looks at what is on disk.
        // The arguments 1 and false stand for one process and logs that are not split by process.
        const std::string message = checkOutputPlan(planOutputs(settings, 1, false), settings);
        EXPECT_EQ(message, c.message) << c.label;
    }
}

// The order of the list is part of the expectation, not just its content.
TEST(OutputPlan, NamesEveryFileOfTheRun) {
    Settings settings = exampleSettings();
    // One probe is enough to bring debug files into the plan, one for each of the two processes.
    settings.debugProbes.resize(1);
    std::vector<std::string> names;
    // Partial files are in the plan so that clashes with them are found. They are left out here to
    // keep the list to final names.
    for (const PlannedOutput& output : planOutputs(settings, 2, true))
        if (output.kind != OutputKind::partial) names.push_back(output.path);
    // Two species and two processes give 2 x 2 pairs of dump files, one with a leading t and one
    // without, so 8 in all. With the other dump files, stars, hub, journal, counts, lock and split
    // logs the list has 23 names.
    const std::vector<std::string> wanted = {
        "out/dump/species.txt", "out/dump/sections.txt", "out/dump/t0.0.txt", "out/dump/0.0.txt",
        "out/dump/t0.1.txt", "out/dump/0.1.txt", "out/dump/t1.0.txt", "out/dump/1.0.txt",
        "out/dump/t1.1.txt", "out/dump/1.1.txt", "out/dump/manifest.txt", "out/dump/debug0.txt",
        "out/dump/debug1.txt", "out/stars/hsa.stf", "out/stars/G27.stf", "out/example.hub",
        "out/dump/commit.txt", "out/hce_counts.txt", "out/dump/.lock", "out/trvk_log0.txt",
        "out/trvk_err0.log", "out/trvk_log1.txt", "out/trvk_err1.log"};
    EXPECT_EQ(names, wanted);
    // A run from the dump writes star and hub files only; a statistics run
    // its counts.
    settings.usedump = 2;
    names.clear();
    for (const PlannedOutput& output : planOutputs(settings, 1, false))
        if (output.kind != OutputKind::partial) names.push_back(output.path);
    // The journal and the lock stay in the dump's folder even though this run writes no dump. The
    // debug files are gone although the probe is still set.
    EXPECT_EQ(names, (std::vector<std::string>{"out/stars/hsa.stf", "out/stars/G27.stf", "out/example.hub",
                                               "out/dump/commit.txt", "out/dump/.lock", "out/trvk_log.txt",
                                               "out/trvk_err.log"}));
    // Reading from the dump is switched off again, so that the next list shows the effect of
    // statonly alone.
    settings.usedump = 0;
    settings.statonly = true;
    names.clear();
    for (const PlannedOutput& output : planOutputs(settings, 1, false))
        if (output.kind != OutputKind::partial) names.push_back(output.path);
    // With no star or hub file to put in place, the journal drops out too, but the lock remains.
    EXPECT_EQ(names, (std::vector<std::string>{"out/hce_counts.txt", "out/dump/.lock", "out/trvk_log.txt",
                                               "out/trvk_err.log"}));
}

// The file x is never created: a name must have its canonical form before the first run writes the
// file.
TEST(CanonicalOutputName, GivesOneTextForEveryNameOfAFile) {
    testing::TempDir dir;
    const InFolder here(dir.path());
    fs::create_directories("out/sub");
    // A second way into the same folder, which can be matched only by following the link and not
    // by tidying the text.
    fs::create_directory_symlink("out", "linked");
    const std::string base = canonicalOutputName("out/x");
    for (const char* name : {"out//x", "./out/x", "out/sub/../x", "linked/x", "out/./x"})
        EXPECT_EQ(canonicalOutputName(name), base) << name;
    // Folders that do not exist cannot be looked up on disk, so here the a/.. part has to cancel
    // out in the text.
    EXPECT_EQ(canonicalOutputName("missing/a/../x"), canonicalOutputName("missing/x"));
    EXPECT_NE(canonicalOutputName("out/y"), base);
    // The temporary folder may itself be reached through a link, so the expected text starts from
    // its resolved path.
    EXPECT_EQ(base, fs::canonical(dir.path()).string() + "/out/x");
}

TEST(OutputLocks, ARunSharingAnyOutputIsRefusedAndOthersGoSideBySide) {
    testing::TempDir dir;
    // Both names are fixed before the folder out exists, and the child process inherits these same
    // strings.
    const std::string hub = canonicalOutputName(dir / "out/example.hub");
    const std::string other = canonicalOutputName(dir / "out/other.hub");
    OutputLocks first;
    first.choose({{hub, "out/example.hub", false}, {canonicalOutputName(dir / "a/x"), "a/x", false}});
    ASSERT_EQ(first.take(), OutputLocks::Outcome::taken);
    // The folder made only after the lock was taken, as a first run makes it.
    fs::create_directories(dir / "out");
    // Record locks are the process's own: another process must try them.
    const pid_t child = fork();
    // A failed fork returns -1, and there would be no child to wait for.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through bits of its exit status, because a failed expectation recorded
        // in its copy of memory would never reach the parent.
        OutputLocks second;
        int status = 0;
        // The file other.hub lies in the same folder as the hub the parent holds, yet it must be
        // free: sharing a folder is no conflict, sharing an output is.
        second.choose({{canonicalOutputName(dir / "b/y"), "b/y", false}, {other, "out/other.hub", false}});
        if (second.take() != OutputLocks::Outcome::taken) status |= 1;
        // Now one of the two outputs is taken by the parent. The refusal has to name that one, in
        // the spelling the settings use, and give the parent as the holder.
        second.choose({{other, "out/other.hub", false}, {hub, "out/example.hub", false}});
        if (second.take() != OutputLocks::Outcome::held ||
            second.holder() != getppid() || second.shown() != "out/example.hub" ||
            !second.lockFile().ends_with("/.outputs.lock"))
            status |= 2;
        // Leaving by _exit skips destructors and exit handlers, so the child does not clean up the
        // temporary folder the parent still uses.
        _exit(status);
    }
    int status = -1;
    // The parent waits here with its locks still held and stays alive, so getppid in the child
    // keeps giving the holder's number.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A status of 1 means the separate outputs were refused, 2 that the shared one was not refused
    // as expected, and 3 both.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace trelvik
