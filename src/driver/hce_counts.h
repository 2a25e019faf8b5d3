#pragma once

namespace trelvik {

// Builds the species-pair matrix; process 0 opens the counts file.
void prepareHceCounts();

// Process 0: writes block 1 (hit counts), then zeroes the matrix.
void writeHitCountBlock();

// Counts the final edges of the owned toplevels, sums them on process 0,
// which writes block 2; closes the file and empties the matrix.
void writeEdgeCountBlock();

// Closes the counts file with what was written so far (statonly runs).
void closeHceCounts();

}  // namespace trelvik
