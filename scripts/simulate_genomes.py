#!/usr/bin/env python3
"""Makes the bundled example genomes: related species that aligners treat as
real, evolved from one random ancestor along a small tree.

The ancestor has three chromosomes with interspersed repeat families (copies
of two consensus elements, diverged by 8 to 15 %) and soft-masked (lower-case)
tandem repeats and microsatellites. Along each branch of the tree
((alpha, beta), (gamma, delta)) the genome takes substitutions (transitions
twice as likely as transversions), small insertions and deletions (1 to 20
letters), inversions, translocations between and within chromosomes, and
segmental duplications; delta's second and third chromosomes fuse. Each
species is written as a gzip-compressed FASTA file with NCBI-style headings
(">NC_9001XY.1 ..."), and a Trelvik configuration lists them.

Deterministic: a fixed seed, the standard library only, gzip without a time
stamp. Usage: python3 scripts/simulate_genomes.py [output-folder]
(default examples/genomes).

With --truth it makes instead a set whose rearrangements are known: species
evolved each on its own branch from one ancestor (a star), a chosen number of
inversions, translocations and duplications per species, and the file
truth.tsv giving for each rearrangement its kind and where each of its
breakpoints lies in every genome (see write_truth). For example
  python3 scripts/simulate_genomes.py --truth --seed 3 --length 1000000 \
      --divergence 0.05 --events 12 --species 2 /tmp/truth3
scripts/evaluate_blocks.py compares synteny blocks with that file.
"""
import argparse
import gzip
import os
import random
import sys
from array import array

SEED = 20261215
CHROMOSOME_LENGTHS = [130_000, 95_000, 70_000]
GC = 0.41
COMPLEMENT = bytes.maketrans(b"ACGTacgtNn", b"TGCAtgcaNn")

# name, organism ID, parent, branch length (substitutions per letter)
TREE = [
    ("ancestor", None, None, 0.0),
    ("x", None, "ancestor", 0.010),
    ("y", None, "ancestor", 0.012),
    ("alpha", "sima", "x", 0.010),
    ("beta", "simb", "x", 0.012),
    ("gamma", "simc", "y", 0.010),
    ("delta", "simd", "y", 0.011),
]


def random_letters(rng, n):
    weights = [(1 - GC) / 2, GC / 2, GC / 2, (1 - GC) / 2]
    return bytearray(rng.choices(b"ACGT", weights=weights, k=n))


def mutate_copy(rng, letters, divergence):
    copy = bytearray(letters)
    for _ in range(int(len(copy) * divergence)):
        i = rng.randrange(len(copy))
        copy[i] = rng.choice([b for b in b"ACGT" if b != copy[i]])
    return copy


def reverse_complement(letters):
    return bytearray(bytes(letters).translate(COMPLEMENT)[::-1])


def make_ancestor(rng, lengths=CHROMOSOME_LENGTHS):
    """Random chromosomes of the given lengths with interspersed and tandem
    repeats, as many as the bundled genomes have per letter."""
    scale = sum(lengths) / sum(CHROMOSOME_LENGTHS)
    chromosomes = [random_letters(rng, n) for n in lengths]
    families = [random_letters(rng, 320), random_letters(rng, 1500)]
    # Interspersed repeats: copies of each family, in either orientation.
    for family in families:
        for _ in range(round(18 * scale)):
            chrom = rng.choice(chromosomes)
            copy = mutate_copy(rng, family, rng.uniform(0.08, 0.15))
            if rng.random() < 0.5:
                copy = reverse_complement(copy)
            at = rng.randrange(len(chrom))
            chrom[at:at] = copy
    # Tandem repeats, soft-masked: microsatellites and minisatellites.
    for _ in range(round(40 * scale)):
        chrom = rng.choice(chromosomes)
        unit = random_letters(rng, rng.choice([1, 2, 2, 3, 4, 6, 24, 37, 52]))
        repeat = (unit * max(2, 240 // len(unit) + rng.randrange(20)))[: rng.randrange(60, 900)]
        at = rng.randrange(len(chrom))
        chrom[at:at] = bytes(repeat).lower()
    return chromosomes


def substitute(rng, chromosomes, rate):
    transitions = {ord("A"): ord("G"), ord("G"): ord("A"), ord("C"): ord("T"), ord("T"): ord("C")}
    for chrom in chromosomes:
        for _ in range(int(len(chrom) * rate)):
            i = rng.randrange(len(chrom))
            old = chrom[i]
            upper = old & ~0x20
            if upper not in transitions:
                continue
            if rng.random() < 2 / 3:
                new = transitions[upper]
            else:
                new = rng.choice([b for b in b"ACGT" if b != upper and b != transitions[upper]])
            chrom[i] = new | (old & 0x20)


def small_indels(rng, chromosomes, rate):
    for chrom in chromosomes:
        count = int(len(chrom) * rate)
        places = sorted((rng.randrange(len(chrom)) for _ in range(count)), reverse=True)
        for at in places:
            length = min(20, 1 + int(rng.expovariate(1 / 2.5)))
            if rng.random() < 0.5:
                del chrom[at:at + length]
            else:
                chrom[at:at] = random_letters(rng, length)


def pick_segment(rng, chrom, low, high):
    length = rng.randrange(low, high)
    start = rng.randrange(0, max(1, len(chrom) - length))
    return start, start + length


def rearrange(rng, chromosomes, branch):
    events = max(1, round(branch * 150))
    for _ in range(events):
        kind = rng.choice(["inversion", "inversion", "translocation", "duplication"])
        chrom = rng.choice(chromosomes)
        if kind == "inversion":
            start, end = pick_segment(rng, chrom, 3_000, 25_000)
            chrom[start:end] = reverse_complement(chrom[start:end])
        elif kind == "translocation":
            start, end = pick_segment(rng, chrom, 2_000, 15_000)
            segment = chrom[start:end]
            del chrom[start:end]
            if rng.random() < 0.5:
                segment = reverse_complement(segment)
            other = rng.choice(chromosomes)
            at = rng.randrange(len(other))
            other[at:at] = segment
        else:
            start, end = pick_segment(rng, chrom, 1_000, 8_000)
            segment = mutate_copy(rng, chrom[start:end], 0.01)
            other = rng.choice(chromosomes)
            at = end if rng.random() < 0.3 and other is chrom else rng.randrange(len(other))
            other[at:at] = segment


def evolve(rng, chromosomes, branch):
    chromosomes = [bytearray(c) for c in chromosomes]
    rearrange(rng, chromosomes, branch)
    substitute(rng, chromosomes, branch)
    small_indels(rng, chromosomes, branch * 0.12)
    return chromosomes


def write_fasta(path, species_index, title, chromosomes):
    with open(path, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=9) as out:
            for number, chrom in enumerate(chromosomes, start=1):
                accession = f"NC_9001{species_index}{number}.1"
                out.write(f">{accession} {title} chromosome {number}, simulated\n".encode())
                for at in range(0, len(chrom), 60):
                    out.write(bytes(chrom[at:at + 60]) + b"\n")


CONFIG = """\
; Trelvik example on realistic data: four related species simulated by
; scripts/simulate_genomes.py, aligned by trelvik-align (minimap2).
; Run from this folder:  trelvik-align config.ini  then  trelvik config.ini

[common]
logname   = out/trvk_log
errname   = out/trvk_err
hubname   = out/genomes.hub
starname  = out/stars/*.stf
minlen    = 60
ratio     = 2.2

[trelvik]
hits      = out/hits/hits.lst
dump      = out/dump/
hcecount  = out/hce_counts.txt
common    = 32
distinct  = yes

[species]
"""


# ---- Sets with known rearrangements (--truth) ----
#
# Every letter of a species carries where it came from: the index of its
# ancestral letter (chromosomes numbered apart by a wide margin, so that
# neighbours across chromosomes never look adjacent), whether it reads
# reversed, and a tag that tells a duplicated copy from its source within
# the genome that holds both. Letters inserted by small indels carry -1.
# Encoded as ((tag << 33 | origin) << 1 | reversed) in an array of 'q'.

ORIGIN_BITS = 33
ORIGIN_MASK = (1 << ORIGIN_BITS) - 1
CHROMOSOME_SPACING = 1 << 28
# Ancestral letters this close in order still count as adjacent: the
# small indels between them are no rearrangement.
ADJACENT = 60


def truth_ancestor(rng, lengths):
    """The ancestor of a truth set, with an identity for every letter."""
    chromosomes = make_ancestor(rng, lengths)
    ids = [array("q", ((c * CHROMOSOME_SPACING + i) << 1 for i in range(len(chrom)))) for c, chrom in enumerate(chromosomes)]
    return chromosomes, ids


def reversed_ids(ids):
    return array("q", (v ^ 1 if v >= 0 else -1 for v in reversed(ids)))


def retagged(ids, tag):
    return array("q", (((tag << ORIGIN_BITS) | ((v >> 1) & ORIGIN_MASK)) << 1 | (v & 1) if v >= 0 else -1 for v in ids))


def origin_of(value):
    return (value >> 1) & ORIGIN_MASK


def known_letter(ids, at, step):
    """The nearest letter from `at` in direction `step` with a known origin; None past an end."""
    for _ in range(200):
        if at < 0 or at >= len(ids):
            return None
        if ids[at] >= 0:
            return ids[at]
        at += step
    return None


def adjacent(left, right):
    """Whether left | right is a join the ancestor had: consecutive letters read the same way."""
    if left is None or right is None or (left & 1) != (right & 1):
        return False
    step = origin_of(right) - origin_of(left)
    return 0 < (step if left & 1 == 0 else -step) <= ADJACENT


class TrackedSpecies:
    def __init__(self, organism, letters, ids):
        self.organism = organism
        self.letters = [bytearray(c) for c in letters]
        self.ids = [array("q", c) for c in ids]
        self.events = []  # (kind, description, [(left, right), ...])

    def boundary(self, chrom, at):
        """The join before letter `at` of a chromosome, as the letters on either side."""
        ids = self.ids[chrom]
        return known_letter(ids, at - 1, -1), known_letter(ids, at, 1)

    def rearrange(self, rng, count, next_tag):
        chroms = self.letters
        for _ in range(count):
            kind = rng.choice(["inversion", "inversion", "translocation", "duplication"])
            c = rng.randrange(len(chroms))
            chrom, ids = chroms[c], self.ids[c]
            name = f"{self.organism}_chr{c + 1}"
            if kind == "inversion":
                start, end = pick_segment(rng, chrom, 3_000, 25_000)
                chrom[start:end] = reverse_complement(chrom[start:end])
                ids[start:end] = reversed_ids(ids[start:end])
                joins = [self.boundary(c, start), self.boundary(c, end)]
                what = f"{name}:{start}-{end} reversed"
            elif kind == "translocation":
                start, end = pick_segment(rng, chrom, 2_000, 15_000)
                segment, segment_ids = chrom[start:end], ids[start:end]
                del chrom[start:end]
                del ids[start:end]
                flip = rng.random() < 0.5
                if flip:
                    segment, segment_ids = reverse_complement(segment), reversed_ids(segment_ids)
                o = rng.randrange(len(chroms))
                at = rng.randrange(len(chroms[o]))
                joins = [self.boundary(c, start)]
                chroms[o][at:at] = segment
                self.ids[o][at:at] = segment_ids
                if o == c and at <= start:
                    joins = [self.boundary(c, start + (end - start))]
                joins += [self.boundary(o, at), self.boundary(o, at + (end - start))]
                what = f"{name}:{start}-{end} to {self.organism}_chr{o + 1}:{at}" + (" reversed" if flip else "")
            else:
                start, end = pick_segment(rng, chrom, 1_000, 8_000)
                segment = mutate_copy(rng, chrom[start:end], 0.01)
                o = rng.randrange(len(chroms)) if rng.random() >= 0.3 else c
                at = end if o == c and rng.random() < 0.5 else rng.randrange(len(chroms[o]))
                chroms[o][at:at] = segment
                self.ids[o][at:at] = retagged(ids[start:end], next_tag)
                next_tag += 1
                joins = [self.boundary(o, at), self.boundary(o, at + (end - start))]
                what = f"{name}:{start}-{end} copied to {self.organism}_chr{o + 1}:{at}"
            # A copy placed right after its source keeps the source's own
            # end join: that one is no breakpoint.
            joins = [join for join in joins if not adjacent(*join)]
            self.events.append((kind, what, joins))
        return next_tag

    def small_indels(self, rng, rate):
        """As small_indels, made in one pass over each chromosome."""
        for c, chrom in enumerate(self.letters):
            ids = self.ids[c]
            places = sorted(rng.randrange(len(chrom)) for _ in range(int(len(chrom) * rate)))
            letters, origins, at = bytearray(), array("q"), 0
            for place in places:
                length = min(20, 1 + int(rng.expovariate(1 / 2.5)))
                if place < at:
                    continue
                letters += chrom[at:place]
                origins += ids[at:place]
                if rng.random() < 0.5:
                    at = min(len(chrom), place + length)
                else:
                    letters += random_letters(rng, length)
                    origins += array("q", [-1]) * length
                    at = place
            letters += chrom[at:]
            origins += ids[at:]
            self.letters[c], self.ids[c] = letters, origins

    def index(self):
        """Where each letter lies: (tag << 33 | origin) -> (chromosome, position, reversed)."""
        where = {}
        for c, ids in enumerate(self.ids):
            for at, value in enumerate(ids):
                if value >= 0:
                    where[value >> 1] = (c, at, value & 1)
        return where


def locate(where, value, own):
    """Chromosome, position and reading of a letter; in another genome than
    the one that made a copy, its source. Near letters stand in for one lost
    to a small deletion."""
    key = value >> 1 if own else origin_of(value)
    for distance in range(ADJACENT):
        for step in ((0,) if distance == 0 else (distance, -distance)):
            found = where.get(key + step)
            if found is not None:
                c, at, reading = found
                return c, at - step if reading == (value & 1) else at + step, reading
    return None


def truth_positions(species, index, own, join):
    """Where a join of the genome that made it falls in a genome: right of its
    left letter and left of its right letter, as that genome reads them (one
    place in the genome that made it, two elsewhere)."""
    left, right = join
    places = set()
    for value, after in ((left, True), (right, False)):
        if value is None:
            continue
        found = locate(index, value, own)
        if found is None:
            continue
        c, at, reading = found
        same = reading == (value & 1)
        places.add((c, at + 1 if same == after else at))
    merged = []
    for c, at in sorted(places):
        if merged and merged[-1][0] == c and at - merged[-1][1] <= ADJACENT:
            continue
        merged.append((c, at))
    return merged


def write_truth(path, species, arguments):
    """truth.tsv: a line per place of each breakpoint in each genome:
    event number, kind, the species it happened in, breakpoint number within
    the event, species, sequence, position (0-based: the breakpoint lies
    before the letter at that position). Comment lines give the command, the
    sequences' lengths and each event as made."""
    events = [(maker, event) for maker in species for event in maker.events]
    places = []  # (event, breakpoint, species, sequence, position)
    for order, s in enumerate(species):
        # One genome's index at a time: each takes a few hundred bytes a letter.
        index = s.index()
        for number, (maker, (kind, what, joins)) in enumerate(events, start=1):
            for b, join in enumerate(joins, start=1):
                for c, at in truth_positions(s, index, s is maker, join):
                    places.append((number, b, order, c, at))
        del index
    places.sort()
    with open(path, "w") as out:
        out.write(f"# simulate_genomes.py {arguments}\n")
        for s in species:
            for c, chrom in enumerate(s.letters):
                out.write(f"#length\t{s.organism}\t{s.organism}_chr{c + 1}\t{len(chrom)}\n")
        out.write("#event\tkind\tmade_in\tbreakpoint\tspecies\tsequence\tposition\n")
        at = 0
        for number, (maker, (kind, what, joins)) in enumerate(events, start=1):
            out.write(f"#event {number}: {kind} in {maker.organism}: {what}\n")
            while at < len(places) and places[at][0] == number:
                _, b, order, c, position = places[at]
                organism = species[order].organism
                out.write(f"{number}\t{kind}\t{maker.organism}\t{b}\t{organism}\t{organism}_chr{c + 1}\t{position}\n")
                at += 1


def truth_main(argv):
    parser = argparse.ArgumentParser(description="A simulated set with known rearrangements and its truth file.")
    parser.add_argument("--truth", action="store_true", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--length", type=int, default=1_000_000, help="ancestor length (default 1,000,000)")
    parser.add_argument("--chromosomes", type=int, default=3)
    parser.add_argument("--divergence", type=float, default=0.05,
                        help="substitutions per letter between two species (default 0.05)")
    parser.add_argument("--events", type=int, default=12, help="rearrangements per species (default 12)")
    parser.add_argument("--species", type=int, default=2)
    parser.add_argument("folder")
    args = parser.parse_args(argv)
    rng = random.Random(args.seed)
    weights = list(range(args.chromosomes + 1, 1, -1))
    lengths = [args.length * w // sum(weights) for w in weights]
    ancestor, ancestor_ids = truth_ancestor(rng, lengths)
    os.makedirs(args.folder, exist_ok=True)
    branch = args.divergence / 2
    species, lines, next_tag = [], [], 1
    for s in range(1, args.species + 1):
        organism = f"sim{s}"
        evolved = TrackedSpecies(organism, ancestor, ancestor_ids)
        next_tag = evolved.rearrange(rng, args.events, next_tag)
        substitute(rng, evolved.letters, branch)
        evolved.small_indels(rng, branch * 0.12)
        species.append(evolved)
        path = os.path.join(args.folder, f"{organism}.fa.gz")
        with open(path, "wb") as raw:
            with gzip.GzipFile(filename="", mode="wb", fileobj=raw, mtime=0, compresslevel=6) as out:
                for number, chrom in enumerate(evolved.letters, start=1):
                    out.write(f">{organism}_chr{number} simulated species {s} chromosome {number}\n".encode())
                    for at in range(0, len(chrom), 60):
                        out.write(bytes(chrom[at:at + 60]) + b"\n")
        lines.append(f"{s}\t{organism}\tSimulated_{s}\t{organism.upper()}\t{organism}.fa.gz\n")
    with open(os.path.join(args.folder, "config.ini"), "w") as out:
        out.write(CONFIG.replace("four related species", f"{args.species} species with known rearrangements")
                  + "".join(lines))
    write_truth(os.path.join(args.folder, "truth.tsv"), species, " ".join(argv))
    print(f"{args.folder}: {args.species} species of about {args.length:,} letters, "
          f"{args.events} rearrangements each; truth.tsv lists their breakpoints")


def main():
    if "--truth" in sys.argv[1:]:
        truth_main(sys.argv[1:])
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "examples", "genomes")
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(SEED)
    genomes = {"ancestor": make_ancestor(rng)}
    lines = []
    index = 0
    for name, organism, parent, branch in TREE[1:]:
        genomes[name] = evolve(rng, genomes[parent], branch)
        if name == "delta":
            fused = genomes[name]
            genomes[name] = [fused[0], fused[1] + reverse_complement(fused[2])]
        if organism is None:
            continue
        index += 1
        title = f"Simulans {name}"
        path = os.path.join(folder, f"{organism}.fa.gz")
        write_fasta(path, index, title, genomes[name])
        lines.append(f"{index}\t{organism}\tSimulans_{name}\t{organism.upper()}\t{organism}.fa.gz\n")
        sizes = ", ".join(str(len(c)) for c in genomes[name])
        print(f"{path}: {len(genomes[name])} chromosomes ({sizes})")
    with open(os.path.join(folder, "config.ini"), "w") as out:
        out.write(CONFIG + "".join(lines))


if __name__ == "__main__":
    main()
