#pragma once

#include <string>

#include "graph/graph.h"
#include "io/buffered_file.h"
#include "parallel/process_group.h"

namespace trelvik {

// The species-pair counts of hits and of final edges, written by process 0
// as two tables to one file. The file is written under its partial name and
// takes its name with the run's other outputs; where a device stands under
// the name (nothing there to keep whole) it is written to directly.
class HceCounts {
public:
    // Sizes the matrix for the graph's species; process 0 opens the file for
    // `path` ("Cannot write HCE counts to" when it cannot).
    HceCounts(const std::string& path, const Graph& graph, const ProcessGroup& group);

    // A device stands under `path`: the counts go to it directly, with no
    // partial file.
    static bool writesInPlace(const std::string& path);

    // False on process 0 when the file could not be opened.
    bool opened() const { return opened_; }
    // The counts go to the partial file of the path, which then takes its name.
    bool partial() const { return partial_; }

    // What the hits reader counts into.
    HceMatrix& matrix() { return matrix_; }

    // Process 0: writes block 1 (hit counts), then zeroes the matrix.
    void writeHitCountBlock(const Graph& graph);

    // Counts the final edges of the owned toplevels, sums them on process 0,
    // which writes block 2; empties the matrix.
    void writeEdgeCountBlock(const Graph& graph, const ProcessGroup& group);

    // Closes the file with what was written; false after the message when
    // any of it could not be written.
    bool close();

private:
    void writeBlock(const Graph& graph, bool second);

    std::string path_;
    HceMatrix matrix_;
    BufferedFile file_{0};
    bool opened_ = true;
    bool partial_ = false;
};

}  // namespace trelvik
