/*
 * Starts programs with posix_spawn, collects their exit statuses and passes SIGINT and SIGTERM on
 * to them. startProgram and waitProgram fill and free the slots of `running`, which the handler
 * passOn may read at any moment, hence the atomics. `received` is not reset, so a program started
 * after a signal gets that signal at once.
 */
#include "compare/program_runner.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace trelvik::compare {

namespace {

// The programs running, for the signal handler: a slot is 0 when free.
std::array<std::atomic<pid_t>, kMostRunning> running{};
volatile sig_atomic_t received = 0;

void passOn(int signal) {
    received = signal;
    for (std::atomic<pid_t>& slot : running) {
        const pid_t child = slot.load();
        // The test keeps free slots out: kill with process 0 would signal this process's whole
        // group.
        if (child > 0) ::kill(child, signal);
    }
}

}  // namespace

std::string ownFolder() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string text(path, static_cast<size_t>(length));
    const size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash == 0 ? 1 : slash);
}

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<unsigned>(count) : 1;
}

bool startProgram(const std::vector<std::string>& argv, const std::string& folder, int logFd, pid_t& pid,
                  std::string& error) {
    std::vector<char*> pointers;
    for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, 1);
    posix_spawn_file_actions_adddup2(&actions, logFd, 2);
    // The child changes folder before the program is executed, so a relative argv[0] is looked up
    // from `folder`, not from here.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Its own handlers for the signals this process passes on.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int failed = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = argv[0] + ": " + std::strerror(failed);
        return false;
    }
    for (std::atomic<pid_t>& slot : running) {
        // Set to 0 again for each slot, since a failed exchange overwrites it with the slot's
        // process number. Recording comes before the look at `received`: in the other order a
        // signal between the two would miss the program.
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid)) break;
    }
    // A signal that came before the program was known is passed on now.
    if (received != 0) ::kill(pid, received);
    return true;
}

pid_t waitProgram(int& status) {
    int raw = 0;
    pid_t pid = 0;
    // forwardInterrupts sets no SA_RESTART, so a passed-on signal breaks off the wait, which then
    // resumes.
    while ((pid = ::waitpid(-1, &raw, 0)) < 0 && errno == EINTR) {
    }
    if (pid < 0) return pid;
    for (std::atomic<pid_t>& slot : running) {
        pid_t ended = pid;
        if (slot.compare_exchange_strong(ended, 0)) break;
    }
    // An exit with 3 gives 3; an end by SIGTERM (15) gives 143.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : 1;
    return pid;
}

void forwardInterrupts() {
    struct sigaction action {};
    action.sa_handler = passOn;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int interruptSignal() { return received; }

}  // namespace trelvik::compare
