#!/usr/bin/env python3
"""Writes a run folder with three species of two 400,000-letter toplevels
each and one hits file of LINES random hits (about 30 bytes a line, so that
200,000 lines make several reading blocks), with a configuration that also
counts hits per species pair.

usage: make_hits_set.py FOLDER LINES"""
import os
import random
import sys

folder, lines = sys.argv[1], int(sys.argv[2])
rng = random.Random(20261215)
length = 400_000
species = [(1, "hsa"), (2, "mmu"), (3, "dre")]
os.makedirs(os.path.join(folder, "sequences"), exist_ok=True)
os.makedirs(os.path.join(folder, "hits"), exist_ok=True)
os.makedirs(os.path.join(folder, "out"), exist_ok=True)
for number, name in species:
    with open(os.path.join(folder, "sequences", f"{name}.fa"), "w") as f:
        for t in (1, 2):
            f.write(f">{name}{t}\n")
            row = "ACGT" * 20
            for _ in range(length // len(row)):
                f.write(row + "\n")
with open(os.path.join(folder, "hits", "many.hits"), "w") as f:
    for _ in range(lines):
        (s1, _), (s2, _) = rng.choice(species), rng.choice(species)
        n1, n2 = rng.randint(40, 400), rng.randint(40, 400)
        strand = rng.choice((1, -1))
        f.write(f"{s1}\t{rng.randint(1, 2)}\t{rng.randint(n1 + 2, 2 * length - 2)}\t{n1}\t"
                f"{s2}\t{rng.randint(1, 2)}\t{rng.randint(n2 + 2, 2 * length - 2)}\t{n2}\t"
                f"{strand}\t0\t{rng.choice(('1.0', '1.9', '2.5'))}\n")
with open(os.path.join(folder, "hits", "hits.lst"), "w") as f:
    f.write("hits/many.hits\n")
with open(os.path.join(folder, "config.ini"), "w") as f:
    f.write("""[common]
fastapath = sequences/
logname   = out/trvk_log
hubname   = out/many.hub
starname  = out/stars/*.stf
minlen    = 60
ratio     = 2.2
[trelvik]
hits      = hits/hits.lst
dump      = out/dump/
hcecount  = out/hce_counts.txt
common    = 32
distinct  = yes
[species]
1	hsa	Homo_sapiens	HSA	hsa.fa
2	mmu	Mus_musculus	MMU	mmu.fa
3	dre	Danio_rerio	DRE	dre.fa
""")
