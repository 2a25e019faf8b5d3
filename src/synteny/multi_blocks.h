// Synteny blocks of many genomes: stretches collinear in every genome that
// holds them, found by intersecting the pairwise blocks of a reference
// genome with each of the others, with each occurrence's place and strand.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "synteny/blocks.h"
#include "run/view_records.h"

namespace trelvik::view {

struct MultiBlockSettings {
    BlockSettings blocks;
    // Genomes a block needs at least; 0: all of them (the core).
    int32_t minGenomes = 0;
};

// One place of a block in one genome: 0-based half-open on the forward
// strand; strand 1 where it reads as the block's first copy in the first
// genome holding it reads, -1 reverse-complemented. Copies of a block in one
// genome are numbered from 1 along that genome.
struct BlockOccurrence {
    int32_t block = 0;  // numbered from 1
    int32_t species = 0;
    int32_t toplevel = 0;
    int64_t start = 0, end = 0;
    int8_t strand = 1;
    int32_t copy = 1;
};

struct MultiBlocks {
    int32_t minGenomes = 0;  // as used: 2 to the number of species
    int32_t blockCount = 0;
    // By block, then species in configuration order, then copy.
    std::vector<BlockOccurrence> occurrences;
};

// Blocks of all species of the graph shared by at least settings.minGenomes
// of them. Pairwise blocks are found on up to `threads` threads.
MultiBlocks findMultiBlocks(const ViewGraph& graph, const MultiBlockSettings& settings, unsigned threads);

// One tab-separated line per occurrence after a "#" heading: block, organism
// ID, sequence name as its file spells it, start, end, strand.
void writeMultiBlocks(const ViewGraph& graph, const MultiBlocks& blocks, std::ostream& out);

// Each species' sequences holding blocks, in file order: a ">ID sequence"
// line, then the signed block numbers along it on one line.
void writePermutations(const ViewGraph& graph, const MultiBlocks& blocks, std::ostream& out);

// Per species: its length, the blocks and copies it holds and the letters
// in them, each once.
void writeMultiBlockSummary(const ViewGraph& graph, const MultiBlocks& blocks, const MultiBlockSettings& settings,
                            std::ostream& out);

// GFF3 of one species' occurrences, sorted by sequence (file order) and
// start: one syntenic_region feature each, its ID block<N>.<species>.<copy>.
void writeBlockGff(const ViewGraph& graph, const MultiBlocks& blocks, int32_t species, std::ostream& out);

// The letters of each occurrence, reverse-complemented on the minus strand,
// as FASTA: `letters[s][t]` holds species s's toplevel t (empty for a
// species not read). Records of block `block` in species then copy order.
void writeBlockFasta(const ViewGraph& graph, const MultiBlocks& blocks, int32_t block,
                     const std::vector<std::vector<std::string>>& letters, std::ostream& out);

}  // namespace trelvik::view
