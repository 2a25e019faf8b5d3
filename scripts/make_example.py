#!/usr/bin/env python3
"""Writes the bundled example under examples/ (deterministic)."""
import os
import random

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
rng = random.Random(2026)
LETTERS = "ACGT"


def seq(n):
    return "".join(rng.choice(LETTERS) for _ in range(n))


def wrap(s, width):
    return [s[i:i + width] for i in range(0, len(s), width)]


species = [
    # number, id, name, code, file, toplevel lengths
    (1, "hsa", "Homo_sapiens", "HSA", "hsa.fa", [4000, 3000, 2500]),
    (2, "mmu", "Mus_musculus", "MMU", "mmu.gb", [5000]),
    (3, "dre", "Danio_rerio", "DRE", "dre.fa", [3600, 1800]),
]

os.makedirs(os.path.join(root, "sequences"), exist_ok=True)
os.makedirs(os.path.join(root, "hits"), exist_ok=True)

with open(os.path.join(root, "sequences", "hsa.fa"), "w") as f:
    for i, n in enumerate(species[0][5], 1):
        f.write(f">chr{i} dna:chromosome chromosome:demo:{i}:1:{n}:1\n")
        for line in wrap(seq(n), 60):
            f.write(line.lower() if i == 2 else line)
            f.write("\n")
        if i == 1:
            f.write("\n")

with open(os.path.join(root, "sequences", "dre.fa"), "w") as f:
    for i, n in enumerate(species[2][5], 1):
        f.write(f">gi|{9000 + i}|ref|NC_00{7100 + i}.1| Danio rerio chromosome {i}\n")
        for line in wrap(seq(n), 70):
            f.write(line + "\n")

n = species[1][5][0]
s = seq(n).lower()
with open(os.path.join(root, "sequences", "mmu.gb"), "w") as f:
    f.write(f"LOCUS       MMU_DEMO1               {n} bp    DNA     linear   ROD 15-DEC-2026\n")
    f.write("DEFINITION  Mus musculus demonstration contig.\n")
    f.write("ACCESSION   MMU_DEMO1\n")
    f.write("FEATURES             Location/Qualifiers\n")
    f.write(f"     source          1..{n}\n")
    f.write("ORIGIN\n")
    for start in range(0, n, 60):
        chunk = s[start:start + 60]
        words = " ".join(chunk[i:i + 10] for i in range(0, len(chunk), 10))
        f.write(f"{start + 1:>9} {words}\n")
    f.write("//\n")

lengths = {sp[0]: sp[5] for sp in species}


def position(start, length):
    return 2 * start + length + 1


def hit_line(a, b, strand):
    (s1, t1, start1, len1), (s2, t2, start2, len2) = a, b
    p1 = position(start1, len1)
    p2 = position(start2, len2)
    if strand < 0:
        p2 = 2 * lengths[s2][t2 - 1] + 2 - p2
    ratio = rng.choice([0.8, 1.0, 1.2, 1.5, 1.9, 2.1, 2.2, 2.6])
    score = rng.randint(100, 900)
    return f"{s1}\t{t1}\t{p1}\t{len1}\t{s2}\t{t2}\t{p2}\t{len2}\t{strand}\t{score}\t{ratio}\n"


def block_hits(s1, s2, count, within=False):
    """Clusters of hits between two places, jittered so that nodes merge."""
    out = []
    for _ in range(count // 6):
        t1 = rng.randint(1, len(lengths[s1]))
        t2 = rng.randint(1, len(lengths[s2]))
        base1 = rng.randint(10, lengths[s1][t1 - 1] - 400)
        base2 = rng.randint(10, lengths[s2][t2 - 1] - 400)
        if within and s1 == s2 and t1 == t2 and abs(base1 - base2) < 400:
            base2 = (base1 + 900) % (lengths[s2][t2 - 1] - 400) + 10
        strand = rng.choice([1, 1, -1])
        for _ in range(6):
            length = rng.choice([50, 64, 80, 96, 120, 150, 200])
            j1 = rng.randint(-6, 6)
            j2 = rng.randint(-6, 6)
            out.append(hit_line((s1, t1, base1 + j1, length), (s2, t2, base2 + j2, length + rng.randint(-4, 4)), strand))
    return out


files = {
    "hsa_mmu.hits": block_hits(1, 2, 180),
    "hsa_dre.hits": block_hits(1, 3, 150),
    "mmu_dre.hits": block_hits(2, 3, 120),
    "within.hits": block_hits(1, 1, 60, within=True) + block_hits(3, 3, 48, within=True),
}
# A few lines every reader must tolerate: unknown species, toplevel 0, garbage.
files["within.hits"] += ["9\t1\t500\t100\t1\t1\t500\t100\t1\t0\t1.0\n",
                         "1\t0\t500\t100\t1\t1\t900\t100\t1\t0\t1.0\n",
                         "not a hit line\n"]
with open(os.path.join(root, "hits", "hits.lst"), "w") as lst:
    for name, lines in files.items():
        lst.write(f"hits/{name}\n")
        with open(os.path.join(root, "hits", name), "w") as f:
            f.writelines(lines)
