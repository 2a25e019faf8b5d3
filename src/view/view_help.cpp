/*
 * Supplies the usage texts of the trelvik-view command line as plain C strings. One general text
 * stands on its own, and a table keyed by command name holds the others; two small lookup
 * functions are the way in from outside. The command line parser uses the lookup twice: to print
 * help, and to decide whether a word is a command at all, since a name without an entry is refused
 * as unknown. Adding a command therefore means adding an entry here as well as its branch in
 * runCommand. The texts are literals that live as long as the program, so callers neither copy nor
 * free them.
 */
#include "view/view_help.h"

#include <map>

namespace trelvik::view {

namespace {

// Printed to standard output for --help without a known command. The raw literal is shown exactly
// as typed, line breaks and column alignment included, and it ends at the first closing
// parenthesis that is directly followed by a double quote, so that pair of characters must not
// occur in the text. Several statements here repeat facts set in view_main.cpp and have to change
// with them: the config.ini default (Options::configFile), the exit statuses 0 to 3 (kDone to
// kBadOutput), and the list of commands, which has the same nine names as the table below.
const char* const kGeneralHelp = R"(Usage: trelvik-view COMMAND [options] [config_file]

Reads what a trelvik run wrote (the dump, the star files, the hub file and
the HCE counts) and prints it. The files are found through the run's
configuration file (config.ini when none is named), whose paths are relative
to the working directory: run trelvik-view where trelvik was run.

Commands:
  summary   species, toplevels, nodes, edges, node degrees, counts per species pair
  nodes     one tab-separated line per node
  edges     one BEDPE line per edge: the two aligned regions of its hit
  genome    the bedtools genome file: name and length of every sequence
  blocks    synteny blocks of each species pair, or of all genomes (--multi);
            BED, GFF3 and FASTA files; conservation summary
  plot      SVG pictures: heatmap, dotplot, degrees or synteny
  pairs     identity and aligned shares of each species pair (trelvik-align's pairs table)
  tree      a Newick tree of the species from their identities
  report    report.html: every species and pair in one page for a web browser

Options of every command:
  -o, --output FILE    write to FILE instead of standard output
  --dump PREFIX        the dump (default: the configuration's dump setting)
  --sections N         the number of sections the dump was written in
                       (default: found from the dump's files)
  --hub FILE           the hub file (default: hubname)
  --stars TEMPLATE     the star files, "*" standing for the organism ID (default: starname)
  --hce FILE           the HCE counts file (default: hcecount)
  -t, --threads N      threads for reading species and writing lines
                       (default: the cores this process may run on)
  -h, --help           this help; with a command, that command's help
  --version            the version

Example, in the folder of the bundled example after `make demo`:
  ../build/trelvik-view summary config.ini

Exit status: 0 done; 1 command line refused; 2 an input file cannot be used
(the message names the file and what is wrong); 3 the output cannot be written.
)";

// Keys are the exact words typed on the command line, compared with case, so "Plot" finds nothing
// while "plot" does. Entry order has no effect, because the map sorts by key and is used for
// lookups alone. The nested option texts state rules that parseCommandLine and runCommand enforce,
// for example that --min-genomes runs from 2 to the number of species and that --repeats starts as
// thin; a change to such a check needs the same change in the text. The values are pointers to
// string literals, so the map owns the keys but not the texts.
const std::map<std::string, const char*> kCommandHelp = {
    {"pairs", R"(Usage: trelvik-view pairs [-o FILE] [config_file]

One tab-separated line per pair of configured species, under a heading line
that starts with '#': the two organism IDs, the identity (identical letters
over the aligned columns of the pair's hits, indel columns not counted) and
the aligned share of each genome (its letters inside the pair's
alignments), as fractions with six decimals; NA for a pair that the pairs
table has no row of. Read from the pairs table that trelvik-align writes
beside the hits list (the list's name with .pairs.tsv for its extension);
needs neither the dump nor the other outputs.

Example:
  trelvik-view pairs -o pairs.tsv config.ini
)"},
    {"tree", R"(Usage: trelvik-view tree [-o FILE] [config_file]

A tree of the configured species in Newick, by neighbour-joining on the
distance 1 - identity of each pair (as trelvik-view pairs gives it; a pair
without hits, or without a row in the pairs table, at distance 1). Leaves
are the organism IDs; the last three nodes meet at the root, so the tree is
unrooted; branch lengths have six decimals, negative ones made 0. The same
table gives the same tree.

Example:
  trelvik-view tree -o tree.nwk config.ini
)"},
    {"summary", R"(Usage: trelvik-view summary [options] [config_file]

Prints, per species and for the whole graph: toplevels, total length, nodes,
edges, mean and largest node degree (the degree of a node is its number of
edges); the number of nodes per degree; the edges per species pair (from the
star files); the hits per species pair when the run wrote HCE counts; and
the identity and aligned shares of each species pair when trelvik-align's
pairs table lies beside the hits list (as trelvik-view pairs gives them).
Every file is checked against the dump: a star or hub file of another run is
refused.

Example:
  trelvik-view summary config.ini
)"},
    {"genome", R"(Usage: trelvik-view genome [--species ID] [options] [config_file]

The bedtools genome file (for bedtools slop, flank, shuffle, genomecov and
the like): one line per sequence, its name as the species' sequence file
spells it (a FASTA heading's first word, a GenBank LOCUS name) and its
length, tab-separated; species in the order of the configuration, each
one's sequences in file order.

Example:
  trelvik-view genome --species hsa -o hsa.genome config.ini
)"},
    {"nodes", R"(Usage: trelvik-view nodes [--species ID] [--toplevel ID | --region REGION] [options] [config_file]

One tab-separated line per node, after a heading line that begins with "#":
  species     organism ID
  toplevel    sequence name, as the sequence file spells it
  node        node number within the species (as in the star and hub files)
  anchor      the node's anchor (negative for a reverse-strand node)
  strand      + or -, or . when the run did not keep strands apart
  start, end  the node's element range, 0-based and half-open as in BED
  edges       the node's edge count

Filters:
  --species ID        nodes of one species (organism ID or species number)
  --toplevel NAME     nodes on this sequence (its name in the sequence file,
                      or the identifier the dump holds for it)
  --region REGION     nodes whose element range overlaps REGION, written
                      NAME:START-END with 1-based inclusive positions as in a
                      genome browser (chr2:1,001-2,000), or NAME alone

Example:
  trelvik-view nodes --species hsa --region chr1:1-5000 config.ini
)"},
    {"edges",
     R"(Usage: trelvik-view edges [--pair A,B | --species A] [--toplevel ID | --region REGION] [options] [config_file]

One BEDPE line per edge, the edge's own side first:
  1-3   sequence, start, end of the hit's region on the edge's own node
  4-6   sequence, start, end of the hit's region on the node at the other end
  7     name: <organism ID>:<node number>-><organism ID>:<node number>
  8     score: the hit length on the first side
  9-10  the two nodes' strands (+ or -, or . when strands were not kept apart)
The two regions are the letters the alignment paired. Sequences are named
as the species' sequence files spell them (a FASTA heading's first word, a
GenBank LOCUS name), so bedtools getfasta and genome browsers find them.
Positions are 0-based and half-open. Lines come in the order of the first
region: species as configured, sequences in file order, then start and end.
A hit between two nodes gives an edge on each side, so it is listed twice,
once from each end; --pair A,B lists the edges from A to B only.

  --elements          the two nodes' element ranges (where all the hits
                      gathered in a node overlap) instead of the hit's regions

Filters (on the first side):
  --pair A,B          edges from species A to species B (organism IDs or numbers)
  --species A         edges from species A
  --toplevel NAME     edges from this sequence (its name in the sequence
                      file, or the identifier the dump holds for it)
  --region REGION     edges whose first range overlaps REGION, written
                      NAME:START-END with 1-based inclusive positions as in
                      a genome browser (chr2:1,001-2,000), or NAME alone

Example:
  trelvik-view edges --pair hsa,mmu --region chr1:1-20000 -o hsa-mmu.bedpe config.ini
)"},
    {"blocks",
     R"(Usage: trelvik-view blocks [--pair A,B] [--max-gap BP] [--min-length BP] [--circular NAMES] [--bed-prefix PREFIX]
                           [--summary] [options] [config_file]
       trelvik-view blocks --multi [--min-genomes K] [--permutations | --summary] [--gff PREFIX] [--fasta DIR]
                           [--max-gap BP] [--min-length BP] [options] [config_file]

Synteny blocks: for each pair of species A, B (A before B in the
configuration, or the pair --pair names), the longest runs of edges that lie
in one order and one relative orientation on both genomes. Each hit gives an
edge from A to B; these are chained by their hits' regions. A gap of up to
--max-gap unaligned letters on either genome is bridged; a gap that holds
letters aligned elsewhere (in another block of at least --min-length letters,
on either genome) is a breakpoint. Edges out of order over fewer letters (a
short inversion or copy, hits overlapping at their ends) are local disorder
and break no block.

One tab-separated line per block, after a heading line that begins with "#":
  species_a, sequence_a, start_a, end_a
                      the block on A: organism ID, sequence name as the
                      sequence file spells it, 0-based half-open range
  species_b, sequence_b, start_b, end_b
                      the same on B
  strand              + when the two sides run the same way, - when they
                      run opposite ways
  edges               the edges chained into the block
  letters             letters of A in the block's edges, each counted once
Lines come in the order of the A side: species as configured, sequences in
file order, then start and end. When the run did not keep strands apart
(distinct = no), a block's strand is the one its edges' order gives: + when
positions rise together on both genomes, - when one falls as the other
rises; a block of a single edge then has strand ".".

Circular sequences (a GenBank file whose LOCUS line says circular, or named
by --circular or the configuration's circular setting; a FASTA sequence is
linear unless named, as its heading says nothing): blocks that only the
origin parts are one block, and the origin is no breakpoint. A side running
round the origin has start > end (the range [start, length) and then
[0, end)); start = end means the whole sequence from start. In the BED
files such a side is two lines of one name.

  --pair A,B          the blocks of one pair (organism IDs or numbers)
  --max-gap BP        unaligned letters bridged on either genome (default
                      20,000: insertions of one lineage, IS elements and most
                      prophages of bacteria, divergent stretches of larger
                      genomes leave a block whole)
  --min-length BP     fewest aligned letters of a block written (default
                      1,000); shorter rearranged stretches are disorder
  --bed-prefix PREFIX also write a BED file per species, PREFIX<organism
                      ID>.bed: its side of each block, named after the other
                      side (species:sequence:start-end, 1-based as genome
                      browsers show a region), with the relative strand
  --circular NAMES    sequences taken as circular instead of the
                      configuration's circular setting: all, none (not even
                      those a LOCUS line calls circular), or sequence names
                      and organism IDs (all sequences of that species),
                      with commas
  --summary           instead of the blocks, the conservation of each
                      species: the share of its letters in blocks with each
                      other species and with all of them at once (core), and
                      the blocks and breakpoints of each pair, these told
                      apart as contig ends (a block's end within half of
                      --min-length of a sequence end of either genome,
                      letters aligned to several places between not
                      counted), repeats (a block beside it is a copy of a
                      repeat both genomes hold several times, or the gap
                      is mostly letters aligned to several places) and the
                      rest, rearrangements

Blocks of many genomes (--multi): stretches collinear in every genome that
holds them, shared by at least K genomes (default all: the core blocks). The
pairwise blocks of the first genome with each other one are intersected
along it; a block missing from the first genome is looked for along the
next one (with --min-genomes). One tab-separated line per occurrence, after
a heading line that begins with "#":
  block               block number, from 1 along the first genome
  species             organism ID
  sequence            sequence name as the sequence file spells it
  start, end          0-based half-open range
  strand              + where the occurrence reads as the block's first
                      copy in the first genome holding it, - reversed
A block copied within a genome has an occurrence for each copy, numbered
from 1 along that genome.

  --multi             blocks of all genomes at once instead of pairs (every
                      sequence read as linear)
  --min-genomes K     genomes a block needs at least (2 to all; default all)
  --permutations      instead of the occurrences, each genome's sequences
                      as signed block numbers in order: a line ">ID
                      sequence", then the numbers (-3: block 3 reversed)
  --summary           with --multi, instead: each species' blocks, copies,
                      letters in blocks and their share of its genome
  --gff PREFIX        also write a GFF3 file per species, PREFIX<organism
                      ID>.gff3: a syntenic_region feature per occurrence,
                      ID=block<N>.<ID>.<copy>;Name=block<N>;block=N;copy=C
  --fasta DIR         also write DIR/block<N>.fa per block: a record per
                      occurrence, >block<N>.<ID>.<copy> SEQ:START-END(STRAND),
                      1-based, its letters reverse-complemented for -

Examples:
  trelvik-view blocks config.ini
  trelvik-view blocks --pair hsa,mmu --min-length 5000 --bed-prefix out/blocks- config.ini
  trelvik-view blocks --summary config.ini
  trelvik-view blocks --multi --gff out/blocks- --fasta out/blocks config.ini
  trelvik-view blocks --multi --min-genomes 3 --permutations config.ini
)"},
    {"report", R"(Usage: trelvik-view report [--min-length N] [--max-gap N] [options] [config_file]

Writes one HTML page (report.html with -o) that any current web browser
opens from the disk, fetching nothing: an overview of the species and the
run's settings; a matrix of every pair shaded by its aligned share, ordered
by a tree of the genomes (average linkage on 1 - share); for each pair a
dot plot to zoom and pan and its synteny blocks (as `blocks` finds them,
--min-length and --max-gap as there); a synteny view of genomes picked and
ordered by hand; and links to the files of the page's folder.

Example, in examples/genomes after `make demo`:
  trelvik-view report -o out/report.html config.ini
)"},
    {"plot", R"(Usage: trelvik-view plot KIND [plot options] [options] [config_file]

Writes an SVG picture (standard output unless -o names a file):
  heatmap   one cell per species pair, shaded by the aligned letters the
            pair shares: the letters of each genome covered by the pair's
            hits, each letter once however many hits overlap it, the smaller
            of the two counts as a share of the smaller genome, on a linear
            scale from 0 to 100 %. Each cell also gives the pair's hits
            (from the HCE counts, when the run wrote them) and edges.
  dotplot   the hits between species A (x axis) and B (y axis): each edge
            from A to B drawn from its hit's region on A to its region on B,
            a diagonal rising for the same strand (blue) and falling for
            opposite strands (red), in square cells of --resolution bases
            shaded by the share of a cell's width their letters align. A's
            sequences lie in file order; B's are ordered along A by where
            most of their aligned letters fall, and when B is an assembly
            of more than 8 sequences also oriented (a contig drawn
            reverse-complemented, as in every zoom, is marked with a minus
            after its name); a complete genome keeps its file's strands, so
            an inversion shows red. Sequences are labelled by accession and
            the words of their heading that tell them apart (CP001235.1
            chromosome I). Ticks are labelled in bp, kb or Mb along each
            sequence. The file stays small (well under 2 MB) for any number
            of edges.
  degrees   a histogram of the nodes by edge count, stacked by species
  synteny   the synteny blocks (see trelvik-view blocks --help) of two or
            more genomes drawn one above the other: each genome a bar of its
            sequences laid end to end, on one scale in bp, kb or Mb; a ribbon
            joins the two sides of each block of neighbouring genomes, blue
            when they run the same way, orange when inverted. A circular
            sequence (see blocks --help) is drawn from the place that lines
            it up with the genome above (on the dot plot's y axis, with x),
            so that a genome read from another origin runs straight

Dot plot options:
  --pair A,B           species on the x and y axes (organism IDs or numbers;
                       default the first two species)
  --x-region REGION    zoom on a stretch of one of A's sequences, written
                       NAME:START-END with 1-based inclusive positions as
                       in a genome browser (NC_900111.1:50,001-80,000), or
                       NAME alone for the whole sequence; NAME as the
                       sequence file spells it, the dump's identifier, or
                       the accession in a gi|...|ref|...| name
  --y-region REGION    the same on B's sequences. With one axis zoomed
                       alone, the other shows the stretches of the
                       sequences that the window's edges reach.
  --resolution BP      bases per cell (default: a round number giving about
                       400 cells along the longer axis: 1,000 for genomes of
                       300 kb, so that a 5 kb inversion spans 5 cells); a grid
                       of more than 1,000 cells a side, or one too large to
                       draw in 1.5 MB, is coarsened and the picture says so
  --file-order         B's sequences in sequence-file order, none reversed
                       nor drawn from another place than their start
  --circular NAMES     as for trelvik-view blocks

Synteny plot options:
  --species A,B,...    the genomes from top to bottom (default the first 12
                       as configured; the picture says how many it left out)
  --max-gap BP, --min-length BP
                       as for trelvik-view blocks
  --file-order         each genome's sequences in sequence-file order; by
                       default those of a genome are ordered along the
                       genome above, and an assembly's (more than 8
                       sequences) also oriented: one drawn
                       reverse-complemented is marked with a minus after
                       its name
  --circular NAMES     as for trelvik-view blocks
  --repeats thin|hide|show
                       ribbons of blocks that are copies of a repeat both
                       genomes hold several times (insertion sequences):
                       drawn as a line (default), left out, or as any other

Examples:
  trelvik-view plot dotplot --pair hsa,mmu -o out/dotplot.svg config.ini
  trelvik-view plot dotplot --pair hsa,mmu --x-region chr1:1-2,000,000 --resolution 5000 config.ini
  trelvik-view plot synteny --species hsa,mmu,dre -o out/synteny.svg config.ini
  rsvg-convert out/dotplot.svg -o out/dotplot.png
)"},
};

}  // namespace

// Returns a text in any case, never null, which is why parseCommandLine can fall back on it when
// commandHelp finds nothing for the topic asked about.
const char* generalHelp() {
    // The pointer refers to static storage and stays valid until the program ends; the caller must
    // not free it.
    return kGeneralHelp;
}

// The null result is part of the contract: parseCommandLine turns it into the general help when
// help was asked for, and into the refusal "unknown command" otherwise. An empty name or the word
// "help" has no entry either, so `trelvik-view help` alone prints the general text.
const char* commandHelp(const std::string& command) {
    // find, unlike operator[], works on the const map and adds no entry for an unknown word. A
    // misspelt command thus stays unknown however often it is asked about.
    const auto found = kCommandHelp.find(command);
    // For "tree" this is the tree text; for "trees" the search ends at end(), which must not be
    // dereferenced, and the caller gets nullptr.
    return found != kCommandHelp.end() ? found->second : nullptr;
}

}  // namespace trelvik::view
