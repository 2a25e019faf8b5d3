#include "driver/lifecycle.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "parallel/comm.h"
#include "settings/run_context.h"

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

void redirect(bool split) {
    if (!settings.logname.empty()) {
        redirectStream(std::cout, logFile, savedOut,
                       split ? splitLogName(settings.logname, context.processRank, context.processCount, settings.logext)
                             : settings.logname + settings.logext);
    }
    if (!settings.errname.empty()) {
        redirectStream(std::cerr, errFile, savedErr,
                       split ? splitLogName(settings.errname, context.processRank, context.processCount, settings.errext)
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

void runAlone() {
    context.mpiEnabled = false;
    context.processCount = 1;
    context.processRank = 0;
    redirect(false);
}

}  // namespace

std::string splitLogName(const std::string& base, int32_t rank, int32_t processCount, const std::string& ext) {
    int digits = 0;
    for (int64_t value = 1; value < processCount; value *= 10) ++digits;
    std::string number = std::to_string(rank);
    if (static_cast<int>(number.size()) < digits) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
    return base + number + ext;
}

bool startProcesses(int& argc, char**& argv) {
    if (!context.mpiEnabled) {
        runAlone();
        return true;
    }
    int32_t count = 1;
    int32_t rank = 0;
    if (!comm::start(argc, argv, count, rank)) {
        runAlone();
        return true;
    }
    context.processCount = count;
    context.processRank = rank;
    redirect(settings.splitlog);
    return true;
}

void finishRun() {
    if (context.mpiEnabled) {
        if (comm::initialized()) comm::finalize();
        context.mpiEnabled = false;
    }
    closeLogs();
}

void abortRun(uint32_t code) {
    // The logs are closed and the line printed before the group is taken
    // down: the abort ends this process too, and would lose both otherwise.
    bool groupRunning = context.mpiEnabled && comm::initialized();
    context.mpiEnabled = false;
    closeLogs();
    std::cout << "\nAbnormal completion: " << code << std::endl;
    std::cerr.flush();
    if (groupRunning) comm::abortGroup(static_cast<int>(code));
    std::exit(static_cast<int>(code));
}

}  // namespace trelvik
