/*
 * Turns a graph and its run configuration into the text of one HTML page. reportHtml finds the
 * synteny blocks, gathers the figures of each pair, builds the genome tree, packs each pair's hit
 * segments and blocks as base64, and writes all of it as one JSON object, which goes into the
 * template together with the style and script. The pair number of pairIndex ties the steps
 * together: figures, segments and blocks are parallel arrays, so a change to the order of one has
 * to be made in all of them.
 */
#include "report/report.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "parallel/ordered_tasks.h"
#include "report/hit_segments.h"
#include "report/packed_numbers.h"
#include "report/page_sources.h"
#include "report/pair_figures.h"
#include "report/pair_tree.h"
#include "report/run_folder.h"
#include "trelvik/version.h"
#include "pairs/pair_table.h"
#include "pictures/plot_kit.h"
#include "run/neighbour_joining.h"
#include "run/pair_figures.h"
#include "pictures/plots.h"

namespace trelvik::report {

namespace {

using std::string;

// JSON text; '<' escaped so that the data cannot close the script element holding it.
class Json {
public:
    Json& text(std::string_view value) {
        out_ += '"';
        // Unsigned, because as a negative char a byte of 0x80 or more would pass the test for
        // control bytes below 0x20.
        for (unsigned char c : value) {
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += static_cast<char>(c);
            } else if (c == '<') {
                out_ += "\\u003c";
            } else if (c < 0x20) {
                static constexpr char kHex[] = "0123456789abcdef";
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 15];
            } else {
                out_ += static_cast<char>(c);
            }
        }
        out_ += '"';
        fresh_ = false;
        return *this;
    }
    Json& number(int64_t value) {
        // The longest int64_t takes 20 characters with its sign. to_chars writes no terminating
        // zero, so the end it returns sets the length.
        char buffer[24];
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
        fresh_ = false;
        return *this;
    }
    // Shares and identities to four decimals, enough for a tenth of a percent.
    Json& fraction(double value) {
        // to_chars ignores the locale, so the decimal sign is the point that JSON requires.
        char buffer[32];
        out_.append(buffer,
                    std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4).ptr);
        fresh_ = false;
        return *this;
    }
    // Copies the value without escaping or checking it: for punctuation, null and numbers already
    // formatted.
    Json& raw(std::string_view value) {
        out_ += value;
        fresh_ = false;
        return *this;
    }
    // Writes its own separating comma, so the members of an object need no call of comma(). The
    // value has to follow directly.
    Json& key(std::string_view name) {
        comma();
        text(name);
        out_ += ':';
        fresh_ = true;
        return *this;
    }
    // Separates the items of an array or object: call before each.
    Json& comma() {
        if (!fresh_) out_ += ',';
        fresh_ = false;
        return *this;
    }
    Json& open(char bracket) {
        out_ += bracket;
        fresh_ = true;
        return *this;
    }
    Json& close(char bracket) {
        out_ += bracket;
        fresh_ = false;
        return *this;
    }
    string& str() { return out_; }

private:
    string out_;
    // True while no comma is due: at the start, after an opening bracket and after a key. Writing
    // a value clears it, and so does close, because the closed array or object is itself an item
    // of the one around it.
    bool fresh_ = true;
};

// Branch lengths of close genomes differ in the fourth decimal.
string sixDecimals(double value) {
    char buffer[32];
    return string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr);
}

// Read in binary, so that line ends come through unchanged; a file that cannot be opened ends the
// report with an InputError.
string fileText(const string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputError(path, "cannot be read again for the report");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// x0 rising; per segment its x0 step, length, y0 step and y1 - y0 (both
// signed), and the strand.
string packedSegments(const std::vector<HitSegment>& segments) {
    PackedNumbers packed;
    int64_t x = 0, y = 0;
    for (const HitSegment& s : segments) {
        // Steps from the segment before take fewer bytes than positions: a step of 200 needs two,
        // the position 3,000,000 four. The cast relies on the segments being sorted by x0, since a
        // negative step would wrap to a huge number.
        packed.add(static_cast<uint64_t>(s.x0 - x));
        packed.add(static_cast<uint64_t>(s.x1 - s.x0));
        packed.addSigned(s.y0 - y);
        packed.addSigned(s.y1 - s.y0);
        // Moves -1, 0 and 1 up to 0, 1 and 2, so that the strand fits an unsigned number of one
        // byte.
        packed.add(static_cast<uint64_t>(s.relative + 1));
        x = s.x0;
        y = s.y0;
    }
    return packed.base64();
}

// Blocks sorted by their a side, in positions along each genome: per block
// the signed steps of both starts, both lengths, the strand, edges and letters.
string packedBlocks(const view::ViewGraph& graph, const std::vector<view::SyntenyBlock>& blocks, size_t first,
                    size_t last) {
    PackedNumbers packed;
    int64_t x = 0, y = 0;
    // first and last bound one pair's blocks, last excluded; the steps start again from 0 with
    // each call, so each pair can be decoded by itself.
    for (size_t k = first; k < last; ++k) {
        const view::SyntenyBlock& block = blocks[k];
        const std::vector<int64_t> a = toplevelOffsets(graph.species[static_cast<size_t>(block.speciesA)]);
        const std::vector<int64_t> b = toplevelOffsets(graph.species[static_cast<size_t>(block.speciesB)]);
        // The toplevel's offset plus the start within it gives the position along the whole
        // genome.
        const int64_t x0 = a[static_cast<size_t>(block.toplevelA)] + block.startA;
        const int64_t y0 = b[static_cast<size_t>(block.toplevelB)] + block.startB;
        packed.addSigned(x0 - x);
        packed.add(static_cast<uint64_t>(block.endA - block.startA));
        packed.addSigned(y0 - y);
        packed.add(static_cast<uint64_t>(block.endB - block.startB));
        packed.add(static_cast<uint64_t>(block.strand + 1));
        packed.add(static_cast<uint64_t>(block.edges));
        packed.add(static_cast<uint64_t>(block.letters));
        x = x0;
        y = y0;
    }
    return packed.base64();
}

// The columns of a pairs table's row that are options of its alignment:
// every column but its files, stamps, counts and figures, found by name, so
// that an option the table gains shows without a change here.
string alignmentOptions(const pairs::PairRecord& row) {
    // A column not named here is shown as an option, so a new column that is not one has to be
    // added. The transparent std::less<> lets a string_view be looked up without building a
    // string.
    static const std::set<string, std::less<>> notOptions{
        "hits_file", "organism1", "organism2", "genome1_file", "genome1_size", "genome1_xxh3", "genome2_file",
        "genome2_size", "genome2_xxh3", "letters1", "letters2", "aligner", "aligner_version", "alignments", "hits",
        "aligned1", "aligned2", "covered1", "covered2", "identical", "columns", "primary_identical",
        "primary_columns", "identity", "hits_size", "hits_xxh3"};
    // Empty fields are kept, the last one included, so that names and values stay in step by
    // index: a line with two tabs gives three fields.
    auto fields = [](std::string_view line) {
        std::vector<std::string_view> out;
        for (size_t at = 0;;) {
            const size_t tab = line.find('\t', at);
            out.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
            if (tab == std::string_view::npos) return out;
            at = tab + 1;
        }
    };
    // The row is formatted as a table of its own, a heading line and a line of values, which are
    // then split side by side. The fields are views into this string, so it has to outlive them.
    const string table = pairs::formatPairTable({row});
    const size_t end = table.find('\n');
    std::string_view heading = std::string_view(table).substr(0, end);
    // Left in place, the '#' would become part of the first column's name and keep it from being
    // found in notOptions.
    if (heading.starts_with('#')) heading.remove_prefix(1);
    std::string_view values = std::string_view(table).substr(end + 1);
    if (values.ends_with('\n')) values.remove_suffix(1);
    const std::vector<std::string_view> names = fields(heading), cells = fields(values);
    string aligner, converter;
    for (size_t k = 0; k < names.size() && k < cells.size(); ++k) {
        if (notOptions.contains(names[k])) continue;
        // The aligner's own options go after its name as they stand; the other columns are spelled
        // as options of trelvik-align.
        if (names[k] == "aligner_options") {
            aligner = row.aligner + " " + string(cells[k]);
            continue;
        }
        // A column named min_length holding 50 would read "--min-length 50".
        string option = "--" + string(names[k]);
        std::replace(option.begin(), option.end(), '_', '-');
        converter += (converter.empty() ? "trelvik-align " : " ") + option + " " + string(cells[k]);
    }
    return aligner + (aligner.empty() || converter.empty() ? "" : "; ") + converter;
}

// Each distinct value of the pairs: [value, pairs, [up to three pair indexes]].
void distinctValues(Json& json, const std::vector<std::pair<string, size_t>>& values) {
    // order keeps the values as they first appear, where the map alone would sort them. Values x,
    // y, x, x, x of pairs 0 to 4 give ["x",4,[0,2,3]] and ["y",1,[1]].
    std::map<string, std::vector<size_t>> by;
    std::vector<string> order;
    for (const auto& [value, pair] : values) {
        auto& pairs = by[value];
        if (pairs.empty()) order.push_back(value);
        pairs.push_back(pair);
    }
    json.open('[');
    for (const string& value : order) {
        const std::vector<size_t>& pairs = by[value];
        json.comma().open('[').text(value).raw(",").number(static_cast<int64_t>(pairs.size())).raw(",[");
        for (size_t k = 0; k < pairs.size() && k < 3; ++k)
            json.raw(k > 0 ? "," : "").number(static_cast<int64_t>(pairs[k]));
        json.raw("]").close(']');
    }
    json.close(']');
}

// Whether the configuration's species are the graph's, in its order: the
// tree of the pairs table's identities then orders the graph's species.
bool sameSpecies(const view::ViewGraph& graph, const view::RunConfig& config) {
    if (graph.species.size() != config.species.size()) return false;
    for (size_t s = 0; s < graph.species.size(); ++s)
        if (graph.species[s].organismId != config.species[s].organismId) return false;
    return true;
}

}  // namespace

// input.graph and input.config must be set. input.hits may be null: the pairs then keep -1 hits
// and hasHits is written as 0.
string reportHtml(const ReportInput& input) {
    const view::ViewGraph& graph = *input.graph;
    const view::RunConfig& config = *input.config;
    const size_t n = graph.species.size();

    std::vector<std::pair<int32_t, int32_t>> pairList;
    // The same order as pairIndex and pairFigures.
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) pairList.emplace_back(static_cast<int32_t>(a), static_cast<int32_t>(b));
    const std::vector<view::SyntenyBlock> blocks = view::findAllBlocks(graph, pairList, input.blocks, input.threads);
    const view::Conservation kept = view::conservation(graph, blocks, pairList, input.blocks);
    const view::PairFigures table = config.hits.empty() ? view::PairFigures{} : view::readPairFigures(config);
    const TableFigures fromTable{&config, &table};
    std::optional<view::SharedLetters> shared;
    // Left empty when each pair has a row in the table; pairFigures then gets a null pointer.
    if (needsGraphShares(graph, fromTable)) shared = view::sharedLetters(graph, input.threads);
    std::vector<PairFigures> pairs = pairFigures(graph, shared ? &*shared : nullptr, input.hits, fromTable);

    // Blocks come sorted by species a, then b's are mixed by position: each
    // pair's gathered in pair order, stably.
    std::vector<size_t> blockOrder(blocks.size());
    for (size_t k = 0; k < blocks.size(); ++k) blockOrder[k] = k;
    std::stable_sort(blockOrder.begin(), blockOrder.end(), [&](size_t l, size_t r) {
        return pairIndex(static_cast<size_t>(blocks[l].speciesA), static_cast<size_t>(blocks[l].speciesB), n) <
               pairIndex(static_cast<size_t>(blocks[r].speciesA), static_cast<size_t>(blocks[r].speciesB), n);
    });
    std::vector<view::SyntenyBlock> byPair;
    for (size_t k : blockOrder) byPair.push_back(blocks[k]);
    // Counts are entered one place up, so that the running sum below turns them into starts:
    // counts 2, 0, 3 become 0, 2, 2, 5, and the blocks of pair p lie from pairStart[p] up to, not
    // including, pairStart[p + 1].
    std::vector<size_t> pairStart(pairs.size() + 1, 0);
    for (const view::SyntenyBlock& block : byPair)
        ++pairStart[pairIndex(static_cast<size_t>(block.speciesA), static_cast<size_t>(block.speciesB), n) + 1];
    for (size_t p = 0; p < pairs.size(); ++p) {
        pairStart[p + 1] += pairStart[p];
        pairs[p].blocks = static_cast<int64_t>(pairStart[p + 1] - pairStart[p]);
    }

    // The tree of trelvik-view tree when the run has identities, else one of the shares.
    const bool byIdentity = table.present && sameSpecies(graph, config);
    GenomeTree tree;
    if (byIdentity) {
        tree = midpointRooted(view::neighbourJoining(view::identityDistances(config, table)));
    } else {
        std::vector<std::vector<double>> distance(n, std::vector<double>(n, 0));
        // Both halves are filled because averageLinkageTree needs a symmetric matrix; the diagonal
        // stays 0.
        for (const PairFigures& pair : pairs) {
            distance[static_cast<size_t>(pair.a)][static_cast<size_t>(pair.b)] = pairDistance(pair);
            distance[static_cast<size_t>(pair.b)][static_cast<size_t>(pair.a)] = pairDistance(pair);
        }
        tree = averageLinkageTree(distance);
    }

    // Sized before the tasks start: each task writes just its own place p, so no two write the
    // same string and the result does not depend on the order in which they finish.
    std::vector<string> segments(pairs.size()), packedBlockText(pairs.size());
    runTasks(pairs.size(), taskThreads(pairs.size(), input.threads), [&](size_t p) {
        segments[p] = packedSegments(hitSegments(graph, pairs[p].a, pairs[p].b));
        packedBlockText[p] = packedBlocks(graph, byPair, pairStart[p], pairStart[p + 1]);
    });

    namespace fs = std::filesystem;
    // Empty when the report file is named without a folder.
    const string folder = fs::path(input.reportFile).parent_path().string();
    std::vector<string> runFiles{config.configFile, config.hub, config.hce};
    for (const view::ConfiguredSpecies& species : config.species) runFiles.push_back(species.sequenceFile);
    if (table.present) runFiles.push_back(table.table);
    const std::vector<FolderFile> files = folderFiles(folder, input.reportFile, runFiles);

    Json json;
    json.open('{');
    json.key("version").text(TRELVIK_VERSION);
    json.key("config").text(fs::path(config.configFile).filename().string());
    json.key("configText").text(fileText(config.configFile));
    json.key("minLength").number(input.blocks.minLength);
    json.key("maxGap").number(input.blocks.maxGap);
    json.key("joinLetters").number(kJoinLetters);
    json.key("joinGap").number(kJoinGap);
    json.key("distinct").number(graph.distinct ? 1 : 0);
    // As the SVG dot plot: only an assembly in pieces has its sequences turned.
    json.key("turnAbove").number(static_cast<int64_t>(view::kCompleteGenomeSequences));
    json.key("hasHits").number(input.hits != nullptr ? 1 : 0);
    // How the pairs with a row in the pairs table were aligned.
    json.key("pairsTable").text(table.present ? fs::path(table.table).filename().string() : "");
    std::vector<std::pair<string, size_t>> versions, options;
    for (size_t p = 0; p < pairs.size(); ++p) {
        // Pairs without a row are left out, so the counts written for a value cover just the pairs
        // the table knows. p is the pair's position in the "pairs" array below.
        if (!pairs[p].row) continue;
        const pairs::PairRecord& row = table.rows[*pairs[p].row];
        versions.emplace_back(row.aligner + " " + row.alignerVersion, p);
        options.emplace_back(alignmentOptions(row), p);
    }
    json.key("aligners");
    distinctValues(json, versions);
    json.key("options");
    distinctValues(json, options);
    json.key("species").open('[');
    for (size_t s = 0; s < n; ++s) {
        const view::ViewSpecies& species = graph.species[s];
        json.comma().open('{');
        json.key("id").text(species.organismId);
        json.key("name").text(species.name);
        json.key("file").text(s < config.species.size() ? config.species[s].sequenceFile : "");
        json.key("nodes").number(static_cast<int64_t>(species.nodes.size()));
        json.key("edges").number(species.edgeTotal());
        json.key("core").number(s < kept.core.size() ? kept.core[s] : 0);
        json.key("seqs").open('[');
        for (const view::ViewToplevel& toplevel : species.toplevels) {
            json.comma().open('[').text(toplevel.shownName()).raw(",").number(toplevel.length).close(']');
        }
        json.close(']').close('}');
    }
    json.close(']');
    // Per pair: a, b, share of a, share of b, share, identity (null until
    // known), hits (-1 without counts), edges, blocks.
    json.key("pairs").open('[');
    // The items have no names, so whatever reads them goes by position; a figure added or moved
    // here changes what the later positions mean.
    for (const PairFigures& pair : pairs) {
        json.comma().open('[').number(pair.a).raw(",").number(pair.b).raw(",").fraction(pair.shareA).raw(",");
        json.fraction(pair.shareB).raw(",").fraction(pair.share).raw(",");
        if (pair.identity)
            json.fraction(*pair.identity);
        else
            json.raw("null");
        json.raw(",").number(pair.hits).raw(",").number(pair.edges).raw(",").number(pair.blocks).close(']');
    }
    json.close(']');
    // The tree: its leaves top to bottom, each node's distance from the
    // root (leaves first), and the joins, children before their parents.
    json.key("tree").open('{');
    json.key("method").text(byIdentity ? "nj" : "upgma");
    json.key("order").open('[');
    for (int32_t leaf : tree.leafOrder) json.comma().number(leaf);
    json.close(']');
    json.key("depth").open('[');
    // Six decimals through raw, since fraction would round a depth of 0.00012 to 0.0001.
    for (double depth : tree.depth) json.comma().raw(sixDecimals(depth));
    json.close(']');
    json.key("joins").open('[');
    for (const auto& [l, r] : tree.children) json.comma().open('[').number(l).raw(",").number(r).close(']');
    json.close(']').close('}');
    // One string per pair, in the order of the "pairs" array, as for the blocks below; a pair
    // without segments still gets its empty string, so the positions keep matching.
    json.key("segments").open('[');
    for (const string& text : segments) json.comma().text(text);
    json.close(']');
    json.key("blocks").open('[');
    for (const string& text : packedBlockText) json.comma().text(text);
    json.close(']');
    json.key("files").open('[');
    for (const FolderFile& file : files) {
        json.comma().open('[').text(file.path).raw(",").number(file.bytes).raw(",").text(file.readBy).close(']');
    }
    json.close(']');
    json.close('}');

    // The marks are found in the template alone, so that nothing inserted is searched.
    const std::string_view page = kPageTemplate;
    // The data part is a view into json's string, so json must not be written to until the page is
    // put together.
    const std::pair<std::string_view, std::string_view> parts[] = {
        {"/*trelvik:style*/", kPageStyle}, {"/*trelvik:script*/", kPageScript}, {"/*trelvik:data*/", json.str()}};
    std::vector<std::pair<size_t, size_t>> marks;  // (position in the template, part)
    for (size_t k = 0; k < std::size(parts); ++k) {
        const size_t at = page.find(parts[k].first);
        // A mark the template does not have is skipped, and its part is then left out of the page.
        if (at != string::npos) marks.emplace_back(at, k);
    }
    // Sorted by position, so that one pass copies the template whatever order its marks stand in.
    std::sort(marks.begin(), marks.end());
    string out;
    size_t from = 0;
    for (const auto& [at, k] : marks) {
        // Copies the template up to the mark, puts the part in the mark's place and goes on behind
        // it: after the 17 characters of the style mark at position 100, from is 117.
        out.append(page.substr(from, at - from)).append(parts[k].second);
        from = at + parts[k].first.size();
    }
    // What follows the last mark, or the whole template when no mark was found.
    out.append(page.substr(from));
    return out;
}

}  // namespace trelvik::report
