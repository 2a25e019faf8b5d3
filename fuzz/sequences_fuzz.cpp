// Sequence files, FASTA and GenBank alike (the first line chooses).
#include "fuzz_support.h"
#include "input/toplevel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static trelvik::fuzz::QuietConsole quiet;
    trelvik::Graph graph;
    graph.species.emplace_back();
    graph.species.back().sequenceFile = trelvik::fuzz::writeInput("sequences.fa", data, size);
    trelvik::readToplevels(graph, 3, trelvik::SequenceLetters::keep);
    return 0;
}
