/*
 * Derives short labels for sequences from their names and descriptions. distinctiveParts first
 * looks for a replicon kind with the word after it; if that does not tell the sequences apart, it
 * strips the words they share at both ends and keeps the middle. An empty part means that no short
 * label was found.
 */
#include "run/sequence_labels.h"

#include <algorithm>
#include <array>

namespace trelvik::view {

namespace {

// A middle part longer than these limits is dropped, not cut.
constexpr size_t kPartChars = 24;
constexpr size_t kPartWords = 3;
constexpr size_t kMiddleSequences = 8;

std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        // In a run of spaces end equals at, so no empty word is added. The words are views into
        // `text` and live no longer than it.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::string_view bare(std::string_view word) {
    while (!word.empty() && (word.back() == ',' || word.back() == ';' || word.back() == '.' || word.back() == ':'))
        word.remove_suffix(1);
    return word;
}

bool sameLetters(std::string_view a, std::string_view b) {
    // Setting bit 0x20 folds ASCII case: 'C' (0x43) becomes 'c' (0x63). Sizes are compared first,
    // since std::equal reads as many letters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

// "chromosome I" of "... chromosome I, complete sequence"; "plasmid" alone
// when a comma or a word about the record follows it.
std::string namingWords(const std::vector<std::string_view>& words) {
    static constexpr std::array<std::string_view, 4> kKinds{"chromosome", "plasmid", "megaplasmid", "chromid"};
    static constexpr std::array<std::string_view, 4> kRecord{"complete", "sequence", "genome", "whole"};
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string_view kind = bare(words[w]);
        if (std::none_of(kKinds.begin(), kKinds.end(), [&](std::string_view k) { return sameLetters(kind, k); }))
            continue;
        std::string part(kind);
        // Equal sizes mean that no punctuation followed the kind. "plasmid pA, complete" gives
        // "plasmid pA", but "plasmid, complete" gives "plasmid".
        if (kind.size() == words[w].size() && w + 1 < words.size() &&
            std::none_of(kRecord.begin(), kRecord.end(),
                         [&](std::string_view r) { return sameLetters(bare(words[w + 1]), r); }))
            part.append(" ").append(bare(words[w + 1]));
        return part;
    }
    return {};
}

}  // namespace

std::string_view accessionOf(std::string_view name) {
    for (std::string_view tag : {"ref|", "gb|", "emb|", "dbj|"}) {
        // A tag counts at the start of the name or after a '|'. In "gi|15|ref|NC_1.2|" the tag is
        // found at 6 and the result is "NC_1.2". Tags are tried in list order, and an empty
        // accession moves on to the next one.
        size_t at = name.find(tag);
        while (at != std::string_view::npos && at > 0 && name[at - 1] != '|') at = name.find(tag, at + 1);
        if (at == std::string_view::npos) continue;
        const std::string_view rest = name.substr(at + tag.size());
        const std::string_view accession = rest.substr(0, rest.find('|'));
        if (!accession.empty()) return accession;
    }
    return name;
}

std::vector<std::string> distinctiveParts(const std::vector<std::string_view>& descriptions) {
    const size_t count = descriptions.size();
    std::vector<std::string> parts(count);
    // A single sequence has nothing to be told apart from.
    if (count < 2) return parts;
    std::vector<std::vector<std::string_view>> words(count);
    std::vector<std::string> naming(count);
    size_t shortest = SIZE_MAX;
    for (size_t s = 0; s < count; ++s) {
        words[s] = wordsOf(descriptions[s]);
        naming[s] = namingWords(words[s]);
        shortest = std::min(shortest, words[s].size());
    }
    // One difference is enough to use the naming words for the whole species, so a sequence
    // without a kind then gets an empty part.
    if (std::any_of(naming.begin(), naming.end(), [&](const std::string& n) { return n != naming[0]; })) {
        for (size_t s = 0; s < count; ++s) parts[s] = naming[s];
        return parts;
    }
    // The contigs of an assembly differ in a number their names carry already.
    if (count > kMiddleSequences) return parts;
    size_t prefix = 0, suffix = 0;
    auto sharedAt = [&](auto wordAt) {
        for (size_t s = 1; s < count; ++s) {
            if (wordAt(s) != wordAt(0)) return false;
        }
        return true;
    };
    while (prefix < shortest && sharedAt([&](size_t s) { return words[s][prefix]; })) ++prefix;
    // The sum is bounded by the shortest description, so no word counts for both ends. "Strain A7
    // left arm" and "Strain A7 right arm" give prefix 2 and suffix 1, leaving "left" and "right".
    while (prefix + suffix < shortest &&
           sharedAt([&](size_t s) { return words[s][words[s].size() - 1 - suffix]; }))
        ++suffix;
    for (size_t s = 0; s < count; ++s) {
        const size_t end = words[s].size() - suffix;
        // Nothing may be left in the middle: of "phage lambda" and "phage big lambda" the first
        // stays empty and the second gets "big".
        if (end <= prefix || end - prefix > kPartWords) continue;
        std::string part;
        for (size_t w = prefix; w < end; ++w) part.append(part.empty() ? "" : " ").append(bare(words[s][w]));
        if (part.size() <= kPartChars) parts[s] = part;
    }
    return parts;
}

}  // namespace trelvik::view
