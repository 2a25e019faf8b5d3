/*
 * Reads the command line into CompareOptions and holds the usage text. parseCompareArguments walks
 * the arguments once, letting takeValue move the index past an option's value and wholeNumber
 * check the numeric ones, which stay stored as the text that was typed. Rules that concern several
 * options together are tested only after the walk, so the order of options does not matter to
 * them. Nothing is looked up on disk here.
 */
#include "compare/compare_options.h"

#include <charconv>
#include <cstdint>

namespace trelvik::compare {

// A const at namespace scope would be private to this file; the extern declaration in the header,
// included above, gives it the linkage that main needs. Defaults and exit statuses are repeated
// here as plain text and must be changed along with the constants.
const char* const kCompareUsage =
    "Usage: trelvik-compare [options] GENOME... -o DIR [-- MINIMAP2-OPTIONS...]\n"
    "       trelvik-compare [options] --config FILE -o DIR [-- MINIMAP2-OPTIONS...]\n"
    "From genome files (FASTA or GenBank, plain or gzip; one species a file) to\n"
    "every result in DIR: writes DIR/config.ini, aligns every pair (trelvik-align),\n"
    "builds the graph (trelvik) and writes the edges, genome files, synteny blocks,\n"
    "summaries and pictures (trelvik-view). A rerun does only what is missing or\n"
    "stale: a genome added aligns only its own pairs. The programs it runs are\n"
    "those installed beside it; their messages go to DIR/logs/.\n"
    "Options:\n"
    "  -o, --output DIR    the folder of the results (made when missing)\n"
    "  --config FILE       a configuration of one's own instead of genome files;\n"
    "                      its paths are relative to the working directory\n"
    "  -x, --preset NAME   minimap2 preset (trelvik-align's default asm20)\n"
    "  --aligner NAME      auto, minimap2, last or lastz (trelvik-align's default auto)\n"
    "  -j, --jobs N        pairs aligned at once (default: the cores it may use)\n"
    "  --min-length BP     fewest aligned letters of a synteny block (default 1,000)\n"
    "  --max-gap BP        unaligned letters a block bridges (default 20,000)\n"
    "  -h, --help          this text\n"
    "      --version       the program's version\n"
    "Everything after -- goes to the aligner unchanged.\n"
    "Exit status: 0 done, 1 command line refused, 2 a genome file or the\n"
    "configuration cannot be used, 3 DIR cannot be written (or another run works\n"
    "there), 4 a program beside it is missing, 5 aligning failed, 6 building the\n"
    "graph failed, 7 a result failed, 8 trelvik-view does not know a command yet,\n"
    "130 or 143 interrupted.\n";

namespace {

// Leaves `i` on the value, so the caller's ++i goes on with the argument after it. An empty value
// is refused like a missing one, since empty means "not given" in CompareOptions.
bool takeValue(const std::vector<std::string>& args, size_t& i, std::string& value, std::string& error) {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = args[i] + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

// Digits, commas between them allowed (20,000), at least `least`.
bool wholeNumber(const std::string& text, int64_t least) {
    // The commas are dropped only in this copy: "20,000" is checked as 20000, while the option
    // keeps its comma.
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    int64_t value = 0;
    auto [end, code] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The end is compared so that "12k" fails instead of passing as 12. The upper bound keeps the
    // number within 32 signed bits.
    return !digits.empty() && code == std::errc() && end == digits.data() + digits.size() && value >= least &&
           value <= INT32_MAX;
}

}  // namespace

bool parseCompareArguments(const std::vector<std::string>& args, CompareOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // The + 1 leaves out the "--" itself: with "--" at index 4 of seven arguments, the
            // last two are handed on. The walk ends here, so a -h among them is the aligner's.
            options.minimap2Options.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "-o" || a == "--output") {
            if (!takeValue(args, i, options.output, error)) return false;
        } else if (a == "--config") {
            if (!takeValue(args, i, options.config, error)) return false;
        } else if (a == "-x" || a == "--preset") {
            if (!takeValue(args, i, options.preset, error)) return false;
        } else if (a == "--aligner") {
            if (!takeValue(args, i, options.aligner, error)) return false;
        } else if (a == "-j" || a == "--jobs") {
            if (!takeValue(args, i, options.jobs, error)) return false;
            // Unlike the two lengths, a number of jobs may hold no comma, although wholeNumber
            // alone would let it pass.
            if (!wholeNumber(options.jobs, 1) || options.jobs.find(',') != std::string::npos) {
                error = a + " takes a whole number of at least 1, not '" + options.jobs + "'";
                return false;
            }
        } else if (a == "--min-length" || a == "--max-gap") {
            std::string& value = a == "--min-length" ? options.minLength : options.maxGap;
            if (!takeValue(args, i, value, error)) return false;
            // A block needs at least one letter, but a gap of 0 is meaningful: no unaligned
            // letters are bridged.
            const int64_t least = a == "--min-length" ? 1 : 0;
            if (!wholeNumber(value, least)) {
                error = a + " takes a number of bases from " + std::to_string(least) + " to 2147483647, not '" + value +
                        "'";
                return false;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            // A lone "-" also arrives here, because the option test above asks for more than one
            // character.
            options.genomes.push_back(a);
        }
    }
    // Help and version need no genomes or folder, so they return before the checks for
    // completeness. An error met earlier in the walk still wins.
    if (options.help || options.version) return true;
    if (options.output.empty()) {
        error = "give the folder of the results with -o DIR";
        return false;
    }
    if (!options.config.empty() && !options.genomes.empty()) {
        error = "give genome files or --config FILE, not both";
        return false;
    }
    // Pairs need two genomes; with --config the number of species is not known yet and is not
    // tested here.
    if (options.config.empty() && options.genomes.size() < 2) {
        error = options.genomes.empty() ? "give two genome files or more (or --config FILE)"
                                        : "give two genome files or more: one has no pair to align";
        return false;
    }
    return true;
}

}  // namespace trelvik::compare
