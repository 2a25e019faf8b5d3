#!/usr/bin/env python3
"""Compares synteny blocks with the rearrangements a simulation made.

    python3 scripts/evaluate_blocks.py TRUTH BLOCKS [--multi] [--tolerance BP]
        [--min-recall F] [--min-precision F] [--verbose]

TRUTH is the truth.tsv of `simulate_genomes.py --truth`, BLOCKS the output
of `trelvik-view blocks`. For each pair of species in BLOCKS and each of its
two genomes:

- the true breakpoints are the places in that genome of the breakpoints of
  every rearrangement made in either species of the pair (those made in a
  third species leave the two alike);
- the block ends are the starts and ends of the pair's blocks on that genome,
  but for those within the tolerance of a sequence's end, where blocks end
  whether or not anything was rearranged.

With --multi, BLOCKS is the output of `trelvik-view blocks --multi`, and
for each genome the true breakpoints are the places in it of every
rearrangement made in any species of the set, the block ends the starts and
ends of its occurrences (but for those at a sequence's end). The copies of a
block in one genome share its ends, where truth.tsv may name a breakpoint
on one copy only (a copy parts its source in the genome that made it, and a
breakpoint of another species falls on the source alone): the end of a copy
counts as right when the like end of another copy in that genome (the
block's start, or its end) lies at a true breakpoint; and where one genome
is in contigs, a block's end that lies at a sequence's end in one genome
counts as right in every genome.

Recall is the share of true breakpoints with a block end within the
tolerance (default 1,000 letters), precision the share of block ends with a
true breakpoint within it. Places closer than 100 letters count once. Prints
a line per pair and the totals; with --min-recall or --min-precision, exits
with 1 when a total is below it.
"""
import argparse
import bisect
import collections
import sys

SAME_PLACE = 100


def read_truth(path):
    lengths = {}
    places = collections.defaultdict(list)  # (made_in, species) -> [(sequence, position)]
    with open(path) as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if line.startswith("#length"):
                lengths[(fields[1], fields[2])] = int(fields[3])
            elif not line.startswith("#") and len(fields) == 7:
                places[(fields[2], fields[4])].append((fields[5], int(fields[6])))
    return lengths, places


def read_blocks(path):
    blocks = collections.defaultdict(list)  # (a, b) -> [(seq_a, start_a, end_a, seq_b, start_b, end_b)]
    with open(path) as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            f = line.rstrip("\n").split("\t")
            blocks[(f[0], f[4])].append((f[1], int(f[2]), int(f[3]), f[5], int(f[6]), int(f[7])))
    return blocks


def read_multi_blocks(path):
    occurrences = collections.defaultdict(list)  # species -> [(block, sequence, start, end)]
    with open(path) as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            f = line.rstrip("\n").split("\t")
            occurrences[f[1]].append((f[0], f[2], int(f[3]), int(f[4]), f[5]))
    return occurrences


def distinct(places):
    """Places sorted, those within SAME_PLACE letters of the last kept dropped."""
    kept = []
    for sequence, position in sorted(set(places)):
        if kept and kept[-1][0] == sequence and position - kept[-1][1] < SAME_PLACE:
            continue
        kept.append((sequence, position))
    return kept


def near(places, sequence, position, tolerance):
    """Whether a place of `places` (sorted) lies within the tolerance."""
    at = bisect.bisect_left(places, (sequence, position - tolerance))
    return at < len(places) and places[at][0] == sequence and places[at][1] <= position + tolerance


def evaluate(truth, ends, lengths, species, tolerance):
    truth = distinct(truth)
    all_ends = distinct(ends)
    inner = [(s, p) for s, p in all_ends
             if p > tolerance and p < lengths.get((species, s), float("inf")) - tolerance]
    found = [place for place in truth if near(all_ends, *place, tolerance)]
    right = [place for place in inner if near(truth, *place, tolerance)]
    missed = [place for place in truth if place not in found]
    wrong = [place for place in inner if place not in right]
    return len(truth), len(found), len(inner), len(right), missed, wrong


def ratio(part, whole):
    return part / whole if whole else 1.0


def copy_ends(occurrences, places, tolerance):
    """Ends of copies of a block in one genome whose like end (the block's
    start or its end) on another copy there is a true breakpoint."""
    truth = distinct(places)
    by_block = collections.defaultdict(list)
    for block, sequence, start, end, strand in occurrences:
        by_block[block].append((sequence, start, end) if strand == "+" else (sequence, end, start))
    accepted = []
    for copies in by_block.values():
        if len(copies) < 2:
            continue
        for side in (1, 2):
            if any(near(truth, copy[0], copy[side], tolerance) for copy in copies):
                accepted += [(copy[0], copy[side]) for copy in copies]
    return accepted


def assembly_ends(occurrences, lengths, tolerance):
    """Per genome, the ends of occurrences whose like end in another genome
    lies at the end of a sequence there (a contig's end in a fragmented
    assembly parts the block in every genome)."""
    sides = collections.defaultdict(list)  # (block, side) -> [(species, sequence, position)]
    for species, some in occurrences.items():
        for block, sequence, start, end, strand in some:
            first, last = (start, end) if strand == "+" else (end, start)
            sides[(block, 0)].append((species, sequence, first))
            sides[(block, 1)].append((species, sequence, last))
    accepted = collections.defaultdict(list)
    for places in sides.values():
        if any(p <= tolerance or p >= lengths.get((s, q), float("inf")) - tolerance for s, q, p in places):
            for s, q, p in places:
                accepted[s].append((q, p))
    return accepted


def evaluate_multi(args, lengths, truth):
    occurrences = read_multi_blocks(args.blocks)
    if not occurrences:
        sys.exit(f"{args.blocks}: no blocks")
    at_sequence_ends = assembly_ends(occurrences, lengths, args.tolerance)
    totals = [0, 0, 0, 0]
    print("genome\ttrue_breakpoints\tfound\trecall\tblock_ends\tright\tprecision")
    for genome in sorted(occurrences):
        places = [place for (made_in, species), some in truth.items() if species == genome for place in some]
        ends = [(sequence, p) for _, sequence, start, end, _ in occurrences[genome] for p in (start, end)]
        explained = copy_ends(occurrences[genome], places, args.tolerance) + at_sequence_ends[genome]
        counts = evaluate(places + explained, ends, lengths, genome, args.tolerance)
        # Recall against the true breakpoints alone.
        found = [place for place in distinct(places) if near(distinct(ends), *place, args.tolerance)]
        counts = (len(distinct(places)), len(found)) + counts[2:]
        for k in range(4):
            totals[k] += counts[k]
        print(f"{genome}\t{counts[0]}\t{counts[1]}\t{ratio(counts[1], counts[0]):.3f}\t"
              f"{counts[2]}\t{counts[3]}\t{ratio(counts[3], counts[2]):.3f}")
        if args.verbose:
            for sequence, position in distinct(places):
                if not near(distinct(ends), sequence, position, args.tolerance):
                    print(f"#  missed breakpoint {genome} {sequence}:{position}")
            for sequence, position in counts[5]:
                print(f"#  block end far from any breakpoint {genome} {sequence}:{position}")
    return totals


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("truth")
    parser.add_argument("blocks")
    parser.add_argument("--tolerance", type=int, default=1000)
    parser.add_argument("--min-recall", type=float)
    parser.add_argument("--min-precision", type=float)
    parser.add_argument("--multi", action="store_true", help="BLOCKS is the output of blocks --multi")
    parser.add_argument("--verbose", action="store_true", help="list the breakpoints missed and the ends wrong")
    args = parser.parse_args()
    lengths, truth = read_truth(args.truth)
    if args.multi:
        totals = evaluate_multi(args, lengths, truth)
        recall, precision = ratio(totals[1], totals[0]), ratio(totals[3], totals[2])
        print(f"all\t{totals[0]}\t{totals[1]}\t{recall:.3f}\t{totals[2]}\t{totals[3]}\t{precision:.3f}")
        failed = (args.min_recall is not None and recall < args.min_recall) or \
                 (args.min_precision is not None and precision < args.min_precision)
        sys.exit(1 if failed else 0)
    blocks = read_blocks(args.blocks)
    if not blocks:
        sys.exit(f"{args.blocks}: no blocks")
    totals = [0, 0, 0, 0]
    print("pair\tgenome\ttrue_breakpoints\tfound\trecall\tblock_ends\tright\tprecision")
    for (a, b), pair_blocks in sorted(blocks.items()):
        for side, genome in ((0, a), (1, b)):
            places = truth.get((a, genome), []) + truth.get((b, genome), [])
            ends = []
            for block in pair_blocks:
                sequence, start, end = block[3 * side: 3 * side + 3]
                ends += [(sequence, start), (sequence, end)]
            counts = evaluate(places, ends, lengths, genome, args.tolerance)
            for k in range(4):
                totals[k] += counts[k]
            print(f"{a},{b}\t{genome}\t{counts[0]}\t{counts[1]}\t{ratio(counts[1], counts[0]):.3f}\t"
                  f"{counts[2]}\t{counts[3]}\t{ratio(counts[3], counts[2]):.3f}")
            if args.verbose:
                for sequence, position in counts[4]:
                    print(f"#  missed breakpoint {genome} {sequence}:{position}")
                for sequence, position in counts[5]:
                    print(f"#  block end far from any breakpoint {genome} {sequence}:{position}")
    recall, precision = ratio(totals[1], totals[0]), ratio(totals[3], totals[2])
    print(f"all\t\t{totals[0]}\t{totals[1]}\t{recall:.3f}\t{totals[2]}\t{totals[3]}\t{precision:.3f}")
    failed = (args.min_recall is not None and recall < args.min_recall) or \
             (args.min_precision is not None and precision < args.min_precision)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
