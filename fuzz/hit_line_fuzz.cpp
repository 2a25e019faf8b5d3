// One hits line into a hit and its regions, both ways of keeping strands.
#include <string_view>

#include "fuzz_support.h"
#include "input/hit_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    trelvik::Hit hit;
    trelvik::parseHitLine(std::string_view(reinterpret_cast<const char*>(data), size), hit);
    for (int32_t length : {0, 1, 1000, 1 << 30, INT32_MAX}) {
        for (bool distinct : {false, true}) {
            trelvik::HitRegions r = trelvik::hitRegions(hit, length, distinct);
            (void)trelvik::sideOneEdge(hit, r, 0, 0);
            (void)trelvik::sideTwoEdge(hit, r, 0, 0);
        }
    }
    return 0;
}
