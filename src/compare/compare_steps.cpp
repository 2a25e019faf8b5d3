/*
 * Turns the options, species ids, settings and folder of one comparison into an ordered list of
 * steps; no program is started here. Alignment comes first, then the graph built from its hits,
 * then trelvik-view steps that read that graph. Each trelvik-view result is recorded twice: in the
 * command, as the program is given the path, and in the step's outputs, as this process sees it.
 * The two forms have to name the same file.
 */
#include "compare/compare_steps.h"

namespace trelvik::compare {

namespace {

// Dot plots of every pair are drawn up to this many pairs (6 genomes);
// beyond, one file a pair would swamp the folder, and the report draws any
// pair on request.
constexpr size_t kMostDotPlotPairs = 15;

// The last steps, each one command of trelvik-view writing one file; a step
// runs once its command is ready in trelvik-view.
struct LastStep {
    // Serves both as the trelvik-view subcommand and as the step's key, so it must differ from the
    // keys used in plan(): stamps and logs go by key.
    const char* command;
    const char* title;
    const char* file;
    bool ready;
};
constexpr LastStep kLastSteps[] = {
    {"pairs", "identity of each pair (pairs.tsv)", "pairs.tsv", true},
    {"tree", "tree of the genomes (tree.nwk)", "tree.nwk", true},
    {"report", "report (report.html)", "report.html", true},
};

// The step list of one run.
class Planner {
public:
    Planner(const CompareOptions& options, const std::vector<std::string>& ids, const Settings& settings,
            const StepPlace& place)
        : options_(options), ids_(ids), settings_(settings), place_(place) {}

    // Every step, in order.
    std::vector<Step> plan() const {
        std::vector<Step> steps;
        const size_t pairs = pairsOf(ids_.size());
        const std::string title = "aligning " + std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs");
        Step align{"align", title + " (trelvik-align)", Reads::genomes, {}, {}, kAlignFailed};
        std::vector<std::string> args;
        // An empty option adds no flag, which leaves the choice to trelvik-align.
        if (!options_.preset.empty()) args.insert(args.end(), {"-x", options_.preset});
        if (!options_.aligner.empty()) args.insert(args.end(), {"--aligner", options_.aligner});
        if (!options_.jobs.empty()) args.insert(args.end(), {"--jobs", options_.jobs});
        args.push_back(place_.configArg);
        // The configuration is pushed before this, because what follows `--` is meant for
        // minimap2.
        if (!options_.minimap2Options.empty()) {
            args.push_back("--");
            args.insert(args.end(), options_.minimap2Options.begin(), options_.minimap2Options.end());
        }
        align.commands.push_back({"trelvik-align", args});
        steps.push_back(align);

        Step graph{"graph", "building the graph (trelvik)", Reads::hits, {{"trelvik", {place_.configArg}}}};
        graph.failure = kGraphFailed;
        // The dump is joined without a slash, so settings_.dump must already end in one. These
        // paths come from the settings, not from own().
        graph.outputs = {settings_.dump + "manifest.txt", settings_.hubname};
        steps.push_back(graph);

        Step edges{"edges", "edges (BEDPE) and genome files", Reads::graph};
        addView(edges, {"edges"}, "edges.bedpe");
        for (const std::string& id : ids_) addView(edges, {"genome", "--species", id}, "genomes/" + id + ".genome");
        edges.folder = own("genomes");
        steps.push_back(edges);

        Step blocks{"blocks", "synteny blocks (TSV, BED, summary)", Reads::graph};
        std::vector<std::string> table{"blocks"};
        for (const std::string& o : blockOptions()) table.push_back(o);
        std::vector<std::string> summary = table;
        // The summary was copied from the table's arguments before this, so the BED files are
        // asked for once, by the table command alone.
        table.insert(table.end(), {"--bed-prefix", given("blocks/")});
        summary.push_back("--summary");
        addView(blocks, table, "blocks.tsv");
        addView(blocks, summary, "blocks-summary.txt");
        // addView records just the `-o` file; the BED files written through the prefix have to be
        // listed by hand.
        for (const std::string& id : ids_) blocks.outputs.push_back(own("blocks/" + id + ".bed"));
        blocks.folder = own("blocks");
        steps.push_back(blocks);

        Step graphSummary{"summary", "summary of the graph", Reads::graph};
        addView(graphSummary, {"summary"}, "summary.txt");
        steps.push_back(graphSummary);

        Step pictures{"pictures", "pictures (heatmap, degrees, synteny", Reads::graph};
        addView(pictures, {"plot", "heatmap"}, "heatmap.svg");
        addView(pictures, {"plot", "degrees"}, "degrees.svg");
        std::vector<std::string> synteny{"plot", "synteny"};
        for (const std::string& o : blockOptions()) synteny.push_back(o);
        addView(pictures, synteny, "synteny.svg");
        // With 6 genomes there are 6 * 5 / 2 = 15 pairs and the plots are drawn; with 7 there are
        // 21 and none is.
        if (pairs <= kMostDotPlotPairs) {
            pictures.title += ", a dot plot of each pair";
            for (size_t a = 0; a < ids_.size(); ++a) {
                // Starting at a + 1 gives each pair once, the earlier id first: A, B, C yield A_B,
                // A_C and B_C. organismIds keeps such joined names distinct for the ids it makes.
                for (size_t b = a + 1; b < ids_.size(); ++b)
                    addView(pictures, {"plot", "dotplot", "--pair", ids_[a] + "," + ids_[b]},
                            "dotplots/" + ids_[a] + "_" + ids_[b] + ".svg");
            }
        }
        pictures.title += ")";
        // Set even when no dot plot is planned.
        pictures.folder = own("dotplots");
        steps.push_back(pictures);

        for (const LastStep& last : kLastSteps) {
            if (!last.ready) continue;
            Step step{last.command, last.title, Reads::graph};
            addView(step, {last.command}, last.file);
            steps.push_back(step);
        }
        return steps;
    }

private:
    // A result's path as the programs are given it, and as this process sees it.
    std::string given(const std::string& name) const { return place_.generated ? name : place_.out + '/' + name; }
    std::string own(const std::string& name) const { return place_.out + '/' + name; }

    // Shared by the block table, its summary and the synteny picture, so that all three are made
    // with the same limits.
    std::vector<std::string> blockOptions() const {
        std::vector<std::string> args;
        if (!options_.minLength.empty()) args.insert(args.end(), {"--min-length", options_.minLength});
        if (!options_.maxGap.empty()) args.insert(args.end(), {"--max-gap", options_.maxGap});
        return args;
    }

    // Appends the configuration last, after the `-o` pair that addView has added: `tree` becomes
    // `tree -o tree.nwk config.ini` in a generated folder.
    Command view(std::vector<std::string> args) const {
        args.push_back(place_.configArg);
        return {"trelvik-view", std::move(args)};
    }

    // A trelvik-view command of `step` writing the result `name`.
    void addView(Step& step, std::vector<std::string> args, const std::string& name) const {
        args.insert(args.end(), {"-o", given(name)});
        step.commands.push_back(view(std::move(args)));
        step.outputs.push_back(own(name));
    }


    // References, not copies: the caller's objects must outlive the Planner, which planSteps
    // ensures by using it within one expression.
    const CompareOptions& options_;
    const std::vector<std::string>& ids_;
    const Settings& settings_;
    const StepPlace& place_;
};

}  // namespace

std::vector<Step> planSteps(const CompareOptions& options, const std::vector<std::string>& ids,
                            const Settings& settings, const StepPlace& place) {
    return Planner(options, ids, settings, place).plan();
}

}  // namespace trelvik::compare
