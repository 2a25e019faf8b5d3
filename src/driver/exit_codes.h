// The exit status of a run; the README lists the same table.
#pragma once

namespace trelvik {

enum class ExitCode : int {
    ok = 0,
    commandLine = 1,      // command line refused, or usage screen shown
    configuration = 2,    // configuration file failed
    hits = 3,             // the hits list or a hits file cannot be opened
    sequences = 4,        // a sequence file cannot be read
    debugTrace = 5,       // the debug trace file cannot be created
    starFile = 6,         // a star file failed to be written
    hubFile = 7,          // the hub file failed to be written
    dumpWrite = 8,        // the dump failed to be written
    hceCounts = 9,        // the HCE counts file failed to be written
    invalidQueue = 10,    // a queue message of invalid size was received
    missingEdge = 12,     // an edge has no matching reciprocal record
    outputsLocked = 13,   // another run holds the outputs, or they cannot be locked
    noDumpDirectory = 19, // no dump directory for a run that needs one
    dumpSpecies = 20,     // the dump's species list does not match the configuration
    rebuild = 21,         // a species cannot be rebuilt from the dump
    broadcastNode = 24,   // a broadcast node cannot be inserted
};

}  // namespace trelvik
