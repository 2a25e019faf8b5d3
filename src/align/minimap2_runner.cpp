/*
 * Finds the minimap2 program, builds its command line and runs it as a child process whose
 * standard output arrives through a pipe. The order is start(), reading the output to its end,
 * then wait(), all from one thread. Only stop() is meant for another thread, and the mutex keeps
 * it from using a pid that wait() has already given up.
 */
#include "align/minimap2_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace trelvik::align {

std::string findProgram(const std::string& program) {
    if (program.empty()) return {};
    auto executable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    // A name with a slash is a path and is not looked up in PATH.
    if (program.find('/') != std::string::npos) return executable(program) ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        size_t colon = folders.find(':', at);
        if (colon == std::string::npos) colon = folders.size();
        // An empty PATH entry means the current folder: ":/usr/bin" tries "./minimap2" first.
        std::string folder = colon > at ? folders.substr(at, colon - at) : std::string(".");
        std::string candidate = folder + "/" + program;
        if (executable(candidate)) return candidate;
        at = colon + 1;
    }
    return {};
}

std::vector<std::string> minimap2Arguments(const std::string& program, const std::string& preset, int threads,
                                           const std::vector<std::string>& passed, const std::string& target,
                                           const std::string& query) {
    std::vector<std::string> args{program, "-c", "-x", preset};
    args.insert(args.end(), kChaining.begin(), kChaining.end());
    args.push_back("-t");
    args.push_back(std::to_string(threads));
    // After the preset and the defaults, because minimap2 lets later options overwrite the values
    // set by -x.
    args.insert(args.end(), passed.begin(), passed.end());
    args.push_back(target);
    args.push_back(query);
    return args;
}

ChildProcess::~ChildProcess() { terminate(); }

bool ChildProcess::start(const std::vector<std::string>& argv, const std::string& stderrPath, std::string& error) {
    int pipeFds[2];
    // Close-on-exec keeps both ends out of other children, which could otherwise hold the write
    // end open and delay end of file. The duplicate on the child's standard output does not carry
    // the flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> pointers;
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = -1;
    // Takes argv[0] as a path without searching PATH, so pass the result of findProgram().
    int status = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent's write end is closed by now, or the reader would not see end of file.
    // posix_spawn returns its error number, hence strerror(status) and not errno.
    if (status != 0) {
        ::close(pipeFds[0]);
        error = "cannot start " + argv[0] + ": " + std::strerror(status);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        pid_ = pid;
    }
    outputFd_ = pipeFds[0];
    return true;
}

void ChildProcess::closeOutput() {
    if (outputFd_ >= 0) ::close(outputFd_);
    outputFd_ = -1;
}

bool ChildProcess::wait(std::string& problem) {
    // Closed before waiting, so that a child blocked on a full pipe fails its write instead of
    // hanging both sides. Output not yet read is lost.
    closeOutput();
    if (pid_ < 0) {
        problem = "not started";
        return false;
    }
    // Wait without reaping, so that stop() from another thread never
    // signals a pid that has been given to another process.
    siginfo_t info{};
    int waited;
    do {
        waited = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    } while (waited < 0 && errno == EINTR);
    int status = 0;
    pid_t got;
    {
        // The child has already exited, so this returns quickly and hardly delays stop(). Reaping
        // and clearing pid_ under one lock leaves no moment in which stop() could see a reaped
        // pid.
        std::lock_guard lock(mutex_);
        do {
            got = ::waitpid(pid_, &status, 0);
        } while (got < 0 && errno == EINTR);
        pid_ = -1;
    }
    if (got < 0) {
        problem = std::string("cannot wait for it: ") + std::strerror(errno);
        return false;
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return true;
        problem = "exit status " + std::to_string(WEXITSTATUS(status));
        return false;
    }
    if (WIFSIGNALED(status)) {
        problem = std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
        return false;
    }
    problem = "ended abnormally";
    return false;
}

// Only asks the child to end and returns; wait() is still needed. Does nothing before start() or
// after wait().
void ChildProcess::stop() {
    std::lock_guard lock(mutex_);
    if (pid_ >= 0) ::kill(pid_, SIGTERM);
}

void ChildProcess::terminate() {
    if (pid_ < 0) {
        closeOutput();
        return;
    }
    ::kill(pid_, SIGTERM);
    // Blocks until the child has ended, so destroying a running ChildProcess can take a while.
    std::string ignored;
    wait(ignored);
}

}  // namespace trelvik::align
