/*
 * Turns the alignment edges from one genome to another into diagonal segments on two axes, each
 * axis being a genome's sequences laid end to end. Edges become hits in those running coordinates,
 * sorted by their start on the first axis. One sweep then extends open segments with hits that
 * continue them and retires those that later hits can no longer reach. The result is sorted again,
 * because segments retire in order of their ends.
 */
#include "report/hit_segments.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace trelvik::report {

// Running sum of the lengths before each sequence: lengths 100, 50, 70 give 0, 100, 150. The total
// is not included, and a species without sequences gives an empty list.
std::vector<int64_t> toplevelOffsets(const view::ViewSpecies& species) {
    std::vector<int64_t> offsets;
    int64_t at = 0;
    for (const view::ViewToplevel& toplevel : species.toplevels) {
        offsets.push_back(at);
        at += toplevel.length;
    }
    return offsets;
}

std::vector<HitSegment> hitSegments(const view::ViewGraph& graph, int32_t a, int32_t b) {
    const view::ViewSpecies& from = graph.species[static_cast<size_t>(a)];
    const view::ViewSpecies& to = graph.species[static_cast<size_t>(b)];
    const std::vector<int64_t> fromOffsets = toplevelOffsets(from), toOffsets = toplevelOffsets(to);
    struct Hit {
        HitSegment segment;
        int32_t toplevelA, toplevelB;
    };
    std::vector<Hit> hits;
    // The edges of node i lie from edgeStart[i] up to edgeStart[i + 1], so the last entry only
    // closes a range.
    for (size_t i = 0; i + 1 < from.edgeStart.size() && i < from.nodes.size(); ++i) {
        const view::ViewNode& node = from.nodes[i];
        for (int64_t e = from.edgeStart[i]; e < from.edgeStart[i + 1]; ++e) {
            const view::ViewEdge& edge = from.edges[static_cast<size_t>(e)];
            if (edge.toSpecies != b) continue;
            const view::ViewNode& other = to.nodes[static_cast<size_t>(edge.toNode)];
            const int relative = node.orientation * other.orientation;
            const int64_t x0 = fromOffsets[static_cast<size_t>(node.toplevel)] + edge.fromStart;
            const int64_t yStart = toOffsets[static_cast<size_t>(other.toplevel)] + edge.toStart;
            // An edge of length zero still covers one letter, so no hit is empty.
            const int64_t x1 = x0 + std::max<int32_t>(edge.fromLength, 1);
            const int64_t yEnd = yStart + std::max<int32_t>(edge.toLength, 1);
            // x always rises; for opposite strands y falls instead. Letters 100 to 120 on b become
            // y0 = 120, y1 = 100.
            HitSegment segment{x0, x1, relative < 0 ? yEnd : yStart, relative < 0 ? yStart : yEnd, relative};
            hits.push_back({segment, node.toplevel, other.toplevel});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& l, const Hit& r) {
        return std::tie(l.segment.x0, l.segment.y0, l.segment.x1, l.segment.y1, l.segment.relative) <
               std::tie(r.segment.x0, r.segment.y0, r.segment.x1, r.segment.y1, r.segment.relative);
    });
    // Segments still open: those whose end lies within reach of the next hit.
    std::vector<Hit> open, done;
    for (const Hit& hit : hits) {
        const HitSegment& s = hit.segment;
        size_t keep = 0;
        for (size_t k = 0; k < open.size(); ++k) {
            // Hits come by rising x0, so a segment too far behind this one is too far behind all
            // later ones.
            if (open[k].segment.x1 + kJoinGap < s.x0)
                done.push_back(open[k]);
            else
                open[keep++] = open[k];
        }
        open.resize(keep);
        bool joined = false;
        for (Hit& o : open) {
            HitSegment& t = o.segment;
            // Sequences touch on the axes, so without this test a segment could run across the
            // border between two.
            if (o.toplevelA != hit.toplevelA || o.toplevelB != hit.toplevelB || t.relative != s.relative) continue;
            // Starts no further than kJoinGap past the segment's end (or
            // inside it), on its diagonal.
            const int64_t gap = s.x0 - t.x1;
            const int64_t slope = s.relative < 0 ? -1 : 1;
            // Distance off the diagonal. An inverted segment ending at (50, 200) and a hit
            // starting at (60, 190) have gap 10 and shift -10 + 10 = 0.
            const int64_t shift = (s.y0 - t.y1) - slope * gap;
            if (gap > kJoinGap || s.x0 < t.x0 || std::abs(shift) > kJoinLetters) continue;
            // Given the tests above, this only turns away hits starting more than kJoinGap before
            // the segment's end.
            if (std::abs(s.y0 - t.y1) > kJoinGap + kJoinLetters) continue;
            // One inside the segment (a second alignment of the same letters) adds nothing.
            if (s.x1 > t.x1) {
                t.x1 = s.x1;
                t.y1 = s.y1;
            }
            joined = true;
            break;
        }
        if (!joined) open.push_back(hit);
    }
    done.insert(done.end(), open.begin(), open.end());
    std::vector<HitSegment> out;
    out.reserve(done.size());
    for (const Hit& hit : done) out.push_back(hit.segment);
    std::sort(out.begin(), out.end(), [](const HitSegment& l, const HitSegment& r) {
        return std::tie(l.x0, l.y0, l.x1, l.y1) < std::tie(r.x0, r.y0, r.x1, r.y1);
    });
    return out;
}

}  // namespace trelvik::report
