#include "driver/lifecycle.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>

#include <unistd.h>

#include "io/parent_directory.h"
#include "io/partial_files.h"
#include "parallel/comm.h"
#include "parallel/heap_tuning.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

namespace {

std::ofstream logFile;
std::ofstream errFile;
std::streambuf* savedOut = nullptr;
std::streambuf* savedErr = nullptr;

// Passes the log on to its file and keeps its last non-empty line: the
// message that ended a failing run, which the console repeats.
class LastLineKeeper : public std::streambuf {
public:
    void attach(std::streambuf* target) {
        target_ = target;
        current_.clear();
        last_.clear();
    }
    const std::string& lastLine() const { return last_; }

protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        keep(static_cast<char>(c));
        return target_->sputc(static_cast<char>(c));
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) keep(text[i]);
        return target_->sputn(text, count);
    }
    int sync() override { return target_->pubsync(); }

private:
    static constexpr size_t kLongestKept = 4096;
    void keep(char c) {
        if (c == '\n') {
            if (!current_.empty()) last_ = current_;
            current_.clear();
        } else if (current_.size() < kLongestKept) {
            current_.push_back(c);
        }
    }

    std::streambuf* target_ = nullptr;
    std::string current_;
    std::string last_;
};

LastLineKeeper logKeeper;
std::string logName;

// What an interrupt needs, readable from a signal handler: the stage text
// and the temporary files as plain C strings. Lists given before stay
// allocated, since a handler may still be reading one. The lists are never
// destroyed: a signal can arrive while the process runs its exit handlers.
constexpr size_t kStageRoom = 256;
char stageText[kStageRoom] = "start-up";
struct TemporaryFiles {
    std::vector<std::string> paths;
    std::vector<const char*> cPaths;
};
std::deque<TemporaryFiles>& temporaryLists = *new std::deque<TemporaryFiles>();
std::atomic<const TemporaryFiles*> temporaryFiles{nullptr};

void writeText(const char* text) {
    const size_t length = std::strlen(text);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
}

std::atomic<int> runLockFile{-1};

void emptyRunLockFile() {
    const int fd = runLockFile.load();
    if (fd < 0) return;
    [[maybe_unused]] const int emptied = ::ftruncate(fd, 0);
}

void removeTemporaryFiles() {
    const TemporaryFiles* files = temporaryFiles.load();
    if (files == nullptr) return;
    for (const char* path : files->cPaths) ::unlink(path);
}

// While the outputs take their names, a signal waits for the last rename:
// removing partial files then would leave a mix of old and new outputs.
std::atomic<bool> committing{false};
std::atomic<int> signalDuringCommit{0};

void endByInterrupt(int signal) {
    writeText(signal == SIGINT ? "\nInterrupted (SIGINT) while: " : "\nTerminated (SIGTERM) while: ");
    writeText(stageText);
    writeText("\n");
    // Another thread may be creating a partial file right now.
    stopFileCreation();
    removeTemporaryFiles();
    emptyRunLockFile();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onInterrupt(int signal) {
    if (committing.load()) {
        signalDuringCommit.store(signal);
        return;
    }
    endByInterrupt(signal);
}

// Points `stream` into `file` opened at `name`, through `through` when given.
// A file that cannot be opened leaves the stream on the console, so nothing
// printed later is lost.
bool redirectStream(std::ostream& stream, std::ofstream& file, std::streambuf*& saved, const std::string& name,
                    LastLineKeeper* through = nullptr) {
    ensureParentDirectory(name);
    file.open(name, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        file.clear();
        std::cerr << "Cannot open log file " << name << "; output stays on the console.\n";
        return false;
    }
    stream.flush();
    if (through != nullptr) {
        through->attach(file.rdbuf());
        saved = stream.rdbuf(through);
    } else {
        saved = stream.rdbuf(file.rdbuf());
    }
    return true;
}

void redirect(const Settings& settings, const ProcessGroup& group, bool split) {
    if (!settings.logname.empty()) {
        const std::string name = split ? splitLogName(settings.logname, group.rank, group.count, settings.logext)
                                       : settings.logname + settings.logext;
        if (redirectStream(std::cout, logFile, savedOut, name, &logKeeper)) logName = name;
    }
    if (!settings.errname.empty()) {
        redirectStream(std::cerr, errFile, savedErr,
                       split ? splitLogName(settings.errname, group.rank, group.count, settings.errext)
                             : settings.errname + settings.errext);
    }
}

void restoreStream(std::ostream& stream, std::ofstream& file, std::streambuf*& saved) {
    stream.flush();
    if (saved != nullptr) {
        stream.rdbuf(saved);
        saved = nullptr;
    }
    stream.clear();
    if (file.is_open()) file.close();
}

void closeLogs() {
    restoreStream(std::cout, logFile, savedOut);
    restoreStream(std::cerr, errFile, savedErr);
}

ProcessGroup runAlone(const Settings& settings) {
    ProcessGroup alone;
    alone.threads = processThreads(false, settings.threads);
    setProcessThreads(alone.threads);
    return alone;
}


// Removes the temporary files, closes the logs and, for a process that
// failed, says why on the console; the exit status.
int closeFailedRun(ExitCode code, bool failedHere) {
    const bool logged = savedOut != nullptr;
    removeTemporaryFiles();
    emptyRunLockFile();
    closeLogs();
    const int status = static_cast<int>(code);
    if (failedHere) {
        // The cause sits in the log; the console shows it too, where the user looks.
        if (logged && !logKeeper.lastLine().empty())
            std::cerr << logKeeper.lastLine() << "\n(more in the log file " << logName << ")\n";
        std::cerr.flush();
        std::cout << "\nAbnormal completion: " << status << std::endl;
    }
    std::cerr.flush();
    return status;
}

}  // namespace

void abortRun(ExitCode code, ProcessGroup& group) {
    // The logs are closed and the line printed before the group is taken
    // down: the abort ends this process too, and would lose both otherwise.
    const bool groupRunning = group.mpi && comm::initialized();
    group.mpi = false;
    const int status = closeFailedRun(code, true);
    if (groupRunning) comm::abortGroup(status);
    std::exit(status);
}

void endIfAnyFailed(bool failedHere, ExitCode code, ProcessGroup& group) {
    if (!group.several()) {
        if (failedHere) abortRun(code, group);
        return;
    }
    if (comm::agreeMax(failedHere ? 1 : 0) == 0) return;
    const int status = closeFailedRun(code, failedHere);
    group.mpi = false;
    comm::finalize();
    std::exit(status);
}

void setTemporaryFiles(std::vector<std::string> paths) {
    TemporaryFiles& files = temporaryLists.emplace_back();
    files.paths = std::move(paths);
    for (const std::string& path : files.paths) files.cPaths.push_back(path.c_str());
    temporaryFiles.store(&files);
}

void beginCommit() { committing.store(true); }

void endCommit() {
    committing.store(false);
    if (const int signal = signalDuringCommit.exchange(0); signal != 0) endByInterrupt(signal);
}

void enterStage(std::string_view text) {
    const size_t length = std::min(text.size(), kStageRoom - 1);
    std::memcpy(stageText, text.data(), length);
    stageText[length] = '\0';
}

void handleInterrupts() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

std::string splitLogName(const std::string& base, int32_t rank, int32_t processCount, const std::string& ext) {
    int digits = 0;
    for (int64_t value = 1; value < processCount; value *= 10) ++digits;
    std::string number = std::to_string(rank);
    if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return base + number + ext;
}

ProcessGroup joinProcesses(int& argc, char**& argv, const Settings& settings) {
    if (!settings.mpi) return runAlone(settings);
    ProcessGroup group;
    if (!comm::start(argc, argv, group.count, group.rank)) return runAlone(settings);
    group.mpi = true;
    group.threads = processThreads(true, settings.threads);
    setProcessThreads(group.threads);
    return group;
}

void openLogs(const Settings& settings, const ProcessGroup& group) {
    redirect(settings, group, group.mpi && settings.splitlog);
}

ProcessGroup startProcesses(int& argc, char**& argv, const Settings& settings) {
    const ProcessGroup group = joinProcesses(argc, argv, settings);
    openLogs(settings, group);
    return group;
}

void setRunLockFile(int descriptor) { runLockFile.store(descriptor); }

void finishRun(ProcessGroup& group) {
    if (group.mpi) {
        if (comm::initialized()) comm::finalize();
        group.mpi = false;
    }
    closeLogs();
}

}  // namespace trelvik
