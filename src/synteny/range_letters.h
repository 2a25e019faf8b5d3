// Letters covered by ranges on the sequences of one genome: merged and
// intersected range lists, letters within a window, each once, and the
// union of ranges added so far.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

namespace trelvik::view {

// A range of letters on a sequence (toplevel index), 0-based and half-open.
struct Range {
    int32_t toplevel;
    int64_t start, end;
    bool operator<(const Range& other) const {
        return std::tie(toplevel, start, end) < std::tie(other.toplevel, other.start, other.end);
    }
};

// Sorted ranges merged where they overlap or touch.
inline std::vector<Range> merged(std::vector<Range> ranges) {
    std::sort(ranges.begin(), ranges.end());
    std::vector<Range> out;
    for (const Range& range : ranges) {
        if (!out.empty() && out.back().toplevel == range.toplevel && range.start <= out.back().end) {
            out.back().end = std::max(out.back().end, range.end);
        } else {
            out.push_back(range);
        }
    }
    return out;
}

inline std::vector<Range> intersected(const std::vector<Range>& left, const std::vector<Range>& right) {
    std::vector<Range> out;
    size_t l = 0, r = 0;
    while (l < left.size() && r < right.size()) {
        const Range& x = left[l];
        const Range& y = right[r];
        if (x.toplevel != y.toplevel) {
            (x.toplevel < y.toplevel ? l : r)++;
            continue;
        }
        const int64_t start = std::max(x.start, y.start), end = std::min(x.end, y.end);
        if (start < end) out.push_back({x.toplevel, start, end});
        (x.end < y.end ? l : r)++;
    }
    return out;
}

inline int64_t lettersOf(const std::vector<Range>& ranges) {
    int64_t letters = 0;
    for (const Range& range : ranges) letters += range.end - range.start;
    return letters;
}

// Letters of many ranges inside a window, each range counted for what it
// has there: sum of clip(x - start) less sum of clip(x - end) up to each end of the window,
// from the sorted starts and ends and their running sums.
class Coverage {
public:
    void add(int32_t toplevel, int64_t start, int64_t end) {
        starts_.push_back(key(toplevel, start));
        ends_.push_back(key(toplevel, end));
    }
    void build() {
        std::sort(starts_.begin(), starts_.end());
        std::sort(ends_.begin(), ends_.end());
        sums(starts_, startSums_);
        sums(ends_, endSums_);
    }
    int64_t letters(int32_t toplevel, int64_t low, int64_t high) const {
        if (high <= low) return 0;
        return upTo(toplevel, high) - upTo(toplevel, low);
    }

private:
    static uint64_t key(int32_t toplevel, int64_t position) {
        return static_cast<uint64_t>(toplevel) << 32 | static_cast<uint64_t>(position);
    }
    static void sums(const std::vector<uint64_t>& keys, std::vector<int64_t>& out) {
        out.assign(keys.size() + 1, 0);
        for (size_t k = 0; k < keys.size(); ++k) out[k + 1] = out[k] + static_cast<int64_t>(keys[k] & 0xffffffffu);
    }
    // Sum over ranges on the toplevel of (x - p) for the points p below x.
    static int64_t below(const std::vector<uint64_t>& keys, const std::vector<int64_t>& sums, int32_t toplevel,
                         int64_t x) {
        const auto first = std::lower_bound(keys.begin(), keys.end(), key(toplevel, 0));
        const auto last = std::lower_bound(first, keys.end(), key(toplevel, x));
        const auto from = first - keys.begin(), to = last - keys.begin();
        return (to - from) * x - (sums[static_cast<size_t>(to)] - sums[static_cast<size_t>(from)]);
    }
    int64_t upTo(int32_t toplevel, int64_t x) const {
        return below(starts_, startSums_, toplevel, x) - below(ends_, endSums_, toplevel, x);
    }

    std::vector<uint64_t> starts_, ends_;
    std::vector<int64_t> startSums_, endSums_;
};

// Letters of A that items cover, each once; items in rising x0.
template <typename Ranges>
int64_t coveredLetters(size_t count, const Ranges& range) {
    int64_t letters = 0, reached = INT64_MIN;
    for (size_t k = 0; k < count; ++k) {
        const auto [x0, x1] = range(k);
        const int64_t from = std::max<int64_t>(x0, reached);
        if (x1 > from) letters += x1 - from;
        reached = std::max<int64_t>(reached, x1);
    }
    return letters;
}

// The union of ranges added so far, and how much of a range it covers.
class SpanUnion {
public:
    void add(int32_t toplevel, int64_t start, int64_t end) {
        uint64_t from = key(toplevel, start), to = key(toplevel, end);
        auto at = spans_.upper_bound(from);
        if (at != spans_.begin() && std::prev(at)->second >= from) --at;
        while (at != spans_.end() && at->first <= to) {
            from = std::min(from, at->first);
            to = std::max(to, at->second);
            at = spans_.erase(at);
        }
        spans_.emplace(from, to);
    }
    int64_t covered(int32_t toplevel, int64_t start, int64_t end) const {
        const uint64_t from = key(toplevel, start), to = key(toplevel, end);
        auto at = spans_.upper_bound(from);
        if (at != spans_.begin()) --at;
        int64_t letters = 0;
        for (; at != spans_.end() && at->first < to; ++at) {
            const uint64_t low = std::max(from, at->first), high = std::min(to, at->second);
            if (high > low) letters += static_cast<int64_t>(high - low);
        }
        return letters;
    }

private:
    static uint64_t key(int32_t toplevel, int64_t position) {
        return static_cast<uint64_t>(toplevel) << 32 | static_cast<uint64_t>(position);
    }
    std::map<uint64_t, uint64_t> spans_;  // start -> end, disjoint
};

}  // namespace trelvik::view
