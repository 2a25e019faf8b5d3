#include "driver/lifecycle.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "parallel/comm.h"
#include "parallel/ordered_tasks.h"

namespace trelvik {

namespace {

std::ofstream logFile;
std::ofstream errFile;
std::streambuf* savedOut = nullptr;
std::streambuf* savedErr = nullptr;

// Points `stream` into `file` opened at `name`. A file that cannot be opened
// leaves the stream on the console, so nothing printed later is lost.
void redirectStream(std::ostream& stream, std::ofstream& file, std::streambuf*& saved, const std::string& name) {
    file.open(name, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        file.clear();
        std::cerr << "Cannot open log file " << name << "; output stays on the console.\n";
        return;
    }
    stream.flush();
    saved = stream.rdbuf(file.rdbuf());
}

void redirect(const Settings& settings, const ProcessGroup& group, bool split) {
    if (!settings.logname.empty()) {
        redirectStream(std::cout, logFile, savedOut,
                       split ? splitLogName(settings.logname, group.rank, group.count, settings.logext)
                             : settings.logname + settings.logext);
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
    redirect(settings, alone, false);
    return alone;
}

}  // namespace

std::string splitLogName(const std::string& base, int32_t rank, int32_t processCount, const std::string& ext) {
    int digits = 0;
    for (int64_t value = 1; value < processCount; value *= 10) ++digits;
    std::string number = std::to_string(rank);
    if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return base + number + ext;
}

ProcessGroup startProcesses(int& argc, char**& argv, const Settings& settings) {
    if (!settings.mpi) return runAlone(settings);
    ProcessGroup group;
    if (!comm::start(argc, argv, group.count, group.rank)) return runAlone(settings);
    group.mpi = true;
    group.threads = processThreads(true, settings.threads);
    redirect(settings, group, settings.splitlog);
    return group;
}

void finishRun(ProcessGroup& group) {
    if (group.mpi) {
        if (comm::initialized()) comm::finalize();
        group.mpi = false;
    }
    closeLogs();
}

void abortRun(ExitCode code, ProcessGroup& group) {
    // The logs are closed and the line printed before the group is taken
    // down: the abort ends this process too, and would lose both otherwise.
    const bool groupRunning = group.mpi && comm::initialized();
    group.mpi = false;
    closeLogs();
    const int status = static_cast<int>(code);
    std::cout << "\nAbnormal completion: " << status << std::endl;
    std::cerr.flush();
    if (groupRunning) comm::abortGroup(status);
    std::exit(status);
}

}  // namespace trelvik
