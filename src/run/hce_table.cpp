/*
 * Parses a counts text of one or two tab-separated blocks and checks it against itself while
 * reading. readHceTables loads the bytes, parseHceTables steps through them with one Lines cursor,
 * and readBlock takes one block from it. The first block fills the species numbers and names in
 * HceTables, and the second is held against those numbers, so the blocks must be read in that
 * order. A malformed text ends in an InputError, not in a partial result.
 */
#include "run/hce_table.h"

#include <charconv>

#include "output/binary_bytes.h"
#include "run/view_records.h"

namespace trelvik::view {

namespace {

// Empty fields are kept, so a line with n tabs gives n + 1 fields: "\t\t7" becomes "", "" and "7".
// The result is never empty, which lets callers read the first field unchecked. The fields are
// views into the text and not copies.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// The whole field must be a number that fits T: an empty field, "12x", a leading space or plus
// sign, and an overflow all give false. A minus sign is accepted, so callers test the sign
// themselves.
template <typename T>
bool parseNumber(std::string_view field, T& value) {
    const char* end = field.data() + field.size();
    auto [ptr, ec] = std::from_chars(field.data(), end, value);
    return ec == std::errc() && ptr == end;
}

class Lines {
public:
    Lines(const std::string& name, std::string_view text) : name_(name), text_(text) {}

    // Returns false only at the end of the text. A last line without its newline is an error,
    // because a cut-off number could still look valid.
    bool next(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        const size_t newline = text_.find('\n', position_);
        if (newline == std::string_view::npos) {
            // Counted before failing, so that the message names the unfinished line.
            ++number_;
            fail("the last line has no line end (truncated?)");
        }
        line = text_.substr(position_, newline - position_);
        position_ = newline + 1;
        ++number_;
        return true;
    }
    // For lines that must exist: the end of the text is an error here, where next() lets the
    // caller decide.
    std::string_view need(const char* what) {
        std::string_view line;
        if (!next(line)) throw InputError(name_, std::string("ends before ") + what + " (truncated?)");
        return line;
    }
    size_t size() const { return text_.size(); }
    [[noreturn]] void fail(const std::string& what) const {
        throw InputError(name_, "line " + std::to_string(number_) + ": " + what);
    }

private:
    // A reference, so the name must outlive the cursor.
    const std::string& name_;
    std::string_view text_;
    size_t position_ = 0;
    long number_ = 0;
};

// One block; the first block fixes the species, the second must repeat them.
CountMatrix readBlock(Lines& lines, HceTables& tables, bool first) {
    std::vector<std::string_view> numbers = splitTabs(lines.need("the species numbers"));
    if (numbers.size() < 2 || !numbers[0].empty() || !numbers[1].empty()) {
        lines.fail("not a species number line of an HCE counts file (two tabs, then the numbers)");
    }
    const size_t count = numbers.size() - 2;
    // The rows of n species take at least n * n bytes: a bound before the matrix is allocated.
    if (count > 0 && count > lines.size() / count) {
        // Dividing instead of squaring the count keeps the test from overflowing: 10 species in 80
        // bytes fail because 10 > 80 / 10.
        lines.fail(std::to_string(count) + " species cannot fit in a file of " + std::to_string(lines.size()) +
                   " bytes");
    }
    if (first) {
        for (size_t i = 0; i < count; ++i) {
            int32_t number = 0;
            if (!parseNumber(numbers[i + 2], number))
                lines.fail("species number '" + std::string(numbers[i + 2]) + "'");
            tables.numbers.push_back(number);
        }
    } else if (count != tables.numbers.size()) {
        // Equal counts make it valid to index tables.numbers by row in the second block; the row
        // heads below are then compared with those numbers.
        lines.fail("the edge counts list " + std::to_string(count) + " species, the hit counts " +
                   std::to_string(tables.numbers.size()));
    }
    std::vector<std::string_view> names = splitTabs(lines.need("the species names"));
    if (names.size() != count + 2 || !names[0].empty() || !names[1].empty()) {
        lines.fail("the name line does not hold " + std::to_string(count) + " names");
    }
    if (first) {
        for (size_t i = 0; i < count; ++i) tables.names.emplace_back(names[i + 2]);
    }
    CountMatrix matrix(count, std::vector<int64_t>(count, 0));
    std::vector<int64_t> columnSums(count, 0);
    for (size_t i = 0; i < count; ++i) {
        std::vector<std::string_view> row = splitTabs(lines.need("the last species row"));
        int32_t number = 0;
        // The field count is tested first, since the later tests and the loop below index into the
        // row.
        if (row.size() != count + 2 || !parseNumber(row[0], number) || number != tables.numbers[i]) {
            lines.fail("expected the row of species " + std::to_string(tables.numbers[i]) + " with " +
                       std::to_string(count) + " counts");
        }
        for (size_t j = 0; j < count; ++j) {
            if (!parseNumber(row[j + 2], matrix[i][j]) || matrix[i][j] < 0) {
                lines.fail("count '" + std::string(row[j + 2]) + "' is not a number of 0 or more");
            }
            // Summed while reading, to be compared with the TOTAL line.
            columnSums[j] += matrix[i][j];
        }
    }
    std::vector<std::string_view> total = splitTabs(lines.need("the TOTAL line"));
    if (total.size() != count + 2 || !total[0].empty() || total[1] != "TOTAL") lines.fail("expected the TOTAL line");
    for (size_t j = 0; j < count; ++j) {
        int64_t sum = 0;
        // A changed or lost count shows up here: a column of 3 and 4 must have the total 7.
        if (!parseNumber(total[j + 2], sum) || sum != columnSums[j]) {
            lines.fail("TOTAL of column " + std::to_string(j + 1) + " is '" + std::string(total[j + 2]) +
                       "', the column adds up to " + std::to_string(columnSums[j]));
        }
    }
    return matrix;
}

}  // namespace

HceTables parseHceTables(const std::string& name, std::string_view text) {
    HceTables tables;
    Lines lines(name, text);
    tables.hits = readBlock(lines, tables, true);
    std::string_view line;
    // A text that ends after the first block is valid and leaves edges empty.
    if (!lines.next(line)) return tables;  // hit counts only
    if (!line.empty()) lines.fail("expected the empty line between the two blocks");
    tables.edges = readBlock(lines, tables, false);
    // Even an empty line here is rejected, as next() returns true for it.
    if (lines.next(line)) lines.fail("unexpected text after the edge counts");
    return tables;
}

HceTables readHceTables(const std::string& path) {
    // A counts file has a few lines per species; anything near this is foreign.
    const FileBytes bytes = readFileBytes(path, int64_t{256} << 20);
    // The views made while parsing point into bytes, which lives until the call returns; the
    // tables hold their own copies.
    return parseHceTables(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace trelvik::view
