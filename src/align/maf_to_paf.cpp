/*
 * Collects the two sequence rows of each alignment block over successive addLine calls and turns
 * them into one PAF line. The position within a block lives in inBlock_ and rowCount_, while rows_
 * is reused from block to block. The PAF line is appended as soon as the second row passes its
 * checks, not when the blank line after it arrives. Since the text may end without a blank line,
 * finish has to be called after the last line to notice a block that lacks a row.
 */
#include "align/maf_to_paf.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace trelvik::align {

namespace {

// The whole field must be a number: "12x" fails because parsing stops before its end, "-5" parses
// but is refused as negative, and a value too large for 64 bits comes back with an error code.
bool readNumber(std::string_view text, int64_t& value) {
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && code == std::errc() && end == text.data() + text.size() && value >= 0;
}

// Blank-separated words; MAF allows runs of blanks.
std::vector<std::string_view> words(std::string_view line) {
    // The words are views into `line` and stay valid only as long as its text does.
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // Blanks at the end of the line leave `end` equal to `at`, so no empty word is added and
        // the field count stays right.
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// The base a letter stands for, 4 for any other letter.
int baseOf(char c) {
    switch (c) {
        case 'A': case 'a': return 0;
        case 'C': case 'c': return 1;
        case 'G': case 'g': return 2;
        case 'T': case 't': return 3;
        // N and the other ambiguity letters land here, and writePaf does not count 4 as a base, so
        // N against N is not a match.
        default: return 4;
    }
}

void putNumber(std::string& out, int64_t value) {
    // An int64_t needs at most 20 characters with its sign, so the buffer suffices and the error
    // code of to_chars need not be looked at.
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace

bool MafToPaf::fail(const std::string& message, std::string& error) const {
    error = message;
    return false;
}

bool MafToPaf::addLine(std::string_view line, long lineNumber, std::string& paf, std::string& error) {
    // With Windows line ends an empty line arrives as a lone "\r"; without this it would be
    // refused as not MAF instead of ending the block.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.find_first_not_of(" \t") == std::string_view::npos) {
        if (inBlock_ && rowCount_ < 2)
            return fail("an alignment block ends with " + std::to_string(rowCount_) +
                                        " sequence lines, not 2", error);
        // From here a sequence line is refused until the next 'a' line. Further blank lines pass,
        // since the row check applies only inside a block.
        inBlock_ = false;
        return true;
    }
    switch (line[0]) {
        case '#': return true;
        case 'a':
            if (inBlock_ && rowCount_ < 2)
                return fail("a new alignment block begins after " + std::to_string(rowCount_) +
                                            " sequence lines, not 2", error);
            // A complete block may be followed directly by the next 'a' line, without a blank line
            // between them. The rest of the 'a' line, such as a score, is not read.
            inBlock_ = true;
            rowCount_ = 0;
            blockLine_ = lineNumber;
            return true;
        case 's': break;
        case 'q': case 'i': case 'e': case 'p': return true;
        default: return fail("not a MAF line (it begins with '" + std::string(1, line[0]) + "')", error);
    }
    if (!inBlock_) return fail("a sequence line outside an alignment block ('a' line)", error);
    // Also keeps the index into rows_, which has two elements, in range.
    if (rowCount_ == 2) return fail("a third sequence line in a block; only pairwise MAF is read", error);
    std::vector<std::string_view> w = words(line);
    if (w.size() != 7 || w[0] != "s")
        return fail("a sequence line has 7 fields (s, name, start, size, strand, source size, "
                                "letters), this one " + std::to_string(w.size()), error);
    // Each field of the row is set anew below, so nothing of the previous block remains; name and
    // text are copied because `line` belongs to the caller.
    Row& row = rows_[rowCount_];
    row.name.assign(w[1]);
    if (!readNumber(w[2], row.start) || !readNumber(w[3], row.size) || !readNumber(w[5], row.sourceSize))
        return fail("start, size or source size is not a number", error);
    if (w[4] != "+" && w[4] != "-")
        return fail("the strand is neither + nor -: '" + std::string(w[4]) + "'", error);
    row.reverse = w[4] == "-";
    if (row.start + row.size > row.sourceSize)
        return fail("the range " + std::to_string(row.start) + "+" + std::to_string(row.size) +
                                    " lies outside its sequence of " + std::to_string(row.sourceSize), error);
    row.text.assign(w[6]);
    // Everything but '-' counts as a letter. "AC--GT" holds 4 and needs a size of 4; otherwise the
    // coordinates and the CIGAR would disagree.
    const int64_t letters =
        static_cast<int64_t>(row.text.size()) - std::count(row.text.begin(), row.text.end(), '-');
    if (letters != row.size)
        return fail("the row holds " + std::to_string(letters) + " letters for a size of " +
                                    std::to_string(row.size), error);
    if (++rowCount_ < 2) return true;
    // writePaf reads both rows with one column index, so their lengths must agree before it runs.
    if (rows_[0].text.size() != rows_[1].text.size())
        return fail("the two rows of the block differ in length", error);
    // inBlock_ and rowCount_ keep their values afterwards, which is how a third sequence line is
    // recognised.
    writePaf(paf);
    return true;
}

bool MafToPaf::finish(std::string& error) const {
    if (inBlock_ && rowCount_ < 2) {
        error = "the alignment block at line " + std::to_string(blockLine_) + " is cut short";
        return false;
    }
    return true;
}

void MafToPaf::writePaf(std::string& paf) {
    // PAF gives the target forward; a block with the target's row reversed is
    // the same alignment with both rows turned, the columns in reverse order.
    const Row& t = rows_[0];
    const Row& q = rows_[1];
    const bool turned = t.reverse;
    // The query's strand is relative to the forward target: two reversed rows give '+', exactly
    // one gives '-'.
    const bool queryReverse = q.reverse != turned;
    // A reversed row counts its start from the far end of the sequence: start 10, size 20 in 100
    // letters becomes 70, and the range 70 to 90.
    auto forward = [](const Row& r) { return r.reverse ? r.sourceSize - r.start - r.size : r.start; };
    int64_t matches = 0;
    int64_t columns = 0;
    cigar_.clear();
    char last = 0;
    int64_t run = 0;
    auto flush = [&]() {
        if (run == 0) return;
        putNumber(cigar_, run);
        cigar_ += last;
    };
    const size_t n = t.text.size();
    for (size_t k = 0; k < n; ++k) {
        // Turning the rows only reverses the order of columns. The letters need no complementing,
        // because two bases are equal exactly when their complements are.
        const size_t i = turned ? n - 1 - k : k;
        const char a = t.text[i];
        const char b = q.text[i];
        char op;
        // A column with gaps in both rows is not counted and does not break a run: "A-C" over
        // "A-C" gives 2M.
        if (a == '-' && b == '-') continue;
        if (a == '-') {
            op = 'I';
        } else if (b == '-') {
            op = 'D';
        } else {
            op = 'M';
            const int base = baseOf(a);
            matches += (base < 4 && base == baseOf(b)) ? 1 : 0;
        }
        ++columns;
        // Target "AC-GT" over query "ACTG-" gives 2M1I1M1D, with 5 columns and 3 matches. At the
        // first column `last` is 0 and the run empty, so flush writes nothing.
        if (op != last) {
            flush();
            last = op;
            run = 0;
        }
        ++run;
    }
    // The last run has no change of operation after it to write it out.
    flush();
    const int64_t queryStart = forward(q);
    const int64_t targetStart = forward(t);
    paf += q.name;
    paf += '\t';
    for (int64_t v : {q.sourceSize, queryStart, queryStart + q.size}) {
        putNumber(paf, v);
        paf += '\t';
    }
    paf += queryReverse ? "-\t" : "+\t";
    paf += t.name;
    paf += '\t';
    for (int64_t v : {t.sourceSize, targetStart, targetStart + t.size, matches, columns}) {
        putNumber(paf, v);
        paf += '\t';
    }
    paf += "255\tcg:Z:";
    paf += cigar_;
    paf += '\n';
}

}  // namespace trelvik::align
