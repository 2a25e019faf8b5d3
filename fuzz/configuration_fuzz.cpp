// The configuration file.
#include "fuzz_support.h"
#include "settings/configuration.h"

// Puts each input in a temporary file and reads it into fresh settings, so nothing carries over
// between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static trelvik::fuzz::QuietConsole quiet;
    trelvik::Settings settings;
    settings.configFile = trelvik::fuzz::writeInput("config.ini", data, size);
    trelvik::GivenOnCommandLine given;
    trelvik::readConfiguration(settings, given);
    return 0;
}
