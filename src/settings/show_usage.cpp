/*
 * Prints the help screen, with current or default values in square brackets. Most of them come
 * from the Settings passed in, so anything changed before the call shows as changed; the fasta
 * prefix and the hits list show the built-in defaults instead. The text is gathered in a string
 * stream and goes to standard output in one piece.
 */
#include <iostream>
#include <sstream>

#include "parallel/comm.h"
#include "parallel/ordered_tasks.h"
#include "settings/command_line.h"

namespace trelvik {

void showUsage(const Settings& settings) {
    const bool mpi = comm::mpiBuild();
    auto yesNo = [](bool value) { return value ? "yes" : "no"; };
    std::ostringstream screen;
    screen << '\n'
           << "Trelvik v." << kVersion << (mpi ? " (MPI)" : "") << " usage: [options] [config_file]\n"
           << '\n'
           << "Options:\n"
           << "-? (--help|?) view this help screen\n"
           << "-c (--config=) configuration file [" << settings.configFile << "]\n"
           << "-d (--strand=) distinct strands [" << yesNo(settings.distinct) << "]\n"
           << "-e (--statonly=) count statistics and exit [" << yesNo(settings.statonly) << "]\n"
           << "-f (--fastapath=) prefix of fasta files [" << kDefaultFastaPath << "]\n"
           << "-h (--hits=) list of hits files [" << kDefaultHitsList << "]\n"
           << "-l (--length) min length of hit [" << settings.minlen << "]\n";
    // The option is listed only in an MPI build.
    if (mpi) screen << "-n (--nompi) prevent from using MPI\n";
    // With the initial settings this shows trvk_log#.txt; without splitting the # goes.
    screen << "-o (--log=) log file with # if split [" << settings.logname << (settings.splitlog ? "#" : "")
           << settings.logext << "]\n"
           << "-p (--portion) size of exchange portion [" << settings.portion << "]\n"
           << "-r (--ratio) max compression ratio | 0 [" << settings.maxratio << "]\n"
           << "-s (--common=) min common part of seqs [" << settings.common << "]\n"
           << "-t (--threads=) threads per process [";
    // 0 means that the count is chosen at run time, so the cores found are shown in its place.
    if (settings.threads > 0)
        screen << settings.threads;
    else
        screen << availableCores() << (mpi ? ", 1 with several processes" : "");
    screen << "]\n"
           << "-u (--usedump=) number of dump sections to read from [0=none]]\n"
           << '\n';
    std::cout << screen.str() << std::flush;
}

}  // namespace trelvik
