/*
 * Gives the command lines, names and option records of the aligners, and judges from conversion
 * counts whether a pair is too divergent for the first minimap2 run. Wherever a program must be
 * chosen, automatic counts as minimap2, and only alignerName tells the two apart. alignerCommands
 * builds what is run and recordedOptions what is remembered of it. Both draw on the same option
 * constants, so an option written straight into one of them would leave the record and the command
 * out of step.
 */
#include "align/aligners.h"

#include <cstdio>

#include "align/convert_stats.h"
#include "align/minimap2_runner.h"

namespace trelvik::align {

// The match is exact, case included. On false `aligner` keeps the value it had.
bool alignerFromName(std::string_view name, Aligner& aligner) {
    if (name == "auto") {
        aligner = Aligner::automatic;
    } else if (name == "minimap2") {
        aligner = Aligner::minimap2;
    } else if (name == "last") {
        aligner = Aligner::last;
    } else if (name == "lastz") {
        aligner = Aligner::lastz;
    } else {
        return false;
    }
    return true;
}

const char* alignerName(Aligner aligner) {
    switch (aligner) {
        case Aligner::automatic: return "auto";
        case Aligner::minimap2: return "minimap2";
        case Aligner::last: return "last";
        case Aligner::lastz: return "lastz";
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return "minimap2";
}

const char* alignerProgram(Aligner aligner) {
    switch (aligner) {
        case Aligner::automatic:
        case Aligner::minimap2: return "minimap2";
        // LAST is two programs; lastal stands for both here, though lastdb runs before it.
        case Aligner::last: return "lastal";
        case Aligner::lastz: return "lastz";
    }
    return "minimap2";
}

const char* alignerPackage(Aligner aligner) {
    switch (aligner) {
        case Aligner::automatic:
        case Aligner::minimap2: return "minimap2";
        case Aligner::last: return "last-align";
        case Aligner::lastz: return "lastz";
    }
    return "minimap2";
}

std::vector<std::string> selfOptions(Aligner aligner) {
    // minimap2 seeds no anchor on the diagonal (-D) and keeps every chain
    // (-P), so that each copy of a repeat is aligned with the others; LAST
    // and lastz report them anyway, and the diagonal is dropped when converted.
    if (aligner == Aligner::minimap2 || aligner == Aligner::automatic) return {"-D", "-P"};
    // Neither alignerCommands nor recordedOptions adds the self options; they reach both only
    // through `passed`.
    return {};
}

AlignerCommands alignerCommands(Aligner aligner, const AlignerPrograms& programs, const std::string& preset,
                                int threads, const std::vector<std::string>& passed, const std::string& target,
                                const std::string& query, const std::string& indexPrefix) {
    AlignerCommands c;
    const std::string t = std::to_string(threads);
    switch (aligner) {
        case Aligner::automatic:
        case Aligner::minimap2:
            c.align = minimap2Arguments(programs.minimap2, preset, threads, passed, target, query);
            break;
        case Aligner::last:
            // With 8 threads this becomes lastdb -P 8 -c indexPrefix target. The same indexPrefix
            // goes to lastal below, which finds the index by it, so the index command has to
            // finish first.
            c.index = {programs.lastdb, "-P", t};
            c.index.insert(c.index.end(), kLastdbOptions.begin(), kLastdbOptions.end());
            c.index.push_back(indexPrefix);
            c.index.push_back(target);
            c.align = {programs.lastal, "-P", t};
            c.align.insert(c.align.end(), kLastalOptions.begin(), kLastalOptions.end());
            // The user's options go between the fixed ones and the two file arguments, giving
            // lastal -P 8 -f MAF, then `passed`, then indexPrefix and query.
            c.align.insert(c.align.end(), passed.begin(), passed.end());
            c.align.push_back(indexPrefix);
            c.align.push_back(query);
            c.maf = true;
            break;
        case Aligner::lastz:
            // lastz runs on one thread; [multiple] takes a target of several sequences.
            c.align = {programs.lastz, target + "[multiple]", query};
            c.align.insert(c.align.end(), kLastzOptions.begin(), kLastzOptions.end());
            c.align.insert(c.align.end(), passed.begin(), passed.end());
            c.maf = true;
            break;
    }
    return c;
}

std::vector<std::string> recordedOptions(Aligner aligner, const std::string& preset,
                                         const std::vector<std::string>& passed) {
    std::vector<std::string> out;
    switch (aligner) {
        case Aligner::automatic:
        case Aligner::minimap2:
            // whyStale in made_before.cpp expects "-x" at index 1 and the preset at index 2 to
            // report a changed preset on its own, so new options belong after these three.
            out = {"-c", "-x", preset};
            out.insert(out.end(), kChaining.begin(), kChaining.end());
            break;
        case Aligner::last:
            // The program names keep the options of the two commands apart in one flat list.
            out = {"lastdb"};
            out.insert(out.end(), kLastdbOptions.begin(), kLastdbOptions.end());
            out.push_back("lastal");
            out.insert(out.end(), kLastalOptions.begin(), kLastalOptions.end());
            break;
        case Aligner::lastz:
            out = kLastzOptions;
            break;
    }
    out.insert(out.end(), passed.begin(), passed.end());
    return out;
}

}  // namespace trelvik::align

namespace trelvik::align {

// Identity is tested first, and the aligned shares only when it passes. Both tests are strict, so
// a value exactly on the threshold is not divergent. Without primary columns the identity is 0, so
// a pair with no written primary hits is reported as divergent.
std::string divergentPair(const ConvertStats& stats, int64_t letters1, int64_t letters2) {
    char text[96];
    const double identity =
        stats.primaryColumns > 0 ? static_cast<double>(stats.primaryIdentical) / stats.primaryColumns : 0.0;
    if (identity < kDivergentIdentity) {
        // 802 identical letters in 1000 columns give 0.802, and the text "identity 80.2 % under 85
        // %".
        std::snprintf(text, sizeof text, "identity %.1f %% under %.0f %%", 100.0 * identity,
                      100.0 * kDivergentIdentity);
        return text;
    }
    const double share1 = letters1 > 0 ? static_cast<double>(stats.alignedTarget) / letters1 : 0.0;
    const double share2 = letters2 > 0 ? static_cast<double>(stats.alignedQuery) / letters2 : 0.0;
    // One low share is enough: 4 million aligned letters of a 10 million letter target give 40.0
    // %, under 50 %, however well the query is covered. A genome without letters has share 0.
    if (share1 < kDivergentShare || share2 < kDivergentShare) {
        std::snprintf(text, sizeof text, "aligned shares %.1f %% and %.1f %%, under %.0f %%", 100.0 * share1,
                      100.0 * share2, 100.0 * kDivergentShare);
        return text;
    }
    return {};
}

}  // namespace trelvik::align
