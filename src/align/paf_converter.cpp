/*
 * Checks each PAF line against the configured genomes and turns its alignment into hit lines. A
 * line is parsed, its two sequence names are resolved to toplevels, its CIGAR is cut into blocks,
 * and each block is filtered, scored and formatted. Identical letters are counted again from the
 * genome letters and must equal the PAF's own count before any hit of the line is handed over.
 * Counters and letter sets accumulate over all lines and are read through stats(). An error is
 * kept as text in error_, by the constructor as well as by addLine.
 */
#include "align/paf_converter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "align/complexity.h"
#include "align/genome_catalog.h"
#include "align/hit_format.h"
#include "align/paf_record.h"
#include "align/self_pairs.h"

namespace trelvik::align {

// Bad options do not throw but leave a message in error_, the last failed check winning. addLine
// does not test for it, so the caller has to look at error() before feeding lines.
PafConverter::PafConverter(const Genomes& genomes, ConverterOptions options)
    : genomes_(genomes), options_(std::move(options)), names_(genomes) {
    // A number of 0 or less means that no species was named; resolve then searches all of them.
    if (options_.querySpecies > 0) {
        queryIndex_ = genomes_.speciesIndex(options_.querySpecies);
        if (queryIndex_ < 0) error_ = "query species " + std::to_string(options_.querySpecies) + " is not configured";
    }
    if (options_.targetSpecies > 0) {
        targetIndex_ = genomes_.speciesIndex(options_.targetSpecies);
        if (targetIndex_ < 0)
            error_ = "target species " + std::to_string(options_.targetSpecies) + " is not configured";
    }
    if (options_.limits.maxLength < 1 || options_.limits.maxLength > kMaxHitLength)
        error_ = "the block maximum must lie between 1 and " + std::to_string(kMaxHitLength);
    if (options_.limits.maxIndel < 0) error_ = "the indel maximum cannot be negative";
    if (options_.minLength < 3) error_ = "the minimum length must be at least 3";
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. A valid value is kept in millionths, 0.7 as 700000, so that addLine can compare in
    // integers.
    if (!(options_.minIdentity >= 0.0 && options_.minIdentity <= 1.0))
        error_ = "the minimum identity must lie between 0 and 1";
    else
        identityMillionths_ = std::llround(options_.minIdentity * 1e6);
}

// The four letter totals are taken from the sets at the time of the call; stats_ itself does not
// hold them.
ConvertStats PafConverter::stats() const {
    ConvertStats s = stats_;
    s.alignedTarget = alignedTarget_.count();
    s.alignedQuery = alignedQuery_.count();
    s.coveredTarget = coveredTarget_.count();
    s.coveredQuery = coveredQuery_.count();
    return s;
}

bool PafConverter::fail(long lineNumber, const std::string& message) {
    error_ = options_.sourceName + ":" + std::to_string(lineNumber) + ": " + message;
    return false;
}

// Finds the one toplevel a sequence name stands for, and fails when there is none or more than
// one. A negative `speciesIndex` admits every species.
bool PafConverter::resolve(std::string_view name, bool query, int32_t speciesIndex, long lineNumber,
                           ToplevelRef& ref, int64_t pafLength) {
    // Query and target have separate caches because each may be limited to a different species, so
    // that one name can resolve differently in the two roles.
    auto& cache = query ? queryCache_ : targetCache_;
    const char* role = query ? "query" : "target";
    std::string key(name);
    if (auto it = cache.find(key); it != cache.end()) {
        ref = it->second;
    } else {
        std::string identifier = identifierOfSequenceName(name);
        std::vector<ToplevelRef> found;
        for (const ToplevelRef& r : names_.find(identifier)) {
            if (speciesIndex < 0 || r.species == speciesIndex) found.push_back(r);
        }
        std::string named = std::string(role) + " sequence '" + key + "' (identifier '" + identifier + "')";
        if (found.empty()) {
            std::string where = speciesIndex < 0 ? "any configured species"
                                                 : "species " + std::to_string(genomes_.species[speciesIndex].number) +
                                                       " (" + genomes_.species[speciesIndex].organismId + ")";
            return fail(lineNumber, named + " matches no toplevel of " + where);
        }
        // Checked before the test for several matches, because this case can be settled by naming
        // the species, while two matches within one species cannot.
        for (const ToplevelRef& r : found) {
            if (r.species != found.front().species) {
                return fail(lineNumber, named + " matches toplevels of species " +
                                            std::to_string(genomes_.species[found.front().species].number) + " and " +
                                            std::to_string(genomes_.species[r.species].number) + "; name the " + role +
                                            " species (--" + role + " NUMBER)");
            }
        }
        if (found.size() > 1) {
            const GenomeSpecies& s = genomes_.species[found.front().species];
            return fail(lineNumber, named + " matches toplevels " +
                                        std::to_string(s.toplevels[found[0].toplevel].number) + " and " +
                                        std::to_string(s.toplevels[found[1].toplevel].number) + " of species " +
                                        std::to_string(s.number) + "; identifiers must be unique");
        }
        ref = found.front();
        const GenomeToplevel& t = genomes_.species[ref.species].toplevels[ref.toplevel];
        if (t.length > kMaxToplevelLength)
            return fail(lineNumber, named + " is longer than the hits format allows (" +
                                        std::to_string(kMaxToplevelLength) + ")");
        // Blocks are later read from `letters` by coordinates that were checked against the
        // length, so the two must agree.
        if (static_cast<int64_t>(t.letters.size()) != t.length)
            return fail(lineNumber, named + ": the sequence file gives " + std::to_string(t.letters.size()) +
                                        " letters for a length of " + std::to_string(t.length));
        // Only a name that passed all checks above is stored, so a cache hit may skip them.
        cache.emplace(key, ref);
    }
    const GenomeSpecies& s = genomes_.species[ref.species];
    const GenomeToplevel& t = s.toplevels[ref.toplevel];
    // Stands outside the cache branch because the length comes from the current line, and a later
    // line could give another one for the same name.
    if (t.length != pafLength) {
        return fail(lineNumber, std::string(role) + " sequence '" + key + "' is " + std::to_string(pafLength) +
                                    " letters long in the PAF, but toplevel " + std::to_string(t.number) + " of " +
                                    s.sequenceFile + " has " + std::to_string(t.length) +
                                    "; was the PAF made from other sequence files?");
    }
    return true;
}

// Hit lines gather in `lines` and reach `out` only at the end, so a refused line adds nothing to
// it. The counters and sets may have changed by then, so stats() after a failure can include part
// of that line.
bool PafConverter::addLine(std::string_view line, long lineNumber, std::string& out) {
    if (line.empty() || line == "\r") return true;
    PafRecord record;
    std::string message;
    if (!parsePafLine(line, record, message)) return fail(lineNumber, message);
    if (record.cigar.empty())
        return fail(lineNumber, "no CIGAR (tag cg:Z); run minimap2 with -c");
    if (!parseCigar(record.cigar, ops_, message)) return fail(lineNumber, message);
    CigarSpan span = cigarSpan(ops_);
    // Block positions are derived by walking the CIGAR from the start coordinates. If the spans
    // differed, the blocks would end elsewhere than the alignment does.
    if (span.target != record.targetEnd - record.targetStart || span.query != record.queryEnd - record.queryStart)
        return fail(lineNumber, "the CIGAR spans " + std::to_string(span.target) + " target and " +
                                    std::to_string(span.query) + " query letters, the coordinates " +
                                    std::to_string(record.targetEnd - record.targetStart) + " and " +
                                    std::to_string(record.queryEnd - record.queryStart));

    ToplevelRef target;
    ToplevelRef query;
    // The target is resolved first, so when both names are unknown the message is about the
    // target.
    if (!resolve(record.targetName, false, targetIndex_, lineNumber, target, record.targetLength)) return false;
    if (!resolve(record.queryName, true, queryIndex_, lineNumber, query, record.queryLength)) return false;
    const GenomeSpecies& targetSpecies = genomes_.species[target.species];
    const GenomeSpecies& querySpecies = genomes_.species[query.species];
    const GenomeToplevel& targetToplevel = targetSpecies.toplevels[target.toplevel];
    const GenomeToplevel& queryToplevel = querySpecies.toplevels[query.toplevel];

    ++stats_.alignments;
    const bool sameSpecies = target.species == query.species;

    // PAF gives query coordinates on the forward strand, but the CIGAR runs along the aligned
    // strand. A reverse hit at 200 to 300 of 1000 letters starts at 1000 - 300 = 700 there.
    const int64_t queryStrandStart =
        record.reverse ? record.queryLength - record.queryEnd : record.queryStart;
    LeftOut leftOut;
    std::vector<AlignedBlock> blocks =
        cutIntoBlocks(ops_, record.targetStart, queryStrandStart, options_.limits, leftOut);
    stats_.indelTarget += leftOut.target;
    stats_.indelQuery += leftOut.query;

    // Query ranges are counted on the forward strand, where alignments of
    // both strands meet.
    auto addQuery = [&](LetterSet& set, int64_t strandStart, int64_t strandEnd) {
        const int64_t length = strandEnd - strandStart;
        const int64_t start = forwardStart(strandStart, length, queryToplevel.length, record.reverse);
        set.add(query.species, query.toplevel, start, start + length);
    };
    // The alignment's letters up to here, less the blocks dropped before.
    int64_t alignedFromTarget = record.targetStart;
    // Together with alignedFromTarget this marks where the stretch not yet added begins; both move
    // on only past a dropped mirror or diagonal block.
    int64_t alignedFromQuery = queryStrandStart;
    // Adds the stretch from those marks up to the given ends. An alignment over target 0 to 1000
    // with a mirror block at 400 to 600 adds 0 to 400 at that block and 600 to 1000 after the
    // loop.
    auto addAligned = [&](int64_t targetEnd, int64_t queryEnd) {
        alignedTarget_.add(target.species, target.toplevel, alignedFromTarget, targetEnd);
        addQuery(alignedQuery_, alignedFromQuery, queryEnd);
    };

    // Every identical pair lies in some block, so the blocks together must
    // count what minimap2 counted; otherwise the letters are not the ones aligned.
    int64_t identicalInAll = 0;
    std::string lines;
    for (const AlignedBlock& block : blocks) {
        ++stats_.blocks;
        int64_t same = identicalLetters(block, targetToplevel.letters, queryToplevel.letters, record.reverse);
        // Counted before any filter, since the PAF's number covers the whole alignment, dropped
        // blocks included.
        identicalInAll += same;
        const int64_t queryForward =
            forwardStart(block.queryStart, block.queryLength, queryToplevel.length, record.reverse);
        // Takes the query position on the forward strand, because within one species both sides
        // must be on the same coordinates to be compared.
        SelfCase self = classifySelfAlignment(sameSpecies, targetToplevel.number, block.targetStart,
                                              queryToplevel.number, queryForward, record.reverse);
        if (self == SelfCase::mirror || self == SelfCase::diagonal) {
            ++(self == SelfCase::mirror ? stats_.blocksMirror : stats_.blocksDiagonal);
            // Not to be covered: the other copy of the pair is, or nothing is to be.
            addAligned(block.targetStart, block.queryStart);
            alignedFromTarget = block.targetStart + block.targetLength;
            alignedFromQuery = block.queryStart + block.queryLength;
            continue;
        }
        // Both sides must reach the minimum. A block dropped here or for low identity still counts
        // as aligned but not as covered, which is why the aligned marks stay where they are.
        if (block.targetLength < options_.minLength || block.queryLength < options_.minLength) {
            ++stats_.blocksShort;
            continue;
        }
        // Stretches that minimap2 bridges between long indels can be hardly
        // more alike than chance, and each would become an edge.
        if (same * 1'000'000 < identityMillionths_ * std::max(block.targetLength, block.queryLength)) {
            // The longer side is the measure, so gaps lower the identity. At a minimum of 0.7, a
            // block of 100 target and 90 query letters needs 70 identical ones: with 69,
            // 69,000,000 is below 70,000,000 and it is dropped.
            ++stats_.blocksLowIdentity;
            continue;
        }
        HitRecord hit = hitFromBlock(block, targetSpecies.number, targetToplevel.number, querySpecies.number,
                                     queryToplevel.number, record.reverse);
        hit.score = same;
        hit.ratio = complexityRatio(
            std::string_view(targetToplevel.letters).substr(block.targetStart, block.targetLength));
        // Only counted: a block over the ratio is still written, with its ratio in the hit.
        if (hit.ratio > options_.maxRatio) ++stats_.blocksOverRatio;
        lines += formatHitLine(hit);
        lines += '\n';
        ++stats_.blocksWritten;
        coveredTarget_.add(target.species, target.toplevel, block.targetStart, block.targetStart + block.targetLength);
        coveredQuery_.add(query.species, query.toplevel, queryForward, queryForward + block.queryLength);
        stats_.identical += same;
        // Segment lengths add up to the paired letters only, without the gaps.
        int64_t columns = 0;
        for (const Segment& segment : block.segments) columns += segment.length;
        stats_.columns += columns;
        if (record.primary) {
            stats_.primaryIdentical += same;
            // Here gaps count as columns too. With 90 paired letters and 10 of the target only,
            // the lengths are 100 and 90, and 100 + 90 - 90 = 100 columns.
            stats_.primaryColumns += block.targetLength + block.queryLength - columns;
        }
    }
    if (identicalInAll != record.matches) {
        return fail(lineNumber, "the sequence files give " + std::to_string(identicalInAll) +
                                    " identical letters for this alignment, the PAF " +
                                    std::to_string(record.matches) +
                                    "; were the sequences aligned other than the configured ones?");
    }
    // Adds what follows the last dropped block, or the whole alignment if none was dropped. The
    // query end is on the aligned strand, like the marks; addQuery turns it forward.
    addAligned(record.targetEnd, queryStrandStart + (record.queryEnd - record.queryStart));
    out += lines;
    return true;
}

}  // namespace trelvik::align
