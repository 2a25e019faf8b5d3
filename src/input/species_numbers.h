// Species numbers of hits lines to species indexes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace trelvik {

// Species number to index without walking the ordered map for every hit:
// a sorted copy, and the last answer of each side remembered. Numbers whose
// index lies outside the species table are treated as absent.
class SpeciesNumbers {
public:
    struct Memo {
        int32_t number = 0;
        int32_t index = -1;
        bool valid = false;
    };

    SpeciesNumbers(const std::map<int32_t, int32_t>& byNumber, size_t speciesCount) {
        for (const auto& entry : byNumber) {
            if (entry.second >= 0 && static_cast<size_t>(entry.second) < speciesCount) entries_.push_back(entry);
        }
    }

    int32_t find(int32_t number, Memo& memo) const {
        if (memo.valid && memo.number == number) return memo.index;
        memo.number = number;
        memo.valid = true;
        memo.index = -1;
        if (entries_.empty()) return memo.index;
        // The last entry not above the number, by halving without branches:
        // lines of random species pairs would mispredict every other step.
        const std::pair<int32_t, int32_t>* base = entries_.data();
        for (size_t n = entries_.size(); n > 1;) {
            const size_t half = n / 2;
            base = base[half].first <= number ? base + half : base;
            n -= half;
        }
        if (base->first == number) memo.index = base->second;
        return memo.index;
    }

private:
    std::vector<std::pair<int32_t, int32_t>> entries_;
};

}  // namespace trelvik
