#include "compare/compare_config.h"

namespace trelvik::compare {

std::string configValue(const std::string& value) {
    return value.find(' ') == std::string::npos ? value : '"' + value + '"';
}

std::string unusablePath(std::string_view path) {
    if (path.find('"') != std::string_view::npos) return "it holds a double quote";
    if (path.find('\t') != std::string_view::npos) return "it holds a tab";
    if (path.find_first_of("\r\n") != std::string_view::npos) return "it holds a line end";
    return {};
}

std::string configText(const std::vector<ConfigSpecies>& species, const std::string& folder) {
    auto under = [&](const char* name) { return configValue(folder + '/' + name); };
    std::string text(kOwnHeading);
    text += " from its genome files, and written again on each run:\n"
            "; edit a copy and give it with trelvik-compare --config FILE -o FOLDER.\n"
            "\n[common]\n"
            "logname  = " + under("logs/trelvik_log") + "\n"
            "errname  = " + under("logs/trelvik_err") + "\n"
            "hubname  = " + under(kHub) + "\n"
            "starname = " + under(kStars) + "\n"
            "\n[trelvik]\n"
            "hits     = " + under(kHitsList) + "\n"
            "dump     = " + under(kDump) + "\n"
            "hcecount = " + under(kHceCounts) + "\n"
            "distinct = yes\n"
            "\n[species]\n"
            "; number, organism ID, name, code, sequence file (tab-separated)\n";
    for (size_t k = 0; k < species.size(); ++k) {
        const ConfigSpecies& s = species[k];
        std::string code;
        for (char c : s.id) code += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        text += std::to_string(k + 1) + '\t' + s.id + '\t' + (s.name.empty() ? s.id : s.name) + '\t' + code + '\t' +
                s.file + '\n';
    }
    return text;
}

}  // namespace trelvik::compare
