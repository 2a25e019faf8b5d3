/*
 * Turns pair records into a tab-separated table and reads such a table back. formatPairTable and
 * readPairTable walk the columns in the order of the heading, so a change to one of the three must
 * be made in the others and in kColumns. The heading is also the format check: by it the reader
 * tells a current table from one without the aligner column, an outdated one or another file. Text
 * fields are escaped, so that a tab or line end inside them is not taken for a separator.
 */
#include "pairs/pair_table.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <type_traits>

#include "io/checksum.h"
#include "io/line_reader.h"

namespace trelvik::pairs {

namespace {

// Columns of the current heading; rows under kMinimap2Heading have one fewer.
constexpr size_t kColumns = 31;

// The heading of tables written before the aligner was named, all of
// minimap2; their rows lack the column `aligner`.
const std::string kMinimap2Heading =
    "#hits_file\torganism1\torganism2\tgenome1_file\tgenome1_size\tgenome1_xxh3\tgenome2_file\tgenome2_size\t"
    "genome2_xxh3\tletters1\tletters2\tminimap2_version\tminimap2_options\tmax_block\tmax_indel\tmin_length\t"
    "min_identity\talignments\thits\taligned1\taligned2\tcovered1\tcovered2\tidentical\tcolumns\t"
    "primary_identical\tprimary_columns\tidentity\t"
    "hits_size\thits_xxh3";

// Backslash, tab and line ends escaped, so that a field holds any text; in
// an option list the blank that separates options too.
std::string escaped(std::string_view text, bool blank) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case ' ':
                out += blank ? "\\s" : " ";
                break;
            default: out += c;
        }
    }
    return out;
}

// Reverses escaped() for one field. Fails on a backslash at the end or before an unknown letter,
// and `out` then holds only the part decoded so far. `\s` is accepted in every field, though only
// options are written with it.
bool unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 's': out += ' '; break;
            default: return false;
        }
    }
    return true;
}

// 24 characters are enough for any 64-bit integer: the longest, such as 18446744073709551615, take
// 20.
template <typename T>
void putNumber(std::string& out, T value) {
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

void putFixed(std::string& out, double value) {
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
    out.append(text, end);
}

// The whole field must be the number: "12x", an empty field and a value too large for T all fail.
// Signed types and doubles must also be zero or more, since every figure in the table is a count,
// a size, a limit or a share.
template <typename T>
bool readNumber(std::string_view text, T& value) {
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size()) return false;
    if constexpr (std::is_signed_v<T>) return value >= 0;
    return true;
}

// Converted before dividing, as integer division would drop the fraction: 950 of 1000 gives 0.95.
// A whole of zero gives 0 instead of a division by zero.
double ratio(int64_t part, int64_t whole) { return whole > 0 ? static_cast<double>(part) / whole : 0.0; }

}  // namespace

double PairRecord::identity() const { return ratio(primaryIdentical, primaryColumns); }
double PairRecord::share1() const { return ratio(aligned1, letters1); }
double PairRecord::share2() const { return ratio(aligned2, letters2); }

std::string pairTablePath(const std::string& hitsList) {
    std::filesystem::path path(hitsList);
    return path.replace_extension(".pairs.tsv").string();
}

const std::string& pairTableHeading() {
    static const std::string heading =
        "#hits_file\torganism1\torganism2\tgenome1_file\tgenome1_size\tgenome1_xxh3\tgenome2_file\tgenome2_size\t"
        "genome2_xxh3\tletters1\tletters2\taligner\taligner_version\taligner_options\tmax_block\tmax_indel\t"
        "min_length\tmin_identity\talignments\thits\taligned1\taligned2\tcovered1\tcovered2\tidentical\tcolumns\t"
        "primary_identical\tprimary_columns\tidentity\t"
        "hits_size\thits_xxh3";
    return heading;
}

// Blanks inside an option become `\s`, so a plain blank only ever separates options: "-x" and "a
// b" give `-x a\sb`.
std::string joinOptions(const std::vector<std::string>& options) {
    std::string out;
    for (const std::string& o : options) {
        if (!out.empty()) out += ' ';
        out += escaped(o, true);
    }
    return out;
}

std::string formatPairTable(const std::vector<PairRecord>& records) {
    std::string out = pairTableHeading() + '\n';
    for (const PairRecord& r : records) {
        auto text = [&](std::string_view value) {
            out += escaped(value, false);
            out += '\t';
        };
        auto number = [&](int64_t value) {
            putNumber(out, value);
            out += '\t';
        };
        auto stamp = [&](const FileStamp& s) {
            // Unsigned, as it is read back: a size past 2^63 must not turn negative.
            putNumber(out, s.size);
            out += '\t';
            out += checksumText(s.checksum);
            out += '\t';
        };
        text(r.hitsFile);
        text(r.organism1);
        text(r.organism2);
        text(r.genomeFile1);
        stamp(r.genome1);
        text(r.genomeFile2);
        stamp(r.genome2);
        number(r.letters1);
        number(r.letters2);
        text(r.aligner);
        text(r.alignerVersion);
        // Already escaped by joinOptions; passing it through text() would double the backslashes.
        out += joinOptions(r.alignerOptions);
        out += '\t';
        number(r.maxBlock);
        number(r.maxIndel);
        number(r.minLength);
        text(r.minIdentity);
        for (int64_t v : {r.alignments, r.hits, r.aligned1, r.aligned2, r.covered1, r.covered2, r.identical,
                          r.columns, r.primaryIdentical, r.primaryColumns})
            number(v);
        // Derived from the two primary counts just written, for people and other tools; the reader
        // does not keep it.
        putFixed(out, r.identity());
        out += '\t';
        number(static_cast<int64_t>(r.hitsStamp.size));
        out += checksumText(r.hitsStamp.checksum);
        out += '\n';
    }
    return out;
}

// The text goes to a neighbouring file first, so a failed write leaves an existing table at `path`
// as it was. The partial file is removed when writing or renaming fails.
bool writePairTable(const std::string& path, const std::vector<PairRecord>& records, std::string& error) {
    const std::string text = formatPairTable(records);
    const std::string partial = path + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wbe");
    if (file == nullptr) {
        error = "cannot create " + partial + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The call stands before `&& ok` so that it runs even after a failed write; the same order
    // below makes sure that the file is closed.
    ok = std::fflush(file) == 0 && ok;
    // Kept before fclose, which may change errno.
    const int reason = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        error = "cannot write " + partial + ": " + std::strerror(reason != 0 ? reason : errno);
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + partial + " to " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

// Clears `records` first and appends row by row, so after `damaged` it may still hold the rows
// before the bad one. Use them only when the result is `read`.
TableRead readPairTable(const std::string& path, std::vector<PairRecord>& records, std::string& error) {
    records.clear();
    std::error_code code;
    if (!std::filesystem::exists(path, code)) return TableRead::absent;
    LineReader reader;
    std::string_view line;
    if (!reader.open(path) || !reader.next(line)) {
        // A file that opens but has no first line is empty and counts as foreign; only a failure
        // to open or read is damage.
        if (reader.failed() || !reader.isOpen()) {
            error = path + ": cannot be read";
            return TableRead::damaged;
        }
        return TableRead::foreign;
    }
    const bool minimap2Only = line == kMinimap2Heading;
    if (line != pairTableHeading() && !minimap2Only) {
        // The first 30 characters are the first three column names and the two tabs between them:
        // 10 + 1 + 9 + 1 + 9.
        const std::string_view first = std::string_view(pairTableHeading()).substr(0, 30);
        return line.starts_with(first) ? TableRead::outdated : TableRead::foreign;
    }
    while (reader.next(line)) {
        const std::string where = path + ":" + std::to_string(reader.lineNumber()) + ": ";
        std::vector<std::string_view> fields;
        size_t at = 0;
        // Empty fields are kept, so the count below sees every tab; an empty line gives one field
        // and is refused as a row.
        for (;;) {
            const size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
            if (tab == std::string_view::npos) break;
            at = tab + 1;
        }
        const size_t columns = minimap2Only ? kColumns - 1 : kColumns;
        if (fields.size() != columns) {
            error = where + "a row has " + std::to_string(columns) + " tab-separated columns, this one " +
                    std::to_string(fields.size());
            return TableRead::damaged;
        }
        PairRecord r;
        size_t column = 0;
        bool ok = true;
        // Once `ok` is false the readers below do nothing and `column` stops moving, so one check
        // after the last column is enough.
        auto text = [&](std::string& value) { ok = ok && unescaped(fields[column++], value); };
        auto number = [&](auto& value) { ok = ok && readNumber(fields[column++], value); };
        auto stamp = [&](FileStamp& s) {
            number(s.size);
            ok = ok && parseChecksum(fields[column++], s.checksum);
        };
        text(r.hitsFile);
        text(r.organism1);
        text(r.organism2);
        text(r.genomeFile1);
        stamp(r.genome1);
        text(r.genomeFile2);
        stamp(r.genome2);
        number(r.letters1);
        number(r.letters2);
        // A row without this column keeps the record's default, "minimap2".
        if (!minimap2Only) text(r.aligner);
        text(r.alignerVersion);
        std::string_view options = fields[column++];
        // An empty column means no options. Otherwise each blank ends one option, which is
        // unescaped only after the split, so that `\s` cannot split it.
        for (size_t from = 0; ok && !options.empty();) {
            const size_t blank = options.find(' ', from);
            r.alignerOptions.emplace_back();
            ok = unescaped(options.substr(from, blank == std::string_view::npos ? blank : blank - from),
                           r.alignerOptions.back());
            if (blank == std::string_view::npos) break;
            from = blank + 1;
        }
        number(r.maxBlock);
        number(r.maxIndel);
        number(r.minLength);
        text(r.minIdentity);
        for (int64_t* v : {&r.alignments, &r.hits, &r.aligned1, &r.aligned2, &r.covered1, &r.covered2,
                           &r.identical, &r.columns, &r.primaryIdentical, &r.primaryColumns})
            number(*v);
        // Parsed to check the column and step past it, then dropped: identity() works it out again
        // from the counts.
        double identity = 0.0;
        number(identity);
        stamp(r.hitsStamp);
        // Identical pairs cannot outnumber their columns, which also keeps identity() at 1 or
        // below.
        if (!ok || r.hitsFile.empty() || r.aligner.empty() || r.identical > r.columns || r.primaryIdentical > r.primaryColumns) {
            error = where + "a row that cannot be read (a column is empty, not a number or not a checksum)";
            return TableRead::damaged;
        }
        records.push_back(std::move(r));
    }
    // The loop ends both at the end of the file and on a read error, so a table cut short by an
    // error must be told apart here.
    if (reader.failed()) {
        error = reader.errorText();
        return TableRead::damaged;
    }
    return TableRead::read;
}

}  // namespace trelvik::pairs
