// trelvik-view: prints what a trelvik run wrote as text, BEDPE or SVG.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "io/buffered_file.h"
#include "parallel/heap_tuning.h"
#include "parallel/ordered_tasks.h"
#include "report/report.h"
#include "trelvik/version.h"
#include "synteny/blocks.h"
#include "run/hce_table.h"
#include "output/hub_reader.h"
#include "run/pair_figures.h"
#include "synteny/multi_blocks.h"
#include "pictures/plots.h"
#include "run/run_files.h"
#include "run/run_letters.h"
#include "output/star_reader.h"
#include "pictures/synteny_plot.h"
#include "view/text_outputs.h"
#include "view/view_help.h"
#include "run/view_graph.h"

namespace {

using namespace trelvik;
using namespace trelvik::view;

// Exit codes.
constexpr int kDone = 0;
// Also the status for values that can be checked only after the dump is read, such as a species
// name the run does not have.
constexpr int kRefused = 1;    // command line refused
// main returns this for running out of memory too, not just for an InputError.
constexpr int kBadInput = 2;   // an input file cannot be used
// Covers a file that cannot be opened, a failed write or close, and a --fasta folder that cannot
// be made.
constexpr int kBadOutput = 3;  // the output cannot be written

// What the command line asked for, after parseCommandLine has refused the combinations that make
// no sense. Names of species and sequences are still plain text here, because they can be resolved
// only against the loaded graph.
struct Options {
    std::string command;
    // Filled for the plot command alone and empty otherwise, so a test such as kind == "synteny"
    // also says that the command is plot.
    std::string kind;  // plot
    std::string configFile = "config.ini";
    // Empty means standard output. The report command then also calls its page report.html, since
    // ReportInput wants a name.
    std::string output;
    // Optional rather than empty strings, so that an empty value given on purpose still replaces
    // the configuration's setting. With `--hce=` the counts file name becomes empty, and load()
    // then skips the counts although the configuration names a file.
    std::optional<std::string> dump, hub, stars, hce;
    int32_t sections = 0;
    // Unlike the file names above, an empty string here means that the option was not given; the
    // checks of parseCommandLine and filterOptions rest on that.
    std::string pair, species, toplevel, region;
    bool elements = false;  // edges: node element ranges instead of the hits' regions
    unsigned threads = 0;   // 0: the cores this process may run on
    // plot dotplot
    std::string xRegion, yRegion;
    // 0 stands for not given, which no typed value can be mistaken for, as wholeNumber accepts
    // nothing below 1.
    int64_t resolution = 0;
    bool fileOrder = false;
    // blocks, plot synteny
    BlockSettings blocks;
    // Records that --max-gap or --min-length was typed. The values in `blocks` cannot tell,
    // because a typed value may equal the default, and commands without blocks must refuse the
    // options.
    bool blockOptions = false;
    std::string bedPrefix;
    // Set by --summary. It selects the conservation table for pairwise blocks and the per-species
    // summary with --multi; the separate `summary` command does not use it.
    bool conservation = false;
    std::optional<std::string> circular;  // replaces the configuration's circular setting
    std::string repeats = "thin";          // plot synteny
    // Needed beside `repeats`, whose default "thin" looks the same as a typed thin; other commands
    // refuse the option when this is set.
    bool repeatsGiven = false;
    // blocks --multi
    bool multi = false;
    // wholeNumber lets 1 through, and multiBlocks refuses it later together with numbers above the
    // species count, which is not known before the dump is read.
    int32_t minGenomes = 0;  // 0: all
    bool permutations = false;
    std::string gffPrefix, fastaFolder;
};

// A length in bases for --max-gap and --min-length: digits, commas allowed.
int64_t basesOption(const std::string& option, const std::string& text, int64_t least);

// Ends the process at once instead of throwing, so main's handlers are not involved and the status
// is 1 rather than 2. The stack is not unwound: destructors of the callers' locals do not run.
// Callers rely on it not returning and go on as if their check had passed, for instance by
// indexing argv or returning a species number.
[[noreturn]] void refuse(const std::string& message) {
    std::cerr << "trelvik-view: " << message << "\n(trelvik-view --help shows the usage)\n";
    std::exit(kRefused);
}

// The value of a numeric option, 1 to `most`; refused otherwise.
int64_t wholeNumber(const std::string& option, const std::string& text, int64_t most, const char* what = "") {
    int64_t value = 0;
    // from_chars takes no leading blank or plus sign and no digit grouping, and reports overflow
    // through ec instead of wrapping. `end` shows where it stopped.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` with the end of the text refuses trailing characters: "12x" parses as 12 but
    // stops one character early. "-3" parses whole and fails the lower bound. The upper bound also
    // protects the callers that narrow the result to int32_t or unsigned.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 1 || value > most) {
        refuse(option + " needs a number" + what + " from 1 to " + std::to_string(most) + ", not '" + text + "'");
    }
    return value;
}

// Works in two stages: the loop collects options and positional words in whatever order they come,
// then the checks below compare them with the command. Checking inside the loop would not do, as
// an option may stand before the command it belongs to. The checks run in sequence and the first
// that fails gives the message, so some later ones rely on what earlier ones have ruled out.
Options parseCommandLine(int argc, char** argv) {
    Options options;
    // Words that are not options, in order: the command, for plot its kind, then the configuration
    // file. Each is taken off the front as it is recognised, and at most one may remain.
    std::vector<std::string> positional;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        // Splits --name=value at the first '=', so a value may itself hold that sign: --stars=a=b
        // gives the name --stars and the value a=b. Short options are not split.
        if (arg.starts_with("--") && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            hasValue = true;
        }
        // Gives the value from either spelling. In the separate form it advances the loop's own
        // index, so the next argument is consumed and not read again as an option or positional
        // word; it must therefore run once per option. An argument starting with '-' is taken as
        // the value too, and the option's own check decides about it.
        auto take = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) refuse("option " + arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            // Only noted here, because the command may follow: `--help blocks` and `blocks --help`
            // both end at the blocks text. An unknown option anywhere on the line is still refused
            // first.
            help = true;
        } else if (arg == "--version") {
            // Answered at once, without looking at the rest of the line.
            std::cout << "trelvik-view " << TRELVIK_VERSION << '\n';
            std::exit(kDone);
        } else if (arg == "-o" || arg == "--output") {
            options.output = take();
        } else if (arg == "--dump") {
            options.dump = take();
        } else if (arg == "--hub") {
            options.hub = take();
        } else if (arg == "--stars") {
            options.stars = take();
        } else if (arg == "--hce") {
            options.hce = take();
        } else if (arg == "--sections") {
            options.sections = static_cast<int32_t>(wholeNumber("--sections", take(), 4096));
        } else if (arg == "-t" || arg == "--threads") {
            options.threads = static_cast<unsigned>(wholeNumber("--threads", take(), 1024));
        } else if (arg == "--pair") {
            options.pair = take();
        } else if (arg == "--species") {
            options.species = take();
        } else if (arg == "--toplevel") {
            options.toplevel = take();
        } else if (arg == "--region") {
            options.region = take();
        } else if (arg == "--elements") {
            options.elements = true;
        } else if (arg == "--x-region") {
            options.xRegion = take();
        } else if (arg == "--y-region") {
            options.yRegion = take();
        } else if (arg == "--resolution") {
            options.resolution = wholeNumber("--resolution", take(), 2147483647, " of bases");
        } else if (arg == "--file-order") {
            options.fileOrder = true;
        } else if (arg == "--max-gap") {
            // The least value is 0 here and 1 for --min-length: a gap of 0 letters is a valid
            // choice that bridges nothing unaligned, whereas a block needs at least one letter.
            options.blocks.maxGap = basesOption(arg, take(), 0);
            options.blockOptions = true;
        } else if (arg == "--min-length") {
            options.blocks.minLength = basesOption(arg, take(), 1);
            options.blockOptions = true;
        } else if (arg == "--bed-prefix") {
            options.bedPrefix = take();
            if (options.bedPrefix.empty()) refuse("--bed-prefix needs a prefix");
        } else if (arg == "--circular") {
            options.circular = take();
            // An empty value is refused rather than read as none, which has its own word.
            if (options.circular->empty()) refuse("--circular needs all, none, or sequence names or organism IDs");
        } else if (arg == "--repeats") {
            options.repeats = take();
            options.repeatsGiven = true;
            if (options.repeats != "thin" && options.repeats != "hide" && options.repeats != "show")
                refuse("--repeats needs thin, hide or show, not '" + options.repeats + "'");
        } else if (arg == "--summary") {
            options.conservation = true;
        } else if (arg == "--multi") {
            options.multi = true;
        } else if (arg == "--min-genomes") {
            options.minGenomes = static_cast<int32_t>(wholeNumber("--min-genomes", take(), 1000000));
        } else if (arg == "--permutations") {
            options.permutations = true;
        } else if (arg == "--gff") {
            options.gffPrefix = take();
            if (options.gffPrefix.empty()) refuse("--gff needs a prefix");
        } else if (arg == "--fasta") {
            options.fastaFolder = take();
            if (options.fastaFolder.empty()) refuse("--fasta needs a folder");
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here, because of the length test above, and counts as a
            // positional word.
            refuse("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // Runs before the help test, since the help topic depends on the command.
    if (!positional.empty()) {
        options.command = positional.front();
        positional.erase(positional.begin());
    }
    if (help || options.command == "help") {
        // `help plot` takes its topic from the word after help; `plot --help` takes the command
        // itself. A topic without a text, the empty one included, brings the general help.
        const std::string topic =
            options.command == "help" && !positional.empty() ? positional.front() : options.command;
        const char* text = commandHelp(topic);
        std::cout << (text != nullptr ? text : generalHelp());
        std::exit(kDone);
    }
    if (options.command.empty())
        refuse("no command given (summary, nodes, edges, genome, blocks, plot, pairs or tree)");
    // The help table doubles as the list of valid commands, so a command without a text there
    // cannot be run.
    if (commandHelp(options.command) == nullptr) refuse("unknown command '" + options.command + "'");
    if (options.command == "plot") {
        // The kind has to come off the list before the configuration file is looked for; otherwise
        // `plot dotplot` would take dotplot as that file's name.
        if (positional.empty()) refuse("plot needs a kind: heatmap, dotplot, degrees or synteny");
        options.kind = positional.front();
        positional.erase(positional.begin());
        if (options.kind != "heatmap" && options.kind != "dotplot" && options.kind != "degrees" &&
            options.kind != "synteny") {
            refuse("unknown plot kind '" + options.kind + "' (heatmap, dotplot, degrees or synteny)");
        }
    }
    if (positional.size() > 1) refuse("more than one configuration file given");
    if (!positional.empty()) options.configFile = positional.front();
    // The options that narrow the records. --x-region and --y-region are not among them and have
    // their own checks further down.
    const bool filters =
        !options.pair.empty() || !options.species.empty() || !options.toplevel.empty() || !options.region.empty();
    if (filters && options.command == "summary") refuse("summary takes no filters");
    if (filters && (options.command == "pairs" || options.command == "tree"))
        refuse(options.command + " takes no filters");
    // This already keeps --pair from nodes, genome, report and the other plot kinds, so the later
    // checks on the pair matter for blocks --multi and for its use beside --species.
    if (!options.pair.empty() && !(options.command == "edges" || options.command == "blocks" || options.kind == "dotplot")) {
        refuse("--pair is an option of edges, blocks and plot dotplot");
    }
    const bool blocks = options.command == "blocks", synteny = options.kind == "synteny";
    if (blocks && (!options.species.empty() || !options.toplevel.empty() || !options.region.empty()))
        refuse("blocks takes no filter but --pair");
    const bool report = options.command == "report";
    // Every command that hands options.blocks on is let through here; a new one that does so must
    // be added, or its users cannot set the two lengths.
    if (options.blockOptions && !blocks && !synteny && !report)
        refuse("--max-gap and --min-length are options of blocks, plot synteny and report");
    if (report && (!options.pair.empty() || !options.species.empty() || !options.toplevel.empty() ||
                   !options.region.empty() || options.elements || !options.xRegion.empty() ||
                   !options.yRegion.empty() || options.resolution > 0 || options.fileOrder))
        refuse("report takes no filters: it holds every species and pair");
    if ((!options.bedPrefix.empty() || options.conservation) && !blocks)
        refuse("--bed-prefix and --summary are options of blocks");
    if (options.multi && !blocks) refuse("--multi is an option of blocks");
    // The commands let through also have Reads::names set in runCommand. load() applies the
    // circular setting only in that branch, so the two lists must stay in step.
    if (options.circular && !blocks && !synteny && options.kind != "dotplot")
        refuse("--circular is an option of blocks, plot synteny and plot dotplot");
    if (options.circular && options.multi) refuse("blocks --multi reads every sequence as linear: no --circular");
    if (options.repeatsGiven && !synteny) refuse("--repeats is an option of plot synteny");
    // Needed because these values are read in multiBlocks alone; without the refusal they would be
    // ignored in silence.
    if ((options.minGenomes > 0 || options.permutations || !options.gffPrefix.empty() || !options.fastaFolder.empty()) &&
        !options.multi)
        refuse("--min-genomes, --permutations, --gff and --fasta are options of blocks --multi");
    if (options.multi && (!options.pair.empty() || !options.bedPrefix.empty()))
        refuse("blocks --multi takes all species at once: no --pair, no --bed-prefix");
    if (options.permutations && options.conservation) refuse("--permutations and --summary together");
    // Looks only at plot synteny, where --species has another meaning than elsewhere: an ordered
    // list of genomes with commas, split in runCommand, instead of one species.
    if (synteny && (!options.pair.empty() || !options.toplevel.empty() || !options.region.empty() ||
                    !options.xRegion.empty() || !options.yRegion.empty() || options.resolution > 0))
        refuse("plot synteny takes no filter but --species");
    if (options.command == "plot" && !synteny &&
        (!options.species.empty() || !options.toplevel.empty() || !options.region.empty())) {
        // --region on a dot plot is most likely meant as a zoom, so the message names the two
        // options that do it.
        refuse(options.kind == "dotplot" && !options.region.empty()
                   ? "plot dotplot zooms with --x-region and --y-region"
                   : "plot takes no filters but --pair");
    }
    // Synteny passes as a whole because the check above has already refused the two regions and
    // the resolution for it, which leaves --file-order.
    if ((!options.xRegion.empty() || !options.yRegion.empty() || options.resolution > 0 || options.fileOrder) &&
        options.kind != "dotplot" && !synteny) {
        refuse("--x-region, --y-region, --resolution and --file-order are options of plot dotplot");
    }
    // By now just the edges command can have both: blocks and the dot plot have refused --species
    // further up.
    if (!options.pair.empty() && !options.species.empty()) refuse("--pair and --species together");
    if (options.elements && options.command != "edges") refuse("--elements is an option of edges");
    if (options.command == "genome" && (!options.pair.empty() || !options.toplevel.empty() || !options.region.empty()))
        refuse("genome takes no filter but --species");
    if (!options.toplevel.empty() && !options.region.empty()) refuse("--toplevel and --region together");
    return options;
}

// Commas are dropped wherever they stand, so "20,000" becomes "20000" and gives 20000. This is why
// it does not share wholeNumber, which refuses them; the lower bound, too, is the caller's here.
int64_t basesOption(const std::string& option, const std::string& text, int64_t least) {
    std::string digits;
    for (char c : text) {
        if (c != ',') digits.push_back(c);
    }
    char* end = nullptr;
    // For a number too large for long long, strtoll returns the largest value there is, which the
    // upper bound below then refuses, so errno need not be looked at.
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    // The sign tests catch what the range would let through: "+5", and "-0" where the least value
    // is 0. A unit as in "5kb" leaves `end` on the k and is refused.
    if (digits.empty() || *end != '\0' || digits[0] == '-' || digits[0] == '+' || value < least ||
        value > 2147483647) {
        refuse(option + " needs a number of bases from " + std::to_string(least) + " to 2147483647, not '" + text +
               "'");
    }
    return value;
}

// The one place where the 0 of Options::threads is turned into a number, so that code calling
// runTasks or a writer does not see it.
unsigned threadsOf(const Options& options) {
    return options.threads > 0 ? options.threads : trelvik::availableCores();
}

// Everything read for one command. The plot, summary and report code gets pointers or references
// into it, so it has to outlive those calls; runCommand keeps it as a local to its end.
struct Run {
    RunConfig config;
    ViewGraph graph;
    // Empty when the command does not want the counts or when no counts file is configured. Users
    // then pass nullptr and the hit figures are left out.
    std::optional<HceTables> hce;
};

// What a command reads beyond the dump's species, toplevels and nodes.
struct Reads {
    // The flags keep a command from opening files it does not need: genome, for instance, works
    // without hub, star or counts file.
    bool hub = false;
    bool edges = false;  // the dump's edges, and the star files checked against them
    bool names = false;  // the sequence files' names of the toplevels
    bool hce = false;
};

// Reads the configuration, then the dump, then whatever `reads` asks for. The dump comes first
// because the other files are attached to the graph made from it. A file that cannot be used ends
// in an InputError, while a bad --circular value is refused as a command line error.
Run load(const Options& options, const Reads& reads) {
    Run run;
    run.config = readRunConfig(options.configFile);
    RunConfig& config = run.config;
    // The command line's file names replace the configuration's before the first of these files is
    // opened, so the code below looks at `config` alone.
    if (options.dump) config.dump = *options.dump;
    if (options.hub) config.hub = *options.hub;
    if (options.stars) config.starTemplate = *options.stars;
    if (options.hce) config.hce = *options.hce;
    if (config.dump.empty()) {
        throw InputError(config.configFile,
                         "no dump setting: trelvik-view reads the dump of the run (--dump names it)");
    }
    run.graph = readDumpGraph(config, options.sections, reads.edges, threadsOf(options));
    if (reads.names) {
        // The names are attached before markCircular runs because the circular setting may list
        // sequences by name.
        attachSequenceNames(run.graph, config, threadsOf(options));
        // A setting the command line gives is not read from the file.
        std::string error;
        if (options.circular) {
            // The same fault gets a different status by where the value came from: 1 when typed on
            // the command line, 2 when it stands in the configuration file.
            if (!markCircular(run.graph, *options.circular, error)) refuse("--circular: " + error);
        } else if (!markCircular(run.graph, config.circular, error)) {
            throw InputError(config.configFile, "circular setting: " + error);
        }
    }
    if (reads.hub) {
        if (config.hub.empty()) throw InputError(config.configFile, "no hubname setting (--hub names the hub file)");
        attachHub(run.graph, readHubFile(config.hub), config.hub);
    }
    if (reads.edges) {
        // Each species' star file against its own edges: side by side.
        const size_t count = run.graph.species.size();
        // Each task passes its own species index, so no two tasks attach to the same species.
        // taskThreads gets the species count as well as the thread setting, as there are no more
        // tasks than species.
        trelvik::runTasks(count, trelvik::taskThreads(count, threadsOf(options)), [&](size_t s) {
            const std::string name = starFileName(config.starTemplate, run.graph.species[s].organismId);
            attachStar(run.graph, s, readStarFile(name), name);
        });
    }
    // A missing setting is no error here, unlike the hub's: the counts are an extra, and their
    // absence leaves run.hce empty.
    if (reads.hce && !config.hce.empty()) {
        run.hce = readHceTables(config.hce);
        std::vector<int32_t> numbers;
        for (const ViewSpecies& species : run.graph.species) numbers.push_back(species.number);
        // The vectors are compared element by element, so the order counts too: 1, 2, 3 against 1,
        // 3, 2 is refused. Without this, counts could be shown under the wrong species.
        if (run.hce->numbers != numbers) {
            throw InputError(config.hce, "its species numbers are not those of " + config.configFile +
                                             " (a counts file of another run?)");
        }
    }
    return run;
}

// Turns what the user typed into an index of graph.species. It never hands back a negative number,
// so callers may index with the result straight away; an unknown key ends the program with a
// message that lists the organism IDs.
int32_t speciesOption(const ViewGraph& graph, const std::string& key) {
    const int32_t found = graph.findSpecies(key);
    if (found < 0) {
        std::string known;
        for (const ViewSpecies& species : graph.species) known += (known.empty() ? "" : ", ") + species.organismId;
        refuse("no species '" + key + "' in this run (it has " + known + ")");
    }
    return found;
}

// Splits at the first comma; with "A,B,C" the second key is "B,C" and is looked up as such. The
// order is kept, first the from side or x axis, then the to side or y axis. Naming one species
// twice is accepted here, and blocks refuses it on its own.
std::pair<int32_t, int32_t> pairOption(const ViewGraph& graph, const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) refuse("--pair needs two species, as A,B");
    return {speciesOption(graph, text.substr(0, comma)), speciesOption(graph, text.substr(comma + 1))};
}

// A sequence of the species (or of any, species -1) with this name or identifier.
bool knownToplevel(const ViewGraph& graph, int32_t species, const std::string& name) {
    for (size_t s = 0; s < graph.species.size(); ++s) {
        // A species of -1 makes the first half false, so nothing is skipped. The cast is reached
        // only for a number that is not negative.
        if (species >= 0 && static_cast<size_t>(species) != s) continue;
        for (const ViewToplevel& toplevel : graph.species[s].toplevels)
            if (toplevel.calledBy(name)) return true;
    }
    return false;
}

// Resolves the filter texts against the graph. Fields whose option was not given keep the defaults
// of RecordFilter, so without any filter option the result equals RecordFilter{}. The species is
// settled first because the sequence lookups search in it.
RecordFilter filterOptions(const Options& options, const ViewGraph& graph) {
    RecordFilter filter;
    if (!options.pair.empty()) std::tie(filter.fromSpecies, filter.toSpecies) = pairOption(graph, options.pair);
    if (!options.species.empty()) filter.fromSpecies = speciesOption(graph, options.species);
    if (!options.toplevel.empty()) filter.toplevel = options.toplevel;
    // The whole text is tried as a name before it is split. For "chr1:1-5000" no sequence has that
    // name as a rule, and parseRegion takes it apart; if one is called exactly that, the whole
    // sequence is meant.
    if (!options.region.empty() && knownToplevel(graph, filter.fromSpecies, options.region)) {
        filter.toplevel = options.region;  // a name that itself holds ':' and '-'
    } else if (!options.region.empty()) {
        std::string error;
        if (!parseRegion(options.region, filter, error)) refuse(error);
    }
    // Comes last so that whichever option set the name, it is looked up before any output is
    // opened. A misspelt name would otherwise give an empty result that looks like a true one.
    if (!filter.toplevel.empty()) {
        if (!knownToplevel(graph, filter.fromSpecies, filter.toplevel))
            refuse("no toplevel '" + filter.toplevel + "' in " +
                   (filter.fromSpecies >= 0 ? "that species" : "this run"));
    }
    return filter;
}

// Standard output, or the named file.
class Output {
public:
    // An unopenable file ends the program here, so a constructed Output can be written to without
    // a check. The path is kept because an empty one also tells stream() and close() to use
    // standard output, in which case file_ stays unopened.
    explicit Output(const std::string& path) : path_(path), buffer_(file_), stream_(&buffer_) {
        if (path.empty()) return;
        if (!file_.open(path)) {
            std::cerr << path << ": cannot be written: " << std::strerror(errno) << '\n';
            std::exit(kBadOutput);
        }
    }
    std::ostream& stream() { return path_.empty() ? std::cout : stream_; }
    // Must be called once writing is done, and its result used: write errors are gathered while
    // writing and reported here and nowhere earlier. The result is an exit status, ready to be
    // returned.
    int close() {
        stream().flush();
        // For a file both halves are needed: closing can fail on text still held in the
        // BufferedFile, and the stream remembers a write that failed before. Closing comes first
        // in the expression so that it happens even when the stream has already failed.
        const bool failed = path_.empty() ? std::cout.fail() : !file_.close() || stream_.fail();
        if (failed) {
            std::cerr << (path_.empty() ? "standard output" : path_) << ": write error\n";
            return kBadOutput;
        }
        return kDone;
    }

private:
    // A large output leaves the page cache behind its writing, as the
    // run's own outputs do.
    class FileBuffer : public std::streambuf {
    public:
        explicit FileBuffer(trelvik::BufferedFile& file) : file_(file) {}

    protected:
        // No put area is ever set, so every character written singly arrives here and goes
        // straight to the file, which does the buffering. A call with eof carries no character; it
        // answers with something other than eof, which means success.
        int_type overflow(int_type c) override {
            if (!traits_type::eq_int_type(c, traits_type::eof())) file_.put(traits_type::to_char_type(c));
            return file_.good() ? traits_type::not_eof(c) : traits_type::eof();
        }
        // Passes blocks on whole instead of character by character through overflow(). Returning 0
        // after a failure makes the ostream set its error state, which close() reads.
        std::streamsize xsputn(const char* data, std::streamsize size) override {
            file_.write(data, static_cast<size_t>(size));
            return file_.good() ? size : 0;
        }

    private:
        trelvik::BufferedFile& file_;
    };

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the buffer refers to the file and the stream points to the buffer, so each must
    // exist before, and outlive, the one that uses it.
    std::string path_;
    trelvik::BufferedFile file_;
    FileBuffer buffer_;
    std::ostream stream_;
};

// pairs and tree read the configuration and the pairs table alone.
int runPairCommand(const Options& options) {
    const RunConfig config = readRunConfig(options.configFile);
    const PairFigures figures = readPairFigures(config);
    // The two commands have nothing to print without the table, so its absence is an error here,
    // whereas summary just leaves its section out.
    if (!figures.present)
        throw InputError(figures.table, "cannot open: no pairs table (trelvik-align writes it beside the hits list "
                                        "named by the configuration's hits setting)");
    Output output(options.output);
    if (options.command == "pairs") {
        // For tree, the writing happens in the else-if condition below: its initializer runs
        // whatever number comes back, and the body adds no more than a note. Pairs without a row
        // do not change the exit status.
        writePairFigures(config, figures, output.stream());
    } else if (const size_t unknown = writeIdentityTree(config, figures, output.stream()); unknown > 0) {
        std::cerr << "trelvik-view: " << unknown << " species pairs have no row in " << figures.table
                  << "; they were taken as unrelated (distance 1)\n";
    }
    return output.close();
}

// blocks --multi: the occurrences, the permutations or the summary on the
// output, and the GFF3 and FASTA files.
int multiBlocks(const Options& options, const Run& run, std::ostream& out) {
    // The order of work is check, compute, read the letters, write the main output, then the side
    // files. The main output belongs to the caller, which closes it; the GFF3 and FASTA files are
    // opened and closed here one at a time.
    const ViewGraph& graph = run.graph;
    const auto count = static_cast<int32_t>(graph.species.size());
    if (count < 2) refuse("blocks --multi needs two species or more");
    // 0 passes both tests and means all genomes. With three species, 2 and 3 are accepted, and 1
    // and 4 refused.
    if (options.minGenomes > count || options.minGenomes == 1)
        refuse("--min-genomes needs a number from 2 to " + std::to_string(count) + ", not " +
               std::to_string(options.minGenomes));
    const MultiBlockSettings settings{options.blocks, options.minGenomes};
    const MultiBlocks found = findMultiBlocks(graph, settings, threadsOf(options));
    // The letters first: a sequence file that cannot give them stops the
    // command before any line is written.
    std::vector<std::vector<std::string>> letters(graph.species.size());
    // letters[s] holds the sequences of species s. Each task fills its own slot of a vector
    // already at full size, so the tasks need no lock. Without --fasta the slots stay empty, as
    // nothing reads them.
    if (!options.fastaFolder.empty()) {
        trelvik::runTasks(letters.size(), trelvik::taskThreads(letters.size(), threadsOf(options)), [&](size_t s) {
            letters[s] = readSequenceLetters(graph, run.config, static_cast<int32_t>(s));
        });
    }
    if (options.conservation)
        writeMultiBlockSummary(graph, found, settings, out);
    else if (options.permutations)
        writePermutations(graph, found, out);
    else
        writeMultiBlocks(graph, found, out);
    // The test for a prefix sits in the loop condition, so without --gff the loop body never runs.
    for (int32_t s = 0; !options.gffPrefix.empty() && s < count; ++s) {
        Output gff(options.gffPrefix + graph.species[static_cast<size_t>(s)].organismId + ".gff3");
        writeBlockGff(graph, found, s, gff.stream());
        // Checked file by file: the first that cannot be written ends the command, close() having
        // named it already.
        if (gff.close() != kDone) return kBadOutput;
    }
    if (options.fastaFolder.empty()) return kDone;
    // A folder that exists is fine, and its files of the same names are written anew. mkdir makes
    // one level only: for out/blocks the folder out must be there. If the name belongs to a plain
    // file, the error is EEXIST too, and opening the first block's file then fails with a message.
    if (mkdir(options.fastaFolder.c_str(), 0777) != 0 && errno != EEXIST) {
        std::cerr << options.fastaFolder << ": cannot be made: " << std::strerror(errno) << '\n';
        return kBadOutput;
    }
    // Block numbers start at 1, and the file names follow them: block1.fa up to the block count.
    // With no blocks the folder is made and stays as it was.
    for (int32_t block = 1; block <= found.blockCount; ++block) {
        Output fasta(options.fastaFolder + "/block" + std::to_string(block) + ".fa");
        writeBlockFasta(graph, found, block, letters, fasta.stream());
        if (fasta.close() != kDone) return kBadOutput;
    }
    return kDone;
}

// One line on standard error for the records a command left out because a
// range of theirs lies outside its sequence (a hit the run used past a
// toplevel's end or before its start): BED readers would refuse the line.
void warnLeftOut(int64_t count, const char* one, const char* many, const char* why) {
    // Silent for 0, so callers pass their count without testing it. The note goes to standard
    // error and so does not mix with the records on standard output.
    if (count > 0)
        std::cerr << "trelvik-view: left out " << count << ' ' << (count == 1 ? one : many) << ' ' << why << '\n';
}

// Decides what to read, loads it, makes the picture or page as one text, and then opens the output
// and writes. The value returned is the exit status. Commands that write line by line do so in the
// chain at the end; plot and report come to its last branch with their text ready.
int runCommand(const Options& options) {
    const std::string& command = options.command;
    // Handled before load() because these two need no dump and must work where it is absent.
    if (command == "pairs" || command == "tree") return runPairCommand(options);
    const bool summary = command == "summary";
    Reads reads;
    const bool synteny = options.kind == "synteny";
    const bool report = command == "report";
    // Among the plots, heatmap and degrees do without the hub file. Every other command starts
    // with it set, and genome clears it again below.
    reads.hub = command != "plot" || options.kind == "dotplot" || synteny;
    reads.edges = summary || command == "edges" || command == "blocks" || options.kind == "dotplot" ||
                  options.kind == "heatmap" || synteny || report;
    reads.names = command == "nodes" || command == "edges" || command == "genome" || command == "plot" ||
                  command == "blocks" || report;
    reads.hce = summary || options.kind == "heatmap" || report;
    if (command == "genome") reads.hub = false;
    Run run = load(options, reads);
    const ViewGraph& graph = run.graph;
    std::string text;
    if (command == "plot") {
        if (options.kind == "heatmap") {
            // The pointer leads into run.hce and is null without counts, which the heat map takes
            // as having no hit figures to show.
            text = heatmapSvg(graph, run.hce ? &run.hce->hits : nullptr, threadsOf(options));
        } else if (options.kind == "dotplot") {
            if (graph.species.empty()) refuse("the run has no species to plot");
            DotPlotOptions plot;
            // With a single species the plot sets it against itself; index 1 would lie outside the
            // vector.
            plot.y = graph.species.size() > 1 ? 1 : 0;
            // Must come before the two regions are resolved, since each region is looked up in the
            // species of its axis.
            if (!options.pair.empty()) std::tie(plot.x, plot.y) = pairOption(graph, options.pair);
            std::string error;
            if (!options.xRegion.empty() &&
                !findPlotRegion(graph.species[static_cast<size_t>(plot.x)], options.xRegion, plot.xRegion, error))
                refuse("--x-region: " + error);
            if (!options.yRegion.empty() &&
                !findPlotRegion(graph.species[static_cast<size_t>(plot.y)], options.yRegion, plot.yRegion, error))
                refuse("--y-region: " + error);
            plot.resolution = options.resolution;
            plot.fileOrder = options.fileOrder;
            text = dotPlotSvg(graph, plot);
        } else if (synteny) {
            SyntenyPlotOptions plot;
            plot.blocks = options.blocks;
            plot.fileOrder = options.fileOrder;
            plot.repeats = options.repeats == "hide" ? RepeatRibbons::hide
                           : options.repeats == "show" ? RepeatRibbons::show
                                                       : RepeatRibbons::thin;
            if (options.species.empty()) {
                // With 15 species and the default of 12 that the help text gives, 12 are drawn and
                // leftOut is 3, which the picture mentions. With fewer species than the default,
                // leftOut is 0.
                const size_t drawn = std::min(graph.species.size(), kSyntenyDefaultGenomes);
                for (size_t s = 0; s < drawn; ++s) plot.species.push_back(static_cast<int32_t>(s));
                plot.leftOut = graph.species.size() - drawn;
            }
            // Walks over the list with commas. For "hsa,mmu" the first comma is at 3 and gives
            // hsa; from 4 none is found, min turns npos into the length 7 and gives mmu; `from`
            // becomes 8, past the length, and the loop ends. The <= lets a trailing comma yield an
            // empty last name, which is looked up like the others instead of being dropped.
            for (size_t from = 0; !options.species.empty() && from <= options.species.size();) {
                const size_t comma = std::min(options.species.find(',', from), options.species.size());
                plot.species.push_back(speciesOption(graph, options.species.substr(from, comma - from)));
                from = comma + 1;
            }
            // Tested after both ways of filling the list, so it catches a run of one species as
            // well as a --species value with one name.
            if (plot.species.size() < 2) refuse("plot synteny needs two species or more");
            text = syntenyPlotSvg(graph, plot, threadsOf(options));
        } else {
            text = degreeHistogramSvg(graph);
        }
    } else if (report) {
        trelvik::report::ReportInput input;
        // The input holds plain pointers into `run`, which stays alive past the call; nothing is
        // handed over.
        input.graph = &graph;
        input.config = &run.config;
        input.hits = run.hce ? &run.hce->hits : nullptr;
        input.blocks = options.blocks;
        input.reportFile = options.output.empty() ? "report.html" : options.output;
        input.threads = threadsOf(options);
        text = trelvik::report::reportHtml(input);
    }
    std::vector<std::pair<int32_t, int32_t>> blockPairs;
    if (command == "blocks" && !options.pair.empty()) {
        blockPairs.push_back(pairOption(graph, options.pair));
        // Blocks are sought between two genomes, so a species against itself is refused here,
        // although edges accepts such a pair.
        if (blockPairs[0].first == blockPairs[0].second) refuse("--pair needs two different species");
    }
    // Without --pair, every pair once with the species configured first as A: three species give
    // (0,1), (0,2) and (1,2). Starting b at a + 1 leaves out a species with itself and the
    // mirrored pair.
    for (size_t a = 0; command == "blocks" && options.pair.empty() && a < graph.species.size(); ++a) {
        for (size_t b = a + 1; b < graph.species.size(); ++b)
            blockPairs.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
    const RecordFilter filter =
        summary || command == "plot" || command == "blocks" ? RecordFilter{} : filterOptions(options, graph);
    // Opened after loading, the option lookups and the drawing of the picture or page, so that an
    // error in those steps ends the command before the output file is touched.
    Output output(options.output);
    std::ostream& out = output.stream();
    if (summary) {
        writeSummary(graph, options.configFile, run.hce ? &*run.hce : nullptr, out);
        // Read from the same configuration as the rest, but optional: without a pairs table the
        // section is left out and no error is raised.
        if (const PairFigures figures = readPairFigures(run.config); figures.present) {
            out << "\nIdentity per species pair (" << figures.table
                << ": identical letters over the columns of the\n"
                   "pair's hits of primary alignments, indel letters counted; share of each genome in the alignments)\n";
            printPairFigures(run.config, figures, out);
        }
    } else if (command == "nodes") {
        int64_t leftOut = 0;
        writeNodes(graph, filter, out, &leftOut);
        warnLeftOut(leftOut, "node whose element range lies outside its sequence",
                    "nodes whose element ranges lie outside their sequences", "(bedtools would refuse them)");
    } else if (command == "edges") {
        int64_t leftOut = 0;
        writeBedpe(graph, filter, options.elements ? BedpeRanges::elements : BedpeRanges::hits, out,
                   threadsOf(options), &leftOut);
        if (options.elements)
            warnLeftOut(leftOut, "edge whose element ranges lie outside their sequences",
                        "edges whose element ranges lie outside their sequences", "(bedtools would refuse them)");
        else
            warnLeftOut(leftOut, "edge whose regions lie outside their sequences",
                        "edges whose regions lie outside their sequences", "(bedtools would refuse them)");
    } else if (command == "genome") {
        writeGenome(graph, filter.fromSpecies, out);
    } else if (command == "blocks" && options.multi) {
        // On failure the status is returned directly, as the message has been printed already; on
        // success control goes on to close the main output below.
        if (const int status = multiBlocks(options, run, out); status != kDone) return status;
    } else if (command == "blocks") {
        int64_t leftOut = 0;
        std::vector<SyntenyBlock> found =
            findAllBlocks(graph, blockPairs, options.blocks, threadsOf(options), &leftOut);
        warnLeftOut(leftOut, "edge whose regions lie outside their sequences",
                    "edges whose regions lie outside their sequences",
                    "from the blocks (bedtools would refuse the lines of blocks reaching there)");
        // Changes `found` in place, so it has to run before the conservation figures, the block
        // lines and the BED files, all of which read the joined blocks.
        joinAcrossOrigins(graph, found, options.blocks);
        if (options.conservation)
            writeConservation(graph, conservation(graph, found, blockPairs, options.blocks, threadsOf(options)),
                              options.blocks, out);
        else
            writeBlocks(graph, found, out);
        // Marks the species that take part in a pair. With --pair just two get a BED file; without
        // it, in a run of two species or more, all do.
        std::vector<char> named(graph.species.size(), 0);
        for (const auto& [a, b] : blockPairs) named[static_cast<size_t>(a)] = named[static_cast<size_t>(b)] = 1;
        for (size_t s = 0; !options.bedPrefix.empty() && s < graph.species.size(); ++s) {
            if (!named[s]) continue;
            Output bed(options.bedPrefix + graph.species[s].organismId + ".bed");
            writeBlockBed(graph, found, static_cast<int32_t>(s), bed.stream());
            // Each BED file is closed and checked before the next is opened; a failure ends the
            // command with the output status.
            if (bed.close() != kDone) return kBadOutput;
        }
    } else {
        // Reached by plot and report, whose text was built above.
        out << text;
    }
    // The last write errors come to light here, so the result is the exit status of the command.
    return output.close();
}

}  // namespace

int main(int argc, char** argv) {
    // Edge arrays are built and freed species by species.
    trelvik::tuneHeap();
    // Outside the try block because bad options end the process through refuse() and do not throw.
    const Options options = parseCommandLine(argc, argv);
    try {
        return runCommand(options);
    } catch (const InputError& error) {
        // The message is printed without the program's name, since an InputError is made with the
        // name of the file at fault.
        std::cerr << error.what() << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "trelvik-view: out of memory\n";
    }
    // Reached only after one of the handlers above; a normal run has returned from inside the try
    // block.
    return kBadInput;
}
