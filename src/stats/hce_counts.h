#pragma once

#include <fstream>
#include <string>

#include "graph/graph.h"
#include "parallel/process_group.h"

namespace trelvik {

// The species-pair counts of hits and of final edges, written by process 0
// as two tables to one file.
class HceCounts {
public:
    // Sizes the matrix for the graph's species; process 0 opens the file at
    // `path` (a message when it cannot, and the run goes on).
    HceCounts(const std::string& path, const Graph& graph, const ProcessGroup& group);

    // What the hits reader counts into.
    HceMatrix& matrix() { return matrix_; }

    // Process 0: writes block 1 (hit counts), then zeroes the matrix.
    void writeHitCountBlock(const Graph& graph);

    // Counts the final edges of the owned toplevels, sums them on process 0,
    // which writes block 2; closes the file and empties the matrix.
    void writeEdgeCountBlock(const Graph& graph, const ProcessGroup& group);

    // Closes the file with what was written so far.
    void close();

private:
    void writeBlock(const Graph& graph, bool second);

    HceMatrix matrix_;
    std::ofstream file_;
};

}  // namespace trelvik
