/*
 * Writes the configuration of a comparison as text and reads the species lines back out of such a
 * text. Both directions depend on the same five tab-separated columns, so a change to the species
 * line in configText must be matched in configSpecies. Values are quoted but never escaped, which
 * is why unusablePath names the characters a path must not hold.
 */
#include "compare/compare_config.h"

#include <algorithm>
#include <charconv>

namespace trelvik::compare {

std::string configValue(const std::string& value) {
    return value.find(' ') == std::string::npos ? value : '"' + value + '"';
}

// A double quote would end a quoted value early, a tab would split a species line into wrong
// columns, and a line end would cut the entry in two.
std::string unusablePath(std::string_view path) {
    if (path.find('"') != std::string_view::npos) return "it holds a double quote";
    if (path.find('\t') != std::string_view::npos) return "it holds a tab";
    if (path.find_first_of("\r\n") != std::string_view::npos) return "it holds a line end";
    return {};
}

std::string configText(const std::vector<ConfigSpecies>& species, const std::string& folder) {
    auto key = [&](const char* name, const std::string& value) {
        std::string line(name);
        // Pads the key to nine characters so that the equal signs line up; "hcecount", the
        // longest, keeps one blank.
        line.resize(9, ' ');
        return line + "= " + value + '\n';
    };
    auto under = [&](const char* name) { return configValue(folder + '/' + name); };
    // The heading has to stay first: a later run recognises its own config.ini by it.
    std::string text(kOwnHeading);
    text += " from its genome files, and written again on each run:\n";
    text += "; edit a copy and give it with trelvik-compare --config FILE -o FOLDER.\n";
    text += "\n[common]\n";
    text += key("logname", under("logs/trelvik_log")) + key("errname", under("logs/trelvik_err"));
    text += key("hubname", under(kHub)) + key("starname", under(kStars));
    text += "\n[trelvik]\n";
    text += key("hits", under(kHitsList)) + key("dump", under(kDump)) + key("hcecount", under(kHceCounts));
    text += key("distinct", "yes");
    text += "\n[species]\n; number, organism ID, name, code, sequence file (tab-separated)\n";
    for (size_t k = 0; k < species.size(); ++k) {
        const ConfigSpecies& s = species[k];
        std::string code;
        for (char c : s.id) code += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        text += std::to_string(s.number > 0 ? s.number : static_cast<int64_t>(k + 1)) + '\t' + s.id + '\t' + (s.name.empty() ? s.id : s.name) + '\t' + code + '\t' +
                s.file + '\n';
    }
    return text;
}

std::vector<ConfigSpecies> configSpecies(std::string_view text) {
    std::vector<ConfigSpecies> species;
    bool inSpecies = false;
    while (!text.empty()) {
        // A last line without a line end gives npos, which min turns into the rest of the text;
        // the second min keeps remove_prefix within bounds.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            inSpecies = line.starts_with("[species]");
            continue;
        }
        if (!inSpecies || line.empty() || line.starts_with(';')) continue;
        std::vector<std::string_view> fields;
        for (size_t at = 0; at <= line.size();) {
            const size_t tab = std::min(line.find('\t', at), line.size());
            fields.push_back(line.substr(at, tab - at));
            at = tab + 1;
        }
        int64_t number = 0;
        if (fields.size() < 5 || std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), number).ec != std::errc{})
            continue;
        // Column 4, the code, is left out, since configText derives it from the ID again.
        species.push_back({std::string(fields[1]), std::string(fields[2]), std::string(fields[4]), number});
    }
    return species;
}

}  // namespace trelvik::compare
