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
"""
import gzip
import os
import random
import sys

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


def make_ancestor(rng):
    chromosomes = [random_letters(rng, n) for n in CHROMOSOME_LENGTHS]
    families = [random_letters(rng, 320), random_letters(rng, 1500)]
    # Interspersed repeats: 18 copies of each family, in either orientation.
    for family in families:
        for _ in range(18):
            chrom = rng.choice(chromosomes)
            copy = mutate_copy(rng, family, rng.uniform(0.08, 0.15))
            if rng.random() < 0.5:
                copy = reverse_complement(copy)
            at = rng.randrange(len(chrom))
            chrom[at:at] = copy
    # Tandem repeats, soft-masked: microsatellites and minisatellites.
    for _ in range(40):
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


def main():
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
