#include "view/text_outputs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <ostream>

#include "view/svg_canvas.h"
#include "view/view_graph.h"

namespace trelvik::view {

namespace {

// Output lines are gathered in a buffer and written in large pieces.
class LineBuffer {
public:
    explicit LineBuffer(std::ostream& out) : out_(out) { buffer_.reserve(kFlushAt + 4096); }
    ~LineBuffer() { flush(); }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    LineBuffer& text(std::string_view value) {
        buffer_.append(value);
        return *this;
    }
    LineBuffer& number(int64_t value) {
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        buffer_.append(digits, end);
        return *this;
    }
    LineBuffer& tab() {
        buffer_.push_back('\t');
        return *this;
    }
    void endLine() {
        buffer_.push_back('\n');
        if (buffer_.size() >= kFlushAt) flush();
    }
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr size_t kFlushAt = size_t{1} << 16;
    std::ostream& out_;
    std::string buffer_;
};

const char* strandMark(int orientation) {
    return orientation < 0 ? "-" : orientation > 0 ? "+" : ".";
}

bool keepNode(const ViewSpecies& species, const ViewNode& node, const RecordFilter& filter) {
    if (filter.toplevel.empty()) return true;
    const ViewToplevel& toplevel = species.toplevels[static_cast<size_t>(node.toplevel)];
    return toplevel.id == filter.toplevel && node.begin < filter.end && int64_t{node.end} + 1 > filter.start;
}

bool readPosition(std::string_view text, int64_t& value) {
    std::string digits;
    for (char c : text) {
        if (c != ',') digits.push_back(c);
    }
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    return !digits.empty() && ec == std::errc() && ptr == end;
}

std::string grouped(int64_t value) {
    return groupedNumber(value);
}

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A table printed with its columns aligned: the first `leftColumns` to the
// left, the others (numbers) to the right.
void printTable(const std::vector<std::vector<std::string>>& rows, size_t leftColumns, std::ostream& out) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            const std::string pad(widths[c] - row[c].size(), ' ');
            if (c > 0) line += "  ";
            line += c < leftColumns ? row[c] + pad : pad + row[c];
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << "  " << line << '\n';
    }
}

void printPairTable(const ViewGraph& graph, const std::vector<std::vector<int64_t>>& counts, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"from \\ to"});
    for (const ViewSpecies& species : graph.species) rows[0].push_back(species.organismId);
    for (size_t i = 0; i < counts.size(); ++i) {
        rows.push_back({graph.species[i].organismId});
        for (int64_t count : counts[i]) rows.back().push_back(grouped(count));
    }
    printTable(rows, 1, out);
}

}  // namespace

bool parseRegion(const std::string& text, RecordFilter& filter, std::string& error) {
    const size_t colon = text.rfind(':');
    const size_t dash = colon == std::string::npos ? std::string::npos : text.find('-', colon);
    if (colon == std::string::npos || dash == std::string::npos) {
        if (text.empty()) {
            error = "an empty region";
            return false;
        }
        filter.toplevel = text;
        filter.start = 0;
        filter.end = INT64_MAX;
        return true;
    }
    int64_t first = 0, last = 0;
    if (colon == 0 || !readPosition(std::string_view(text).substr(colon + 1, dash - colon - 1), first) ||
        !readPosition(std::string_view(text).substr(dash + 1), last) || first < 1 || last < first) {
        error = "region '" + text + "' is not ID:START-END with 1 <= START <= END";
        return false;
    }
    filter.toplevel = text.substr(0, colon);
    filter.start = first - 1;
    filter.end = last;
    return true;
}

int64_t writeNodes(const ViewGraph& graph, const RecordFilter& filter, std::ostream& out) {
    LineBuffer lines(out);
    lines.text("#species\ttoplevel\tnode\tanchor\tstrand\tstart\tend\tedges");
    lines.endLine();
    int64_t written = 0;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        if (filter.fromSpecies >= 0 && static_cast<size_t>(filter.fromSpecies) != s) continue;
        const ViewSpecies& species = graph.species[s];
        for (size_t i = 0; i < species.nodes.size(); ++i) {
            const ViewNode& node = species.nodes[i];
            if (!keepNode(species, node, filter)) continue;
            lines.text(species.organismId).tab().text(species.toplevels[static_cast<size_t>(node.toplevel)].id).tab();
            lines.number(static_cast<int64_t>(i)).tab().number(node.anchor).tab().text(strandMark(node.orientation));
            lines.tab().number(node.begin).tab().number(int64_t{node.end} + 1).tab().number(node.edgeCount);
            lines.endLine();
            ++written;
        }
    }
    return written;
}

int64_t writeBedpe(const ViewGraph& graph, const RecordFilter& filter, std::ostream& out) {
    LineBuffer lines(out);
    int64_t written = 0;
    for (size_t s = 0; s < graph.species.size(); ++s) {
        if (filter.fromSpecies >= 0 && static_cast<size_t>(filter.fromSpecies) != s) continue;
        const ViewSpecies& species = graph.species[s];
        for (size_t i = 0; i < species.nodes.size() && i + 1 < species.edgeStart.size(); ++i) {
            const ViewNode& node = species.nodes[i];
            if (!keepNode(species, node, filter)) continue;
            for (int64_t e = species.edgeStart[i]; e < species.edgeStart[i + 1]; ++e) {
                const ViewEdge& edge = species.edges[static_cast<size_t>(e)];
                if (filter.toSpecies >= 0 && edge.toSpecies != filter.toSpecies) continue;
                const ViewSpecies& target = graph.species[static_cast<size_t>(edge.toSpecies)];
                const ViewNode& other = target.nodes[static_cast<size_t>(edge.toNode)];
                lines.text(species.toplevels[static_cast<size_t>(node.toplevel)].id).tab();
                lines.number(node.begin).tab().number(int64_t{node.end} + 1).tab();
                lines.text(target.toplevels[static_cast<size_t>(other.toplevel)].id).tab();
                lines.number(other.begin).tab().number(int64_t{other.end} + 1).tab();
                lines.text(species.organismId).text(":").number(static_cast<int64_t>(i)).text("->");
                lines.text(target.organismId).text(":").number(edge.toNode).tab();
                lines.number(static_cast<int64_t>(edge.length + 0.5f)).tab();
                lines.text(strandMark(node.orientation)).tab().text(strandMark(other.orientation));
                lines.endLine();
                ++written;
            }
        }
    }
    return written;
}

std::string DegreeBin::label() const {
    return low == high ? std::to_string(low) : grouped(low) + "-" + grouped(high);
}

size_t degreeBinOf(int64_t degree) {
    if (degree <= 4) return static_cast<size_t>(degree < 0 ? 0 : degree);
    return static_cast<size_t>(std::bit_width(static_cast<uint64_t>(degree - 1))) + 2;
}

std::vector<DegreeBin> degreeBins(int64_t maxDegree) {
    std::vector<DegreeBin> bins;
    const size_t last = degreeBinOf(maxDegree);
    for (size_t b = 0; b <= last; ++b) {
        if (b <= 4) {
            bins.push_back({static_cast<int64_t>(b), static_cast<int64_t>(b)});
        } else {
            const int64_t high = int64_t{1} << (b - 2);
            bins.push_back({high / 2 + 1, high});
        }
    }
    return bins;
}

void writeSummary(const ViewGraph& graph, const std::string& source, const HceTables* hce, std::ostream& out) {
    out << "Trelvik graph of " << source << ": " << graph.species.size() << " species, "
        << (graph.distinct ? "distinct strands" : "strands not distinct") << "\n\n";

    // Per species figures, then the whole graph's.
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"species", "name", "toplevels", "length", "nodes", "edges", "mean degree", "max degree"});
    int64_t allToplevels = 0, allLength = 0, allNodes = 0, allEdges = 0, allMax = 0;
    std::vector<std::vector<int64_t>> distribution;
    for (const ViewSpecies& species : graph.species) {
        int64_t length = 0, edges = 0, maxDegree = 0;
        for (const ViewToplevel& toplevel : species.toplevels) length += toplevel.length;
        std::vector<int64_t> bins;
        for (const ViewNode& node : species.nodes) {
            edges += node.edgeCount;
            maxDegree = std::max<int64_t>(maxDegree, node.edgeCount);
            const size_t bin = degreeBinOf(node.edgeCount);
            if (bins.size() <= bin) bins.resize(bin + 1, 0);
            ++bins[bin];
        }
        distribution.push_back(std::move(bins));
        const auto nodes = static_cast<int64_t>(species.nodes.size());
        rows.push_back({species.organismId, species.name, grouped(static_cast<int64_t>(species.toplevels.size())),
                        grouped(length), grouped(nodes), grouped(edges),
                        nodes == 0 ? "-" : fixed(static_cast<double>(edges) / static_cast<double>(nodes), 2),
                        grouped(maxDegree)});
        allToplevels += static_cast<int64_t>(species.toplevels.size());
        allLength += length;
        allNodes += nodes;
        allEdges += edges;
        allMax = std::max(allMax, maxDegree);
    }
    rows.push_back({"all", "", grouped(allToplevels), grouped(allLength), grouped(allNodes), grouped(allEdges),
                    allNodes == 0 ? "-" : fixed(static_cast<double>(allEdges) / static_cast<double>(allNodes), 2),
                    grouped(allMax)});
    out << "Species (length in bases; degree: edges of a node)\n";
    printTable(rows, 2, out);

    out << "\nNode degree distribution (nodes by edge count)\n";
    const std::vector<DegreeBin> bins = degreeBins(allMax);
    rows.assign(1, {"species"});
    for (const DegreeBin& bin : bins) rows[0].push_back(bin.label());
    std::vector<int64_t> totals(bins.size(), 0);
    for (size_t s = 0; s < graph.species.size(); ++s) {
        rows.push_back({graph.species[s].organismId});
        for (size_t b = 0; b < bins.size(); ++b) {
            const int64_t count = b < distribution[s].size() ? distribution[s][b] : 0;
            totals[b] += count;
            rows.back().push_back(grouped(count));
        }
    }
    rows.push_back({"all"});
    for (int64_t total : totals) rows.back().push_back(grouped(total));
    printTable(rows, 1, out);

    if (graph.hasEdges) {
        out << "\nEdges per species pair (star files; a hit between two nodes gives an edge on each side)\n";
        printPairTable(graph, edgeCountsByPair(graph), out);
    }
    if (hce != nullptr) {
        out << "\nHits per species pair (HCE counts file; a hit counts for both its species, twice within one)\n";
        printPairTable(graph, hce->hits, out);
    }
}

}  // namespace trelvik::view
