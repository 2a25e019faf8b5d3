#!/usr/bin/env python3
"""Checks hits files made from minimap2 alignments against the alignments
and the letters, independently of the converter.

    check_hits.py [--max-block N] [--min-length N] [--min-identity F] CONFIG HITS PAF [HITS PAF ...]

Run from the folder of CONFIG. For every hit line of each HITS file: both
sides lie inside their toplevels (positions and lengths read by the rules of
the hits format: position = first + last 1-based coordinate, side 2 of a
negative strand in reverse-strand coordinates); some alignment of the PAF
file aligns the first letter of side 1 with the first letter of side 2 and
the last with the last; the identical letter pairs of the hit's aligned
columns, counted from the sequence files, equal the hit's score field and
make an identity close to the alignment's, and at least the minimum
identity (default 0.7) of the hit's longer side. Exits 1 with a message on
the first problem.
"""
import bisect
import gzip
import sys

COMPLEMENT = str.maketrans("ACGTN", "TGCAN")


def fail(message):
    print("check_hits: " + message, file=sys.stderr)
    sys.exit(1)


def open_text(path):
    with open(path, "rb") as probe:
        magic = probe.read(2)
    if magic == b"\x1f\x8b":
        return gzip.open(path, "rt")
    return open(path, "r")


def identifier(heading):
    """The sequence reader's rule, heading with its '>'."""
    start = 1
    for mark in ("ref|", "gb|"):
        at = heading.find(mark, 1)
        if at >= 0:
            start = at + len(mark)
            break
    end = len(heading)
    for c in "|. \t\r\n":
        at = heading.find(c, start)
        if at >= 0:
            end = min(end, at)
    return heading[start:end]


def read_config(path):
    species = {}
    section = None
    fastapath = ""
    for line in open(path):
        text = line.strip()
        if not text or text[0] in "#;":
            continue
        if text.startswith("["):
            section = text[1:text.index("]")]
            continue
        if section in ("common", "trelvik") and "=" in text:
            key, value = (part.strip() for part in text.split("=", 1))
            if key in ("fastapath", "fpath"):
                fastapath = value
        elif section == "species":
            fields = [f for f in line.rstrip("\n").split("\t") if f]
            species[int(fields[0])] = fastapath + fields[4]
    return species


def read_sequences(path):
    """Toplevels by number: (identifier, letters), from FASTA or GenBank."""
    toplevels = {}
    heading, parts = None, []
    with open_text(path) as text:
        first = text.readline()
        if first.startswith("LOCUS"):
            letters = []
            in_letters = False
            for line in text:
                if line.startswith("//"):
                    break
                if in_letters:
                    letters.extend(line.split()[1:7])
                in_letters = in_letters or line.startswith("ORIGIN")
            return {1: (first.split()[1], "".join(letters).upper())}
        for line in [first] + list(text):
            line = line.rstrip("\n").rstrip("\r")
            if line.startswith(">"):
                if heading is not None:
                    toplevels[len(toplevels) + 1] = (identifier(heading), "".join(parts).upper())
                heading, parts = line, []
            elif line:
                parts.append(line)
    toplevels[len(toplevels) + 1] = (identifier(heading), "".join(parts).upper())
    return toplevels


class Alignment:
    def __init__(self, line):
        f = line.rstrip("\n").split("\t")
        self.qname, self.qlen, self.qs, self.qe = identifier(">" + f[0]), int(f[1]), int(f[2]), int(f[3])
        self.reverse = f[4] == "-"
        self.tname, self.tlen, self.ts, self.te = identifier(">" + f[5]), int(f[6]), int(f[7]), int(f[8])
        self.matches = int(f[9])
        cigar = next(tag[5:] for tag in f[12:] if tag.startswith("cg:Z:"))
        # Ungapped segments: (target start, query start on the alignment's strand, length).
        self.segments = []
        t = self.ts
        q = self.qlen - self.qe if self.reverse else self.qs
        number = ""
        self.columns = 0
        for c in cigar:
            if c.isdigit():
                number += c
                continue
            n = int(number)
            number = ""
            if c in "M=X":
                self.segments.append((t, q, n))
                self.columns += n
                t += n
                q += n
            elif c == "D":
                t += n
            elif c == "I":
                q += n
            else:
                fail("unexpected CIGAR operation " + c)
        self.starts = [s[0] for s in self.segments]

    def query_at(self, t):
        """The strand query position aligned with target position t, or None."""
        i = bisect.bisect_right(self.starts, t) - 1
        if i < 0:
            return None
        ts, qs, n = self.segments[i]
        return qs + (t - ts) if t < ts + n else None

    def columns_within(self, t1, t2):
        """Segments clipped to target positions [t1, t2]."""
        i = max(0, bisect.bisect_right(self.starts, t1) - 1)
        while i < len(self.segments):
            ts, qs, n = self.segments[i]
            if ts > t2:
                break
            a, b = max(ts, t1), min(ts + n - 1, t2)
            if a <= b:
                yield a, qs + (a - ts), b - a + 1
            i += 1


def main():
    args = sys.argv[1:]
    max_block, min_length, min_identity = 5000, 60, 0.7
    while args and args[0].startswith("--"):
        if args[0] == "--max-block":
            max_block = int(args[1])
        elif args[0] == "--min-length":
            min_length = int(args[1])
        elif args[0] == "--min-identity":
            min_identity = float(args[1])
        args = args[2:]
    config, pairs = args[0], args[1:]
    if not pairs or len(pairs) % 2:
        fail("give the configuration, then pairs of hits and PAF files")
    files = read_config(config)
    genomes = {number: read_sequences(path) for number, path in files.items()}
    hits_total = identical_total = columns_total = 0
    paf_matches = paf_columns = 0
    for hits_path, paf_path in zip(pairs[0::2], pairs[1::2]):
        alignments = {}
        with open_text(paf_path) as paf:
            for line in paf:
                if line.strip():
                    a = Alignment(line)
                    alignments.setdefault((a.tname, a.qname, a.reverse), []).append(a)
                    paf_matches += a.matches
                    paf_columns += a.columns
        with open_text(hits_path) as hits:
            for number, line in enumerate(hits, 1):
                where = f"{hits_path}:{number}"
                f = line.split()
                if len(f) != 11:
                    fail(f"{where}: {len(f)} values, not 11")
                sp1, tl1, pos1, len1, sp2, tl2, pos2, len2, strand, score = map(int, f[:10])
                ratio = float(f[10])
                if sp1 not in genomes or tl1 not in genomes[sp1] or sp2 not in genomes or tl2 not in genomes[sp2]:
                    fail(f"{where}: unknown species or toplevel")
                id1, letters1 = genomes[sp1][tl1]
                id2, letters2 = genomes[sp2][tl2]
                if not (min_length <= len1 <= max_block and min_length <= len2 <= max_block):
                    fail(f"{where}: lengths {len1} and {len2} outside {min_length} to {max_block}")
                if ratio < 0.5:
                    fail(f"{where}: ratio {ratio}")
                # The format's rules, as trelvik applies them.
                start1 = (pos1 - len1 - 1) // 2
                p2 = 2 * len(letters2) - pos2 + 2 if strand < 0 else pos2
                start2 = (p2 - len2 - 1) // 2
                for start, length, size, side in ((start1, len1, len(letters1), 1), (start2, len2, len(letters2), 2)):
                    if start < 0 or start + length > size:
                        fail(f"{where}: side {side} [{start}, {start + length}) outside its toplevel of {size}")
                # Side 2 on the alignment's strand.
                strand_start2 = len(letters2) - start2 - len2 if strand < 0 else start2
                end1, strand_end2 = start1 + len1 - 1, strand_start2 + len2 - 1
                # Secondary alignments may share a hit's two ends and differ in
                # between: the hit must be the columns of one of them.
                candidates = [a for a in alignments.get((id1, id2, strand < 0), [])
                              if a.query_at(start1) == strand_start2 and a.query_at(end1) == strand_end2]
                if not candidates:
                    fail(f"{where}: no alignment of {paf_path} aligns the ends of side 1 with those of side 2")
                query = letters2.translate(COMPLEMENT)[::-1] if strand < 0 else letters2
                counted = []
                for found in candidates:
                    same = columns = 0
                    for t, q, n in found.columns_within(start1, end1):
                        columns += n
                        same += sum(1 for x, y in zip(letters1[t:t + n], query[q:q + n]) if x == y and x in "ACGT")
                    counted.append((same, columns))
                matching = [c for c in counted if c[0] == score]
                if not matching:
                    fail(f"{where}: {counted[0][0]} identical letters in the sequence files, the hit says {score}")
                same, columns = matching[0]
                if same < 0.8 * columns:
                    fail(f"{where}: identity {same / columns:.3f} of {columns} columns")
                # In millionths, as exact as the converter's test.
                if same * 10**6 < round(min_identity * 10**6) * max(len1, len2):
                    fail(f"{where}: {same} identical letters, under {min_identity} of the longer side")
                hits_total += 1
                identical_total += same
                columns_total += columns
    if hits_total == 0:
        fail("no hits")
    identity = identical_total / columns_total
    alignment_identity = paf_matches / paf_columns
    print(f"check_hits: {hits_total} hits in {len(pairs) // 2} files: inside their toplevels, aligned end to end; "
          f"identity {identity:.4f}, the alignments' {alignment_identity:.4f}")
    if abs(identity - alignment_identity) > 0.02:
        fail("the hits' identity is not close to the alignments'")


if __name__ == "__main__":
    main()
