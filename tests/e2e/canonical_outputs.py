#!/usr/bin/env python3
"""Prints a canonical text form of a run's outputs (dump, star files, hub file)
that does not depend on how many processes wrote them: dump sections are
joined per species in toplevel order, and edges that tie in the output edge
order are sorted by their full content."""
import glob
import os
import struct
import sys


def dump_text(dump_dir):
    out = []
    with open(os.path.join(dump_dir, "species.txt")) as f:
        species = f.read().splitlines()
    out.append("species.txt")
    out.extend(species)
    for s in range(len(species) - 1):
        toplevels = []
        for path in sorted(glob.glob(os.path.join(dump_dir, f"t{s}.*.txt"))):
            with open(path) as f:
                toplevels.extend(f.read().splitlines()[1:])
        toplevels.sort(key=lambda line: int(line.split("\t")[0]))
        out.append(f"toplevels of species {s}")
        out.extend(toplevels)
        blocks = []
        for path in sorted(glob.glob(os.path.join(dump_dir, f"{s}.*.txt"))):
            with open(path) as f:
                lines = f.read().splitlines()
            i = 0
            while i < len(lines):
                assert lines[i].startswith("#"), (path, i)
                index = int(lines[i + 1].split("\t")[0])
                block = [lines[i], lines[i + 1], lines[i + 2]]
                i += 3
                while i < len(lines) and not lines[i].startswith("#"):
                    node = lines[i]
                    count = int(node.split("\t")[8])
                    edges = [line.split("\t") for line in lines[i + 1:i + 1 + count]]
                    # field 9 is the position in the list; ties may come in any order
                    edges = sorted("\t".join(e[:8] + e[9:]) for e in edges)
                    block.append(node)
                    block.extend(edges)
                    i += 1 + count
                blocks.append((index, block))
        blocks.sort()
        out.append(f"nodes of species {s}")
        for _, block in blocks:
            out.extend(block)
    return out


def star_text(path):
    data = open(path, "rb").read()
    magic, species, header, count, size = struct.unpack_from("<4siiiq", data, 0)
    out = [f"{os.path.basename(path)} {magic!r} species={species} header={header} nodes={count} size={size} bytes={len(data)}"]
    offsets = struct.unpack_from(f"<{count}q", data, 24)
    for node, offset in enumerate(offsets):
        (n,) = struct.unpack_from("<i", data, offset)
        edges = sorted(struct.unpack_from("<iif", data, offset + 4 + 12 * k) for k in range(n))
        out.append(f"node {node} at {offset}: {n} {edges}")
    return out


def main():
    run_dir = sys.argv[1]
    lines = dump_text(os.path.join(run_dir, "dump"))
    for path in sorted(glob.glob(os.path.join(run_dir, "stars", "*"))):
        lines.extend(star_text(path))
    for path in sorted(glob.glob(os.path.join(run_dir, "*.hub"))):
        lines.append(f"hub {os.path.basename(path)} {open(path, 'rb').read().hex()}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
