/*
 * Flattens a ParsedBlock into 32-bit words and rebuilds it from them. packBlock and unpackBlock
 * walk the fields in the same order, so a change to one needs its twin in the other. Each list's
 * size goes before its items, so blocks can follow one another in a single buffer.
 */
#include "input/parsed_block.h"

#include <cstring>

namespace trelvik {

void clearBlock(ParsedBlock& block) {
    block.lines = 0;
    block.hits = 0;
    block.longLines.clear();
    block.failLine = block.failLength = block.failPosition = 0;
    block.failLimit = ParsedBlock::reversePosition;
    // Keeps the number of lists, and their capacity, for the next block.
    for (auto& list : block.sides) list.clear();
}

namespace {

// Low word first: 4294967301 (2^32 + 5) becomes 5, then 1.
void putWide(std::vector<int32_t>& words, int64_t value) {
    words.push_back(static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu));
    words.push_back(static_cast<int32_t>(static_cast<uint64_t>(value) >> 32));
}

int64_t takeWide(const int32_t*& at) {
    // Going through uint32_t stops a low word with its top bit set from sign-extending over the
    // high half.
    uint64_t low = static_cast<uint32_t>(at[0]);
    uint64_t high = static_cast<uint32_t>(at[1]);
    at += 2;
    return static_cast<int64_t>(low | (high << 32));
}

}  // namespace

void packBlock(const ParsedBlock& block, std::vector<int32_t>& words) {
    putWide(words, block.lines);
    putWide(words, block.hits);
    words.push_back(block.failLine);
    words.push_back(block.failLimit);
    words.push_back(block.failLength);
    words.push_back(block.failPosition);
    words.push_back(static_cast<int32_t>(block.longLines.size()));
    words.insert(words.end(), block.longLines.begin(), block.longLines.end());
    putWide(words, static_cast<int64_t>(block.sides.size()));
    for (const auto& list : block.sides) {
        putWide(words, static_cast<int64_t>(list.size()));
        // An offset, not a pointer, since the resize may move the words.
        size_t at = words.size();
        words.resize(at + list.size() * kSideWords);
        if (!list.empty()) std::memcpy(words.data() + at, list.data(), list.size() * sizeof(SideRecord));
    }
}

void unpackBlock(const int32_t*& at, ParsedBlock& block) {
    block.lines = takeWide(at);
    block.hits = takeWide(at);
    block.failLine = *at++;
    block.failLimit = *at++;
    block.failLength = *at++;
    block.failPosition = *at++;
    int32_t longCount = *at++;
    block.longLines.assign(at, at + longCount);
    at += longCount;
    // A reused block takes the packed number of lists here, whatever it had before.
    block.sides.resize(static_cast<size_t>(takeWide(at)));
    for (auto& list : block.sides) {
        auto sides = static_cast<size_t>(takeWide(at));
        list.resize(sides);
        if (sides != 0) std::memcpy(static_cast<void*>(list.data()), at, sides * sizeof(SideRecord));
        at += sides * kSideWords;
    }
}

}  // namespace trelvik
