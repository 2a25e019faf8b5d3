/*
 * Turns one tab-separated PAF line into a PafRecord whose names and CIGAR are views into that
 * line, so the line must outlive the record. parsePafLine splits the columns first, checks their
 * count, strand, numbers and names, and copies them into the record only then; the range checks
 * come last, on the filled record. After a false return the record may therefore mix old and new
 * values.
 */
#include "align/paf_record.h"

#include <charconv>

namespace trelvik::align {

namespace {

// from_chars stops at the first character that does not belong to the number, so the end is
// compared too: "12x" fails, as does a value too large for 64 bits. A minus sign passes here;
// parsePafLine refuses negative values itself.
bool readNumber(std::string_view text, int64_t& value) {
    if (text.empty()) return false;
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    return code == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool parsePafLine(std::string_view line, PafRecord& record, std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view fields[12];
    size_t count = 0;
    size_t at = 0;
    // The tags are optional and set only where found, so a record reused for the next line must
    // lose its old ones here.
    record.cigar = {};
    record.primary = true;
    // Running on while `at` equals the size keeps an empty last column: "a\t" gives two fields,
    // "a" and "".
    while (at <= line.size()) {
        size_t tab = line.find('\t', at);
        if (tab == std::string_view::npos) tab = line.size();
        std::string_view field = line.substr(at, tab - at);
        if (count < 12) {
            fields[count] = field;
        } else if (field.starts_with("cg:Z:")) {
            record.cigar = field.substr(5);
        } else if (field == "tp:A:S") {
            record.primary = false;
        }
        ++count;
        at = tab + 1;
    }
    if (count < 12) {
        error = "a PAF line has 12 tab-separated columns, this one " + std::to_string(count);
        return false;
    }
    if (fields[4] == "*") {
        error = "column 5 (strand) is '*', a query without alignment (minimap2's --paf-no-hit; leave it out)";
        return false;
    }
    static const char* const names[12] = {"query name",  "query length", "query start",   "query end",
                                          "strand",      "target name",  "target length", "target start",
                                          "target end",  "matches",      "block length",  "mapping quality"};
    int64_t numbers[12] = {};
    // Columns 1, 5 and 6 are text. numbers[i] keeps the index of fields[i], so column 10 is
    // numbers[9].
    for (int i : {1, 2, 3, 6, 7, 8, 9, 10, 11}) {
        if (!readNumber(fields[i], numbers[i]) || numbers[i] < 0) {
            error = std::string("column ") + std::to_string(i + 1) + " (" + names[i] + ") is not a number: '" +
                    std::string(fields[i]) + "'";
            return false;
        }
    }
    if (fields[4] != "+" && fields[4] != "-") {
        error = "column 5 (strand) is neither + nor -: '" + std::string(fields[4]) + "'";
        return false;
    }
    if (fields[0].empty() || fields[5].empty()) {
        error = "empty sequence name";
        return false;
    }
    record.queryName = fields[0];
    record.queryLength = numbers[1];
    record.queryStart = numbers[2];
    record.queryEnd = numbers[3];
    record.reverse = fields[4] == "-";
    record.targetName = fields[5];
    record.targetLength = numbers[6];
    record.targetStart = numbers[7];
    record.targetEnd = numbers[8];
    record.matches = numbers[9];
    record.blockLength = numbers[10];
    record.mappingQuality = static_cast<int32_t>(numbers[11]);
    if (record.queryStart > record.queryEnd || record.queryEnd > record.queryLength) {
        error = "query range " + std::to_string(record.queryStart) + "-" + std::to_string(record.queryEnd) +
                " lies outside its length " + std::to_string(record.queryLength);
        return false;
    }
    if (record.targetStart > record.targetEnd || record.targetEnd > record.targetLength) {
        error = "target range " + std::to_string(record.targetStart) + "-" + std::to_string(record.targetEnd) +
                " lies outside its length " + std::to_string(record.targetLength);
        return false;
    }
    return true;
}

}  // namespace trelvik::align
