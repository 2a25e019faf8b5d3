/*
 * Carries a comparison from parsed options to finished results by running the programs installed
 * beside it as a series of steps. run() settles the paths, obtains a configuration, takes the
 * folder's lock and hands each planned step to perform(), which skips a step whose input checksum
 * matches its stamp and whose outputs exist. Otherwise runCommands() starts the commands and
 * gathers their logs, and success is stamped. Statuses travel back as return values, and anything
 * but kDone ends the run. The lock must be held before the stamps are opened or the configuration
 * is written.
 */
#include "compare/compare_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "compare/compare_config.h"
#include "compare/compare_steps.h"
#include "compare/genome_names.h"
#include "compare/program_runner.h"
#include "compare/step_stamps.h"
#include "io/file_tail.h"
#include "io/line_reader.h"
#include "io/run_lock.h"
#include "pairs/pair_table.h"
#include "settings/configuration.h"

namespace trelvik::compare {

namespace {

namespace fs = std::filesystem;

// The steady clock only moves forward, so a change of the system time during a long step cannot
// distort the duration.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

// Makes the command line in a log fit for pasting into a shell. A single quote cannot stand inside
// single quotes, so each one closes the quotes, adds an escaped quote and opens them again: it's
// becomes 'it'\''s'. An empty word must be quoted too, or it would vanish from the line.
std::string shellWord(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t'\"\\$`*?;&|<>()") == std::string::npos) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Writes beside the target and renames, so a reader finds either the old text or the whole new
// one, never half of it. The stream is closed before it is tested because a full disk may show
// only when the buffer is flushed. On failure the partial file is removed and the old target
// stays.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    const std::string partial = path + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out || std::rename(partial.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

// State of one run, used for a single call of run(). The members are filled in order: paths,
// programs, configuration, lock, stamps, settings and IDs; the private methods rely on what was
// filled before them. In particular perform() needs stamps_, and inputsOf() needs settings_ and
// programs_.
class Comparison {
public:
    explicit Comparison(const CompareOptions& options) : options_(options) {}

    // Works in two modes. With genome files it composes config.ini in memory first, so that a
    // genome that cannot be used is reported before any folder is made; with --config it takes the
    // file as it is. Both then read the configuration back from disk, so the steps are planned
    // from the same settings in either mode.
    int run() {
        const auto start = std::chrono::steady_clock::now();
        shown_ = options_.output;
        while (shown_.size() > 1 && shown_.back() == '/') shown_.pop_back();
        // The normal form can end in a slash of its own, as "/a/b/.." becomes "/a/", so the slash
        // is stripped from both spellings. The configuration text needs a folder without one; the
        // root "/" keeps its single character.
        out_ = fs::absolute(shown_).lexically_normal().string();
        while (out_.size() > 1 && out_.back() == '/') out_.pop_back();
        if (int status = findPrograms(); status != kDone) return status;

        generated_ = options_.config.empty();
        std::string configText;
        if (generated_) {
            if (const std::string why = unusablePath(out_); !why.empty())
                return refuse(kRefused, "the output folder " + shown_ + " cannot stand in a configuration: " + why);
            // In this mode the programs run inside the output folder, so they are given the short
            // name while this process opens the absolute path. With --config runFolder_ stays
            // empty and they run in the current folder, which keeps that file's relative paths
            // valid.
            ownConfig_ = out_ + "/config.ini";
            configArg_ = "config.ini";
            runFolder_ = out_;
            if (int status = readOldConfig(); status != kDone) return status;
            if (int status = genomeConfig(configText); status != kDone) return status;
        } else {
            ownConfig_ = configArg_ = options_.config;
        }
        std::error_code made;
        // Making logs also makes the output folder, which has to exist before the lock file can be
        // put in it.
        fs::create_directories(out_ + "/logs", made);
        if (made) return refuse(kBadOutput, "cannot create the folder " + shown_ + "/logs: " + made.message());
        // One run at a time in a folder: two would align the same pairs into the same files.
        const std::string lockPath = out_ + "/.trelvik-compare.lock";
        switch (lock_.take(lockPath)) {
            case RunLock::Outcome::taken:
                break;
            case RunLock::Outcome::held:
                return refuse(kBadOutput, "another trelvik-compare (process " + std::to_string(lock_.holder()) +
                                              ") is working in " + shown_ + "/; this run wrote nothing");
            case RunLock::Outcome::failed:
                return refuse(kBadOutput, "the lock file " + lockPath + " cannot be used: " + lock_.error());
        }
        stamps_.emplace(out_ + '/' + kStampFile);
        std::string configNews;  // what became of DIR/config.ini; empty: unchanged
        // An absent old configuration compares unequal to every text, so a first run writes the
        // file; an identical text leaves it untouched.
        if (generated_ && oldConfig_ != configText) {
            const auto writing = std::chrono::steady_clock::now();
            std::string error;
            if (!writeWhole(ownConfig_, configText, error)) return refuse(kBadOutput, error);
            configNews = std::string(oldConfig_ ? "written again, " : "written, ") + seconds(secondsSince(writing));
        }
        settings_.configFile = ownConfig_;
        if (!readConfiguration(settings_, GivenOnCommandLine{}))
            return refuse(kBadInput, "the configuration " + ownConfig_ + " cannot be used (the message above)");
        if (settings_.dump.empty() || settings_.hubname.empty())
            return refuse(kBadInput, "the configuration " + ownConfig_ +
                                         " names no dump or no hubname; the results are read through them");
        for (const SpeciesEntry& s : settings_.species) ids_.push_back(s.organismId);

        const StepPlace place{generated_, out_, configArg_};
        std::vector<Step> steps = planSteps(options_, ids_, settings_, place);
        // Writing the configuration counts as a step of its own: seven planned steps show as [1/8]
        // to [8/8] with genome files and as [1/7] to [7/7] with --config.
        const int total = static_cast<int>(steps.size()) + (generated_ ? 1 : 0);
        int number = 0;
        if (generated_) {
            const std::string line = "[1/" + std::to_string(total) + "] configuration " + shown_ + "/config.ini (" +
                                     std::to_string(ids_.size()) + " genomes): ";
            if (configNews.empty()) {
                // Held back for now: if no step has work to do, these lines are never shown and
                // the single "nothing to do" line stands for them.
                later_.push_back(line + "unchanged");
            } else {
                sayWork();
                std::cout << line << configNews << '\n';
            }
            number = 1;
        }
        for (const Step& step : steps) {
            if (int status = perform(step, ++number, total); status != kDone) return status;
        }
        if (!worked_) {
            std::cout << "trelvik-compare: nothing to do: every result in " << shown_ << "/ is up to date ("
                      << ids_.size() << " genomes, " << pairCount() << " pairs)\n";
            return kDone;
        }
        std::cout << "Done in " << seconds(secondsSince(start)) << "; the results are in " << shown_ << "/";
        if (fs::exists(out_ + "/report.html"))
            std::cout << ": open " << shown_ << "/report.html in a web browser\n";
        else
            std::cout << " (summary.txt, blocks.tsv, heatmap.svg, synteny.svg, ...)\n";
        return kDone;
    }

private:
    int refuse(int status, const std::string& message) {
        // Progress goes to standard output and may still sit in its buffer; flushing first keeps
        // the message after the lines that led to it.
        std::cout.flush();
        std::cerr << "trelvik-compare: " << message << '\n';
        return status;
    }

    size_t pairCount() const { return pairsOf(ids_.size()); }

    // Looks for all three programs before anything is written, so an incomplete installation is
    // reported at once and not after a long alignment. The full paths kept here are used both to
    // start the programs and to checksum them.
    int findPrograms() {
        const std::string folder = ownFolder();
        if (folder.empty()) return refuse(kNoProgram, "cannot tell its own folder from /proc/self/exe");
        for (const char* name : {"trelvik-align", "trelvik", "trelvik-view"}) {
            const std::string path = folder + '/' + name;
            if (::access(path.c_str(), X_OK) != 0)
                return refuse(kNoProgram, "no program " + std::string(name) + " beside it in " + folder +
                                              " (Trelvik's programs are installed together)");
            programs_[name] = path;
        }
        return kDone;
    }

    // The genome files into the text of DIR/config.ini.
    int genomeConfig(std::string& text) {
        std::vector<std::string> paths;
        std::vector<std::pair<dev_t, ino_t>> files;
        // Files are compared by device and inode, so a second path or a link to the same file is
        // caught as well. files[k] belongs to options_.genomes[k], since each accepted genome adds
        // one entry; the message relies on that to show the other spelling.
        for (const std::string& given : options_.genomes) {
            struct stat info {};
            if (::stat(given.c_str(), &info) != 0)
                return refuse(kBadInput, "genome file " + given + " cannot be read: " + std::strerror(errno));
            if (!S_ISREG(info.st_mode)) return refuse(kBadInput, "genome file " + given + " is not a file");
            for (size_t k = 0; k < files.size(); ++k) {
                if (files[k] == std::make_pair(info.st_dev, info.st_ino))
                    return refuse(
                        kBadInput,
                        "genome file " + given + " is given twice" +
                            (options_.genomes[k] == given ? std::string() : " (also as " + options_.genomes[k] + ")") +
                            "; give each genome once");
            }
            files.emplace_back(info.st_dev, info.st_ino);
            const std::string path = fs::absolute(given).lexically_normal().string();
            if (const std::string why = unusablePath(path); !why.empty())
                return refuse(kBadInput, "genome file " + given + " cannot stand in a configuration: " + why);
            paths.push_back(path);
        }
        // Genomes of the last run keep their place, ID and number, so that
        // their hits files stay good; new ones follow with new numbers.
        const std::vector<ConfigSpecies> earlier = oldConfig_ ? configSpecies(*oldConfig_) : std::vector<ConfigSpecies>{};
        std::vector<ConfigSpecies> species;
        std::vector<std::string> fresh;
        int64_t lastNumber = 0;
        // Takes the highest number over all earlier species, also those not given this time, so
        // that a new genome does not get the number of one dropped in this run. With earlier
        // numbers 1, 2 and 3 and the third left out, a new file becomes 4.
        for (const ConfigSpecies& s : earlier) lastNumber = std::max(lastNumber, s.number);
        // The earlier order decides, not the order of the arguments: giving the same files in
        // another order yields the same configuration. A genome is recognised by its absolute
        // path, so a moved file counts as new.
        for (const ConfigSpecies& s : earlier)
            if (std::find(paths.begin(), paths.end(), s.file) != paths.end()) species.push_back(s);
        for (const std::string& path : paths) {
            const bool kept = std::any_of(species.begin(), species.end(), [&](const ConfigSpecies& s) { return s.file == path; });
            if (!kept) fresh.push_back(path);
        }
        std::vector<std::string> taken;
        for (const ConfigSpecies& s : species) taken.push_back(s.id);
        // The IDs of the kept species are passed along as taken, because hits files are named by
        // ID and two genomes must not share one.
        const std::vector<std::string> ids = organismIds(fresh, taken);
        for (size_t k = 0; k < fresh.size(); ++k) species.push_back({ids[k], {}, fresh[k], ++lastNumber});
        // Names are read again for kept species too, as a file may have changed since the last
        // run. A genome whose name cannot be read ends the run here, while the old config.ini is
        // still untouched.
        for (ConfigSpecies& s : species) {
            std::string error;
            if (!readGenomeName(s.file, s.name, error)) return refuse(kBadInput, "genome file " + error);
        }
        text = configText(species, out_);
        return kDone;
    }

    // A config.ini already in the folder: one it wrote, or a user's own, which stays.
    int readOldConfig() {
        // No old file is the normal case of a first run and leaves oldConfig_ empty. Otherwise the
        // whole text is kept, for genomeConfig() takes species from it and run() compares it with
        // the new one.
        std::ifstream in(ownConfig_, std::ios::binary);
        if (!in) return kDone;
        std::ostringstream whole;
        whole << in.rdbuf();
        oldConfig_ = whole.str();
        if (oldConfig_->starts_with(kOwnHeading)) return kDone;
        return refuse(kBadInput, shown_ + "/config.ini is a configuration of one's own (its first line is not \"" +
                                     std::string(kOwnHeading) +
                                     " ...\"), so it stays as it is: give it with "
                                     "--config " +
                                     shown_ + "/config.ini -o " + shown_ + ", or choose another folder");
    }

    std::string own(const std::string& name) const { return out_ + '/' + name; }

    // The checksum of what a step reads, or nothing when a file of it
    // cannot be read (the step then runs, and says what is wrong).
    std::optional<std::string> inputsOf(const Step& step) {
        // What goes in depends on step.reads and grows in stages: programs, arguments,
        // configuration and genomes for every step, then the hits list and its files, then what
        // the graph was built into. An earlier return leaves out later files, so that, for
        // instance, a changed graph does not make a step stale that reads only genomes.
        InputDigest digest;
        std::set<std::string> programs;
        for (const Command& command : step.commands) {
            // The insert succeeds once for each program, so one used by several commands is
            // checksummed a single time. Including the program file makes a step stale when
            // another build is installed.
            if (programs.insert(command.program).second && !digest.file(programs_[command.program]))
                return std::nullopt;
            digest.text(command.program);
            // The pairs aligned at once change no hits file.
            for (size_t k = 0; k < command.args.size(); ++k) {
                // Skips the option and, through the loop's own ++k, its value: "--jobs 4" and
                // "--jobs 8" give the same checksum.
                if (command.args[k] == "--jobs")
                    ++k;
                else
                    digest.text(command.args[k]);
            }
        }
        if (!digest.file(ownConfig_)) return std::nullopt;
        for (const SpeciesEntry& s : settings_.species)
            if (!digest.file(s.sequenceFile)) return std::nullopt;
        if (step.reads == Reads::genomes) return digest.value();
        if (!digest.file(settings_.hits)) return std::nullopt;
        for (const std::string& file : hitsFiles())
            if (!digest.file(file)) return std::nullopt;
        if (step.reads == Reads::hits) return digest.value();
        // How the hits were made (their identities): the pairs, tree, summary
        // and report read it; hits made by another tool have none.
        const std::string table = pairs::pairTablePath(settings_.hits);
        if (std::error_code ignored; fs::exists(table, ignored)) {
            if (!digest.file(table)) return std::nullopt;
        } else {
            // A fixed text stands in for the absent table, so a table that turns up later changes
            // the checksum.
            digest.text("no pairs table");
        }
        // settings_.dump is used as a prefix with nothing put in between, so it has to bring its
        // own final slash, as "graph/dump/" does.
        if (!digest.file(settings_.dump + "manifest.txt") || !digest.file(settings_.hubname)) return std::nullopt;
        if (!settings_.hcecount.empty() && !digest.file(settings_.hcecount)) return std::nullopt;
        return digest.value();
    }

    // The hits files the hits list names (empty when it cannot be read).
    std::vector<std::string> hitsFiles() const {
        std::vector<std::string> files;
        LineReader reader;
        // An unreadable list gives no names here; callers handle the list itself separately,
        // inputsOf() through its checksum and outputsPresent() by adding it to the outputs.
        if (!reader.open(settings_.hits)) return files;
        std::string_view line;
        while (reader.next(line)) {
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) files.emplace_back(line);
        }
        return files;
    }

    // Tests existence only, which notices results deleted by hand; the checksum covers inputs, not
    // the content of outputs. For aligning, the hits list and the files it names are added, since
    // they are known only from the list.
    bool outputsPresent(const Step& step) const {
        std::vector<std::string> outputs = step.outputs;
        if (step.key == "align") {
            outputs.push_back(settings_.hits);
            for (const std::string& file : hitsFiles()) outputs.push_back(file);
        }
        for (const std::string& path : outputs) {
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0) return false;
        }
        return true;
    }

    // Called before the first line of real work: it prints the held-back lines in their order and
    // marks the run as working. After that, perform() prints "up to date" lines directly, so the
    // numbering on screen has no holes.
    void sayWork() {
        if (worked_) return;
        worked_ = true;
        for (const std::string& line : later_) std::cout << line << '\n';
        later_.clear();
    }

    // Skips the step only if its inputs could be read, the stamp agrees and the outputs are there;
    // a doubt about any of them means running it. The stamp is cleared first and set last, so a
    // step broken off in between is not taken for finished.
    int perform(const Step& step, int number, int total) {
        const std::string label = "[" + std::to_string(number) + "/" + std::to_string(total) + "] " + step.title;
        const std::optional<std::string> inputs = inputsOf(step);
        if (inputs && stamps_->matches(step.key, *inputs) && outputsPresent(step)) {
            if (worked_)
                std::cout << label << ": up to date\n";
            else
                later_.push_back(label + ": up to date");
            return kDone;
        }
        sayWork();
        std::string error;
        // Done before the first command starts: from here on outputs may be half new, and an old
        // stamp could otherwise vouch for them after an interruption.
        if (!stamps_->clear(step.key, error)) return refuse(kBadOutput, error);
        if (!step.folder.empty()) {
            std::error_code ignored;
            fs::create_directories(step.folder, ignored);
        }
        std::cout << label << " ..." << std::flush;
        const auto start = std::chrono::steady_clock::now();
        const std::string logName = "logs/" + step.key + ".log";
        if (int status = runCommands(step, number, logName); status != kDone) return status;
        // Only after success, so a failed step does not also lose files that an earlier run left
        // in its folder.
        if (!step.folder.empty()) removeOthers(step);
        const std::string note = step.key == "align" ? alignedAndKept(own(logName)) : std::string();
        std::cout << ' ' << note << seconds(secondsSince(start)) << '\n';
        // Stamped with what it read before it ran: a file changed meanwhile makes the step stale.
        const std::optional<std::string> done = inputs ? inputs : inputsOf(step);
        // Without a checksum even now, the step stays unstamped and runs again next time. The
        // later inputsOf() call serves a step whose inputs could not all be read beforehand.
        if (done && !stamps_->set(step.key, *done, error)) return refuse(kBadOutput, error);
        return kDone;
    }

    // The step's commands, up to one a core at once (a step's commands read
    // the same files and each writes files of its own). Each one's messages,
    // after its command line, go to a piece of the log; the pieces make the
    // step's log in command order. After a failure no further command starts.
    int runCommands(const Step& step, int number, const std::string& logName) {
        const std::string log = own(logName);
        const size_t count = step.commands.size();
        // The smallest of three limits: ten commands on four cores run four at a time, unless
        // kMostRunning is lower still.
        const size_t jobs = std::min<size_t>({count, usableCores(), kMostRunning});
        struct Piece {
            std::string path;
            int fd = -1;
            pid_t pid = 0;
            int status = 0;
        };
        // One entry per command, in command order. `next` counts the commands started, so entries
        // from `next` on have no running program, although the one at `next` may have a path and
        // an open log if its start failed.
        std::vector<Piece> pieces(count);
        size_t next = 0;
        size_t running = 0;
        std::string problem;  // this process's own failure
        int problemStatus = kDone;
        bool stop = false;
        // Each turn either starts one command or waits for one to end. Starting has priority until
        // the limit, a failure or an interrupt forbids it; then the loop keeps waiting until
        // nothing runs. Errors therefore set `stop` and continue instead of returning, so programs
        // already started are still waited for.
        while (true) {
            if (!stop && next < count && running < jobs && interruptSignal() == 0) {
                Piece& piece = pieces[next];
                const Command& command = step.commands[next];
                // A single command writes straight to the step's log; several write to
                // "name.log.1", "name.log.2" and so on, which are joined and removed below.
                piece.path = count == 1 ? log : log + '.' + std::to_string(next + 1);
                // Append mode places every write at the end, so the notes, the command line and
                // the program's own messages follow one another. O_CLOEXEC keeps this descriptor
                // from staying open in other programs started side by side.
                piece.fd = ::open(piece.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
                // The arguments are built in a copy. The -t added below is thus absent from
                // command.args, and the thread count does not enter the checksum in inputsOf().
                // With eight cores and three jobs each command gets 8 / 3 = 2 threads.
                std::vector<std::string> argv{programs_[command.program]};
                argv.insert(argv.end(), command.args.begin(), command.args.end());
                // Commands side by side share the cores.
                if (jobs > 1 && command.program == "trelvik-view")
                    argv.insert(argv.end(), {"-t", std::to_string(std::max<size_t>(1, usableCores() / jobs))});
                std::string line = "$";
                for (const std::string& a : argv) line += ' ' + shellWord(a);
                line += '\n';
                // Must happen before the aligner starts, which would otherwise keep the old files
                // as finished pairs. The notes need the log, hence the test of the descriptor.
                if (piece.fd >= 0 && step.key == "align" && generated_) dropRenumberedHits(piece.fd);
                if (piece.fd < 0 || ::write(piece.fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                    problem = piece.path + ": cannot be written: " + std::strerror(errno);
                    problemStatus = kBadOutput;
                    stop = true;
                    continue;
                }
                std::string error;
                if (!startProgram(argv, runFolder_, piece.fd, piece.pid, error)) {
                    problem = "cannot start " + error;
                    problemStatus = kNoProgram;
                    stop = true;
                    continue;
                }
                ++next;
                ++running;
                continue;
            }
            if (running == 0) break;
            int status = 0;
            const pid_t pid = waitProgram(status);
            if (pid < 0) break;
            // Programs end in any order, so the piece is found by its process number. Its
            // descriptor is set to -1 once closed, which keeps the clean-up after the loop from
            // closing it twice.
            for (Piece& piece : pieces) {
                if (piece.pid != pid) continue;
                piece.status = status;
                ::close(piece.fd);
                piece.fd = -1;
                --running;
                stop = stop || status != 0;
            }
        }
        std::vector<std::string> texts(count);
        for (size_t k = 0; k < count; ++k) {
            if (pieces[k].fd >= 0) ::close(pieces[k].fd);
            // An empty path marks a command that was never reached after a failure or an
            // interrupt; it has no log to read.
            if (pieces[k].path.empty()) continue;
            std::ifstream in(pieces[k].path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            texts[k] = text.str();
        }
        if (count > 1) {
            std::string whole;
            for (const std::string& text : texts) whole += text;
            std::string error;
            // A problem noted earlier is the cause worth reporting, so a failure to write the
            // joined log does not replace it.
            if (!writeWhole(log, whole, error) && problem.empty()) {
                problem = error;
                problemStatus = kBadOutput;
            }
            for (const Piece& piece : pieces)
                if (!piece.path.empty()) std::remove(piece.path.c_str());
        }
        // A failure's message goes under the step's unfinished line.
        const bool failure = interruptSignal() != 0 || !problem.empty() ||
                             std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.status != 0; });
        if (failure) std::cout << '\n';
        // An interrupt is reported before any failed command, since it may itself have ended that
        // command. 128 plus the signal gives the usual shell status: 130 for SIGINT (2), 143 for
        // SIGTERM (15).
        if (const int signal = interruptSignal(); signal != 0) {
            return refuse(128 + signal, "interrupted in step " + std::to_string(number) + ", " + step.title +
                                            "; a rerun does it again");
        }
        // Reports the first failure in command order, which need not be the first in time. A
        // command's own failure comes before `problem`, which concerns this process.
        for (size_t k = 0; k < next; ++k) {
            if (pieces[k].status != 0)
                return failed(step, number, step.commands[k], pieces[k].status, texts[k], logName);
        }
        if (!problem.empty()) return refuse(problemStatus, problem);
        return kDone;
    }

    // Hits files hold the species numbers, which a configuration edited
    // by hand may have changed: a kept file written under other numbers
    // would join other genomes' places, so it goes, and trelvik-align
    // aligns the pair again.
    void dropRenumberedHits(int logFd) const {
        // Each pair is looked up once, with the earlier species first, as "hits/A_B.hits". Only
        // the first line is examined, on the understanding that one file holds one pair of
        // numbers; a missing or empty file is passed over.
        for (size_t a = 0; a < settings_.species.size(); ++a) {
            for (size_t b = a + 1; b < settings_.species.size(); ++b) {
                const std::string path = own("hits/" + ids_[a] + '_' + ids_[b] + ".hits");
                LineReader reader;
                std::string_view line;
                if (!reader.open(path) || !reader.next(line)) continue;
                std::istringstream fields{std::string(line)};
                std::string first, skip, fifth;
                // Columns 1 and 5 hold the species numbers of the two sides. If they read 1 and 3
                // while the configuration now says 1 and 2, the file is removed.
                fields >> first >> skip >> skip >> skip >> fifth;
                if (first == std::to_string(settings_.species[a].number) &&
                    fifth == std::to_string(settings_.species[b].number))
                    continue;
                reader.close();
                std::remove(path.c_str());
                const std::string note = "trelvik-compare: removed " + path + ", written when " + ids_[a] + " and " +
                                         ids_[b] + " had other species numbers\n";
                if (::write(logFd, note.data(), note.size()) < 0) return;
            }
        }
    }

    // Clears out results of earlier runs that the step no longer makes. Paths are compared as
    // text, so step.outputs must spell the folder exactly as step.folder does, or current results
    // would be deleted. Subfolders are left alone.
    static void removeOthers(const Step& step) {
        const std::set<std::string> outputs(step.outputs.begin(), step.outputs.end());
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(step.folder, error)) {
            std::error_code ignored;
            if (entry.is_regular_file(ignored) && outputs.count(entry.path().string()) == 0)
                fs::remove(entry.path(), ignored);
        }
    }

    // "4 aligned, 6 kept, " from trelvik-align's last line.
    static std::string alignedAndKept(const std::string& log) {
        for (const std::string& line : lastLines(log, 40)) {
            const size_t at = line.find(" pairs aligned, ");
            const size_t kept = line.find(" kept");
            if (!line.starts_with("trelvik-align: ") || at == std::string::npos || kept == std::string::npos) continue;
            // 15 is the length of "trelvik-align: " and 16 that of " pairs aligned, ". In
            // "trelvik-align: 4 pairs aligned, 6 kept" `at` is 16 and `kept` is 33, so the pieces
            // are one character each, "4" and "6".
            const std::string aligned = line.substr(15, at - 15);
            return aligned + " aligned, " + line.substr(at + 16, kept - at - 16) + " kept, ";
        }
        return {};
    }

    int failed(const Step& step, int number, const Command& command, int status, const std::string& said,
               const std::string& logName) {
        std::cout.flush();
        // A trelvik-view that lacks a command is told apart by both its status 1 and its message,
        // because status 1 alone could mean another refusal. It gets a status of its own, as the
        // earlier results remain usable.
        const bool unknownCommand = command.program == "trelvik-view" && status == 1 &&
                                    said.find("unknown command '" + command.args.front() + "'") != std::string::npos;
        if (unknownCommand) {
            std::cerr << "trelvik-compare: step " << number << ", " << step.title << ", needs the command '"
                      << command.args.front() << "' of trelvik-view, which " << programs_[command.program]
                      << " does not know yet (install a newer Trelvik); every result before it is in " << shown_
                      << "/\n";
            return kViewTooOld;
        }
        std::cerr << "trelvik-compare: step " << number << ", " << step.title << ", failed: " << command.program
                  << " ended with exit status " << status << "; its last lines (" << shown_ << '/' << logName << "):\n";
        std::deque<std::string> lines;
        std::istringstream text(said);
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
            if (lines.size() > 15) lines.pop_front();
        }
        for (const std::string& line : lines) std::cerr << "  | " << line << '\n';
        return step.failure;
    }

    // Held by reference, so the options must live as long as this object; runCompare() uses it
    // within a single expression.
    const CompareOptions& options_;
    std::string shown_;  // the output folder as the user wrote it
    std::string out_;    // absolute
    bool generated_ = true;
    std::map<std::string, std::string> programs_;
    std::string ownConfig_;  // as this process reads it
    std::string configArg_;  // as the programs are given it
    std::string runFolder_;  // where they run; empty: here
    // Empty when no config.ini was found and also with --config, where it is not looked for.
    std::optional<std::string> oldConfig_;
    Settings settings_;
    std::vector<std::string> ids_;
    RunLock lock_;
    // Optional because its path depends on out_, and it must not be opened before the lock is
    // held.
    std::optional<StepStamps> stamps_;
    bool worked_ = false;
    std::vector<std::string> later_;  // lines of steps up to date, said once a step works
};

}  // namespace

// Signal handling is set up before the first program can start, so an interrupt during any step is
// seen by runCommands().
int runCompare(const CompareOptions& options) {
    forwardInterrupts();
    return Comparison(options).run();
}

}  // namespace trelvik::compare
