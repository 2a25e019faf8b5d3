// The hub file reader.
#include <span>

#include "fuzz_support.h"
#include "io/input_error.h"
#include "output/hub_reader.h"

// An InputError is the reader's expected refusal of malformed bytes; another exception would leave
// the target and end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)trelvik::parseHubFile("a.hub", std::span<const unsigned char>(data, size));
    } catch (const trelvik::InputError&) {
    }
    return 0;
}
