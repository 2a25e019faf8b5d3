#pragma once

namespace trelvik {

// Measures the owned part of the graph; process 0 prints the combined figures.
void measureGraph();

}  // namespace trelvik
