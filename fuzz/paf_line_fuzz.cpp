// The PAF reader of trelvik-paf: each line split into its record, and its
// CIGAR parsed and cut into blocks as the converter does.
#include <string>
#include <string_view>
#include <vector>

#include "align/cigar_blocks.h"
#include "align/paf_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<trelvik::align::CigarOp> ops;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        trelvik::align::PafRecord record;
        if (!trelvik::align::parsePafLine(line, record, error)) continue;
        ops.clear();
        if (!trelvik::align::parseCigar(record.cigar, ops, error)) continue;
        // The converter cuts only a CIGAR that spans the record's ranges, and
        // those lie within toplevels it knows; a megabase stands for them.
        const trelvik::align::CigarSpan span = trelvik::align::cigarSpan(ops);
        if (span.target != record.targetEnd - record.targetStart || span.query != record.queryEnd - record.queryStart ||
            span.target > (1 << 20) || span.query > (1 << 20))
            continue;
        trelvik::align::LeftOut leftOut;
        // Small limits, so that long alignments do not make the target slow.
        (void)trelvik::align::cutIntoBlocks(ops, record.targetStart, record.queryStart,
                                            trelvik::align::BlockLimits{200, 30}, leftOut);
    }
    return 0;
}
