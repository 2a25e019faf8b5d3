/*
 * Lays out rows of text cells in aligned columns and writes integers with commas between groups of
 * three digits.
 */
#include "run/text_lines.h"

namespace trelvik::view {

void printTable(const std::vector<std::vector<std::string>>& rows, size_t leftColumns, std::ostream& out) {
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the widths grow to the longest, so every cell has one.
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

std::string groupedNumber(int64_t value) {
    const std::string digits = std::to_string(value);
    const size_t sign = value < 0 ? 1 : 0;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // Counted from the right: 1234567 gets commas with 6 and 3 digits left, and i > sign keeps
        // -123456 from becoming -,123,456.
        if (i > sign && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace trelvik::view
