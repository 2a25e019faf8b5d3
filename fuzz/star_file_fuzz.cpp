// The star file reader.
#include <span>

#include "fuzz_support.h"
#include "io/input_error.h"
#include "output/star_reader.h"

// Refusing the bytes with an InputError is a normal outcome; an exception of another type escapes
// and stops the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)trelvik::parseStarFile("a.stf", std::span<const unsigned char>(data, size));
    } catch (const trelvik::InputError&) {
    }
    return 0;
}
