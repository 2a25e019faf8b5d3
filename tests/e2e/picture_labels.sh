#!/usr/bin/env bash
# The pictures' labels on a complete genome named as NCBI spells it and on a
# draft assembly of about 150 contigs: no text drawn over other text in any
# picture kind, whole or zoomed (svg_text_boxes.py estimates each text's box
# from its size, anchor and rotation); sequences labelled by accession and
# the words that tell them apart; a complete genome keeps its strands, an
# assembly's contigs are turned along x.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
: "${TRELVIK_VIEW:?path of trelvik-view}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"
boxes="$TRELVIK_ROOT/tests/e2e/svg_text_boxes.py"

# 1. The checker finds text over text, and passes text side by side.
cat >"$WORK/check.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg"><text x="10" y="20" font-size="12">seq11</text>
<text x="30" y="24" font-size="12">subtitle</text>
<text x="300" y="100" font-size="12" text-anchor="middle" transform="rotate(-90 300 100)">a rotated label</text>
<text x="296" y="150" font-size="12">crossed</text>
<text x="100" y="60" font-size="12">one word</text><text x="160" y="60" font-size="12">another</text></svg>
SVG
python3 "$boxes" "$WORK/check.svg" >"$WORK/check.txt" && fail "overlapping texts not found"
[ "$(wc -l <"$WORK/check.txt")" -eq 2 ] && grep -q "'seq11' overlaps 'subtitle'" "$WORK/check.txt" &&
  grep -q "'a rotated label' overlaps 'crossed'" "$WORK/check.txt" ||
  { cat "$WORK/check.txt" >&2; fail "the checker finds other overlaps than the two drawn"; }

# 2. sima with NCBI's gi names, simb cut into contigs, some reverse-complemented;
# simc a scaffold-level assembly: two chromosomes in contigs, then one whole.
dir=$(genomes_copy labels)
cd "$dir"
python3 - <<'PY' || fail "cannot make the fragmented genomes"
import gzip, random
def read(path):
    records = []
    for line in gzip.open(path, "rt"):
        if line.startswith(">"):
            records.append([line[1:].strip(), []])
        else:
            records[-1][1].append(line.strip())
    return [(h, "".join(s)) for h, s in records]
def write(path, records):
    with open(path, "w") as out:
        for heading, seq in records:
            out.write(">" + heading + "\n" + "\n".join(seq[i:i + 80] for i in range(0, len(seq), 80)) + "\n")
roman = ["I", "II", "III"]
write("sima.fa", [(f"gi|90011{k}|gb|CP90011{k}.1| Simulans alpha A1 chromosome {roman[k]}, complete sequence", s)
                  for k, (h, s) in enumerate(read("sima.fa.gz"))])
rng = random.Random(7)
complement = str.maketrans("ACGTacgtNn", "TGCAtgcaNn")
contigs = []
for h, s in read("simb.fa.gz"):
    at = 0
    while at < len(s):
        n = min(len(s) - at, rng.randint(300, 4200))
        piece = s[at:at + n]
        contigs.append(piece.translate(complement)[::-1] if rng.random() < 0.5 else piece)
        at += n
assert 140 <= len(contigs) <= 170, len(contigs)
write("simb.fa", [(f"seq{k + 1} Simulans beta B2 contig{k + 1}, whole genome shotgun sequence", c)
                  for k, c in enumerate(contigs)])
chromosomes = read("simc.fa.gz")
pieces = [s[at:at + 12000] for h, s in chromosomes[1:] for at in range(0, len(s), 12000)]
write("simc.fa", [(f"ctg{k + 1}", p) for k, p in enumerate(pieces)] + [chromosomes[0]])
PY
sed -i 's/sima\.fa\.gz/sima.fa/; s/simb\.fa\.gz/simb.fa/; s/simc\.fa\.gz/simc.fa/' config.ini
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini

# 3. Every picture kind, whole and zoomed, each axis fragmented in turn.
plot() { expect_status 0 "$TRELVIK_VIEW" plot "$@" config.ini; }
plot heatmap -o heatmap.svg
plot degrees -o degrees.svg
plot synteny -o synteny.svg
plot synteny --species simb,sima,simd -o synteny-assembly-above.svg
plot synteny --species simc,sima -o synteny-scaffolds-above.svg
plot dotplot --pair sima,simb -o dot-assembly-y.svg
plot dotplot --pair simb,sima -o dot-assembly-x.svg
plot dotplot --pair sima,simd -o dot-complete.svg
plot dotplot --pair simc,simb -o dot-scaffolds-x.svg
plot dotplot --pair sima,simb --x-region CP900110.1:20,001-60,000 -o dot-x-zoom.svg
turned=$(grep -o '>seq[0-9]* −</text>' dot-x-zoom.svg | head -1 | grep -o 'seq[0-9]*')
[ -n "$turned" ] || fail "the dot plot draws no contig reverse-complemented"
plot dotplot --pair sima,simb --y-region "$turned" -o dot-y-zoom.svg
plot dotplot --pair simb,sima --y-region CP900111.1 -o dot-y-zoom-complete.svg
python3 "$boxes" ./*.svg >"$WORK/overlaps.txt" || { cat "$WORK/overlaps.txt" >&2; fail "texts drawn over each other"; }

# 4. Labels: the accession and the chromosome's name, never the whole gi word.
for svg in dot-assembly-x.svg synteny.svg; do
  for name in "CP900110.1 chromosome I" "CP900111.1 chromosome II" "CP900112.1 chromosome III"; do
    grep -q ">$name</text>" "$svg" || fail "$svg has no label '$name'"
  done
  grep -q 'gi|' "$svg" && fail "$svg names a sequence by its whole gi word"
done
# The assembly's contigs are turned along x, zoomed as in the whole view.
grep -q '(−: drawn reverse-complemented)' synteny.svg || fail "the synteny picture draws no contig reverse-complemented"
grep -q ">drawn reverse-complemented, as in the whole view</text>" dot-y-zoom.svg ||
  fail "the zoom on $turned does not turn it as the whole view does"
# A complete genome keeps its strands, in the dot plot and the synteny picture.
for svg in dot-complete.svg dot-assembly-x.svg dot-y-zoom-complete.svg synteny-assembly-above.svg; do
  grep -q '−' "$svg" && fail "$svg turns a complete genome's sequence"
done
echo "picture_labels: all checks passed"
