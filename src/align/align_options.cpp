/*
 * Turns the command lines of two programs into option structures and holds the help text of each.
 * Both parsers walk the arguments once with an index that the helpers move on to an option's
 * value, so the loop's own increment then steps past it. Each argument is offered first to a
 * common routine for the block limits, then matched against the program's own options, and what is
 * left is a positional argument or an unknown option. The first error ends parsing with false and
 * a message, and by then the options may be partly filled. Checks that involve several arguments
 * wait until the loop has ended.
 */
#include "align/align_options.h"

#include <charconv>

namespace trelvik::align {

// The ranges and defaults are written out as plain text, while the parser takes its upper bound
// from kMaxHitLength. A change to that constant, to a range below or to a default has to be made
// here by hand too.
const char* const kPafUsage =
    "Usage: trelvik-paf [options] CONFIG PAF\n"
    "Converts minimap2 alignments (PAF with CIGAR, from minimap2 -c; plain or gzip)\n"
    "into a Trelvik hits file. CONFIG is the Trelvik configuration file, read (with\n"
    "every species' sequence file) as trelvik reads it; run from its folder. PAF '-'\n"
    "reads standard input. Side 1 of each hit is the target, side 2 the query.\n"
    "Options:\n"
    "  -o, --output FILE   the hits file (default: standard output); written under\n"
    "                      FILE.partial and renamed when complete\n"
    "  --query N           species number of the query sequences\n"
    "  --target N          species number of the target sequences\n"
    "                      (default: found from the sequence names)\n"
    "  --max-block N       longest side of a hit, 1 to 32767 (default 5000)\n"
    "  --max-indel N       longest indel kept inside a hit (default 30)\n"
    "  --min-length N      shortest side of a hit written (default: the\n"
    "                      configuration's minlen, 60 when not set)\n"
    "  --min-identity F    least share of identical letters in the longer side\n"
    "                      of a hit written, 0 to 1 (default 0.7)\n"
    "  -h, --help          this text\n"
    "      --version       the program's version\n";

// Repeats the four block options of kPafUsage, since sharedOption serves both programs; keep the
// two texts in step.
const char* const kAlignUsage =
    "Usage: trelvik-align [options] [CONFIG] [-- ALIGNER-OPTIONS...]\n"
    "Aligns every pair of configured species with minimap2 (or LAST, lastz) and\n"
    "writes one hits file per pair and the hits list that CONFIG (default\n"
    "config.ini) names; run from the folder of CONFIG. Side 1 of each hit is the\n"
    "species listed first.\n"
    "Hits files made from the same genome files and options are kept (so a new\n"
    "species aligns only its pairs); the pairs table beside the hits list says\n"
    "how each was made. Files it did not write are never replaced.\n"
    "Options:\n"
    "  --self              also align each species with itself (its repeats;\n"
    "                      minimap2 then also gets -D -P)\n"
    "  --redo              align again pairs whose hits file exists, whatever\n"
    "                      their records say\n"
    "  --aligner NAME      auto (default: minimap2, and again with -x map-ont\n"
    "                      for a pair under 85 % identity or with under half of\n"
    "                      a genome aligned), minimap2 (the preset only), last\n"
    "                      (lastdb and lastal) or lastz\n"
    "  -x, --preset NAME   minimap2 preset (default asm20)\n"
    "  -j, --jobs N        pairs aligned at once (default: the cores it may use)\n"
    "  -t, --threads N     aligner threads in all (minimap2 -t, lastdb and lastal\n"
    "                      -P; lastz has one), shared among the pairs aligned at\n"
    "                      once, at least one each (default: the cores it may use)\n"
    "  --shard K/N         align only pairs K, K+N, K+2N, ... (K from 1 to N) and\n"
    "                      write no hits list; a later run without --shard writes it\n"
    "  --minimap2 PATH     the minimap2 program (default: minimap2 on PATH)\n"
    "  --keep-paf          keep the aligner's output as <hits file>.paf (LAST's\n"
    "                      and lastz's MAF as the PAF made of it)\n"
    "  --max-block N       longest side of a hit, 1 to 32767 (default 5000)\n"
    "  --max-indel N       longest indel kept inside a hit (default 30)\n"
    "  --min-length N      shortest side of a hit written (default: minlen)\n"
    "  --min-identity F    least share of identical letters in the longer side\n"
    "                      of a hit written, 0 to 1 (default 0.7)\n"
    "  -h, --help          this text\n"
    "      --version       the program's version\n"
    "Everything after -- goes to the aligner unchanged (to minimap2 with auto;\n"
    "minimap2 always gets -c, lastal -f MAF, lastz --format=maf-).\n";

namespace {

bool readInt(const std::string& text, int32_t& value) {
    // from_chars skips no leading blanks and accepts no plus sign. It stops at the first character
    // that is not a digit, so "12x" parses as 12 and is refused only because `end` falls short of
    // the end of the text; `value` has been set to 12 by then. A number too big for 32 bits gives
    // an error code and leaves `value` alone.
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && code == std::errc() && end == text.data() + text.size();
}

// Options shared by both programs; returns 1 when taken, 0 when not one of
// them, -1 on error. `i` is advanced past a value.
int sharedOption(const std::vector<std::string>& args, size_t& i, BlockLimits& limits, int32_t& minLength,
                 double& minIdentity, std::string& error) {
    // A reference to the option's own element, so the messages below still name the option after
    // `i` has moved on to its value.
    const std::string& a = args[i];
    if (a == "--min-identity") {
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return -1;
        }
        const std::string& text = args[++i];
        // Parsed into a local, so a refused share leaves minIdentity as it was.
        double value = 0.0;
        auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The negated test also refuses "nan".
        if (text.empty() || code != std::errc() || end != text.data() + text.size() ||
            !(value >= 0.0 && value <= 1.0)) {
            error = a + " takes a share from 0 to 1, not '" + text + "'";
            return -1;
        }
        minIdentity = value;
        return 1;
    }
    // The whole-number options differ only in destination and range, so each branch sets those and
    // one block below does the reading and the checking. An option that sets no bound of its own
    // keeps 0 to INT32_MAX, as --max-indel does: 0 is accepted there.
    int32_t* target = nullptr;
    int32_t low = 0;
    int32_t high = INT32_MAX;
    if (a == "--max-block") {
        target = &limits.maxLength;
        low = 1;
        high = kMaxHitLength;
    } else if (a == "--max-indel") {
        target = &limits.maxIndel;
    } else if (a == "--min-length") {
        target = &minLength;
        low = 3;
        high = kMaxHitLength;
    } else {
        // `i` has not moved yet, so the caller can go on to test the same argument against its own
        // options.
        return 0;
    }
    if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return -1;
    }
    int32_t value = 0;
    // The range is tested only once the text has parsed. `i` now stands on the value, which is why
    // the message quotes args[i]: "--min-length 2" is refused with '2', as the lowest length
    // accepted is 3.
    if (!readInt(args[++i], value) || value < low || value > high) {
        error = a + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not '" + args[i] + "'";
        return -1;
    }
    *target = value;
    return 1;
}

// "K/N" with 1 <= K <= N.
bool readShard(const std::string& text, int32_t& index, int32_t& count) {
    size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    // Splitting at the first slash leaves "4/8" as the count of "2/4/8", which readInt refuses.
    // "0/4" fails on the lower bound and "5/4" on the upper; together the two tests also keep the
    // count at 1 or more. Both outputs may have been written even when the result is false.
    return readInt(text.substr(0, slash), index) && readInt(text.substr(slash + 1), count) && index >= 1 &&
           index <= count;
}

// Takes the next argument whatever it looks like, so a value may begin with a dash. On success `i`
// stands on the value; on failure it has not moved and still names the option as typed.
bool takeValue(const std::vector<std::string>& args, size_t& i, std::string& value, std::string& error) {
    if (i + 1 >= args.size()) {
        error = args[i] + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

bool takeNumber(const std::vector<std::string>& args, size_t& i, int32_t low, int32_t& value, std::string& error) {
    std::string text;
    if (!takeValue(args, i, text, error)) return false;
    // `value` is the caller's option itself, so "-t 0" stores 0 before it is refused; the options
    // must not be used after a false return.
    if (!readInt(text, value) || value < low) {
        error = args[i - 1] + " takes a whole number of at least " + std::to_string(low) + ", not '" + text + "'";
        return false;
    }
    return true;
}

}  // namespace

// A true result with help or version set does not mean that config and paf are filled, so the
// caller has to look at those two flags first.
bool parsePafArguments(const std::vector<std::string>& args, PafOptions& options, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        int shared = sharedOption(args, i, options.limits, options.minLength, options.minIdentity, error);
        if (shared < 0) return false;
        if (shared > 0) continue;
        if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "-o" || a == "--output") {
            if (!takeValue(args, i, options.output, error)) return false;
        } else if (a == "--query") {
            if (!takeNumber(args, i, 1, options.querySpecies, error)) return false;
        } else if (a == "--target") {
            if (!takeNumber(args, i, 1, options.targetSpecies, error)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short for this branch and becomes a positional argument, which is
            // how standard input is named as the PAF.
            error = "unknown option " + a;
            return false;
        } else {
            positional.push_back(a);
        }
    }
    // Lets "-h" pass without the two files. An unknown option or a bad value anywhere on the line
    // has already failed by now, even with -h present.
    if (options.help || options.version) return true;
    if (positional.size() != 2) {
        error = "give the configuration file and the PAF file";
        return false;
    }
    options.config = positional[0];
    options.paf = positional[1];
    return true;
}

bool parseAlignArguments(const std::vector<std::string>& args, AlignOptions& options, std::string& error) {
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Has to come before the other tests, because "--" would otherwise be refused as an
        // unknown option. A "--" right after an option that takes a value is consumed as that
        // value and never gets here.
        if (a == "--") {
            // Starts one past the "--"; when that is the last argument the range is empty and so
            // is the list.
            options.alignerOptions.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        int shared = sharedOption(args, i, options.limits, options.minLength, options.minIdentity, error);
        if (shared < 0) return false;
        if (shared > 0) continue;
        if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "--self") {
            options.self = true;
        } else if (a == "--redo") {
            options.redo = true;
        } else if (a == "--keep-paf") {
            options.keepPaf = true;
        } else if (a == "-x" || a == "--preset") {
            if (!takeValue(args, i, options.preset, error)) return false;
            // Records that the preset was typed, even if it equals the default, for the check
            // after the loop.
            options.presetGiven = true;
        } else if (a == "--aligner") {
            std::string name;
            if (!takeValue(args, i, name, error)) return false;
            if (!alignerFromName(name, options.aligner)) {
                error = "--aligner takes auto, minimap2, last or lastz, not '" + name + "'";
                return false;
            }
        } else if (a == "-t" || a == "--threads") {
            if (!takeNumber(args, i, 1, options.threads, error)) return false;
        } else if (a == "-j" || a == "--jobs") {
            if (!takeNumber(args, i, 1, options.jobs, error)) return false;
        } else if (a == "--shard") {
            std::string text;
            if (!takeValue(args, i, text, error)) return false;
            if (!readShard(text, options.shardIndex, options.shardCount)) {
                error = "--shard takes K/N, whole numbers with 1 <= K <= N, not '" + text + "'";
                return false;
            }
        } else if (a == "--minimap2") {
            if (!takeValue(args, i, options.minimap2, error)) return false;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a + " (the aligner's options go after --)";
            return false;
        } else {
            positional.push_back(a);
        }
    }
    if (options.help || options.version) return true;
    if (positional.size() > 1) {
        error = "one configuration file only";
        return false;
    }
    // Tested after the loop so that -x and --aligner may come in either order. With "--aligner
    // last", "-x asm20" is refused before "--" but passes after it, where arguments are copied
    // without being read.
    if (options.presetGiven && (options.aligner == Aligner::last || options.aligner == Aligner::lastz)) {
        error = "-x names a minimap2 preset; give " + std::string(alignerName(options.aligner)) +
                "'s options after --";
        return false;
    }
    // With no positional argument options.config keeps the value it came in with.
    if (!positional.empty()) options.config = positional[0];
    return true;
}

}  // namespace trelvik::align
