// The command line: arguments separated by NUL bytes.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "settings/command_line.h"

// Turns the input into an argument vector behind a fixed program name and parses it into fresh
// settings. Empty words are kept, so two NUL bytes in a row give an empty argument.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static trelvik::fuzz::QuietConsole quiet;
    std::vector<std::string> words{"trelvik"};
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    // The pointers lead into the strings, so they are taken only once the list has stopped
    // growing.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    trelvik::Settings settings;
    trelvik::GivenOnCommandLine given;
    trelvik::parseCommandLine(static_cast<int>(words.size()), argv.data(), settings, given);
    return 0;
}
