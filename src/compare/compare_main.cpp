// trelvik-compare: from genome files to every result in one folder.
#include <iostream>
#include <string>
#include <vector>

#include "compare/compare_options.h"
#include "compare/compare_run.h"
#include "trelvik/version.h"

using namespace trelvik::compare;

// Help is looked at before version, so both together print the help. A refused command line puts
// its reason and the usage on standard error; otherwise the exit status is whatever runCompare
// returns, which scripts can tell apart by the constants.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    CompareOptions options;
    std::string error;
    if (!parseCompareArguments(args, options, error)) {
        std::cerr << "trelvik-compare: " << error << "\n\n" << kCompareUsage;
        return kRefused;
    }
    if (options.help) {
        std::cout << kCompareUsage;
        return kDone;
    }
    if (options.version) {
        std::cout << "trelvik-compare " << trelvik::kProjectVersion << '\n';
        return kDone;
    }
    return runCompare(options);
}
