#pragma once

#include <cstdint>

namespace trelvik {

// One line of a hits file.
struct Hit {
    int32_t speciesNo1 = 0;
    int32_t toplevelNo1 = 0;
    int32_t position1 = 0;
    int16_t length1 = 0;
    int32_t speciesNo2 = 0;
    int32_t toplevelNo2 = 0;
    int32_t position2 = 0;
    int16_t length2 = 0;
    int16_t hitStrand = 0;
    int32_t unused = 0;
    float ratio = 0;
};

// Reads the hits list and every hits file into the initial graph on the owned
// toplevels. False after printing a message when a file cannot be opened.
bool readHits();

}  // namespace trelvik
