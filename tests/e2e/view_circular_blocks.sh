#!/usr/bin/env bash
# Circular genomes and contig ends: a simulated collinear pair whose second
# genome is read from another origin (a GenBank file whose LOCUS line says
# circular; the first genome named circular by the configuration) gives one
# block and no breakpoint, one ribbon in the synteny picture and a dot plot
# that draws sim2 from where it lines up with sim1;
# taken as linear, the origin parts the block. The same pair with the second
# genome cut into contigs: every breakpoint is a contig end; with a copy of a
# repeat that only the second genome has there: every breakpoint a repeat's.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"
command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing (Debian package librsvg2-bin)"

dir="$WORK/sim"
python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" --truth --seed 3 --length 400000 --chromosomes 1 --events 0 \
  --species 2 "$dir" >/dev/null || fail "the simulation failed"
cd "$dir"
cp -r . "$WORK/contigs"
cp -r . "$WORK/repeats"
view=("$TRELVIK_VIEW")

# sim2 read from 37 % of its length on, as a circular GenBank record.
python3 - sim2.fa.gz sim2.gb <<'PY'
import gzip, sys
lines = gzip.open(sys.argv[1], "rt").read().split("\n")
letters = "".join(lines[1:]).lower()
cut = len(letters) * 37 // 100
letters = letters[cut:] + letters[:cut]
with open(sys.argv[2], "w") as out:
    out.write(f"LOCUS       sim2_chr1   {len(letters)} bp    DNA     circular BCT 04-JAN-2027\nORIGIN\n")
    for at in range(0, len(letters), 60):
        words = [letters[k:k + 10] for k in range(at, min(at + 60, len(letters)), 10)]
        out.write(f"{at + 1:>9} " + " ".join(words) + "\n")
    out.write("//\n")
PY
rm sim2.fa.gz
sed -i 's/sim2\.fa\.gz$/sim2.gb/; s/^\[common\]$/[common]\ncircular  = sim1/' config.ini
grep -q '^circular  = sim1$' config.ini || fail "no circular setting in config.ini"
# The programs that read the configuration take the new key.
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini

"${view[@]}" blocks config.ini >blocks.tsv
[ "$(grep -vc '^#' blocks.tsv)" -eq 1 ] || { cat blocks.tsv >&2; fail "the rotated pair is not one block"; }
# sim1 from its start, sim2 round its origin: it begins where sim1's start lies.
length2=$(grep -v '^[A-Z/]' sim2.gb | tr -d ' 0-9\n' | wc -c)
awk -F'\t' -v length2="$length2" '!/^#/ {
    shift = int(length2 * 37 / 100)
    if ($3 > 1000 || $9 != "+") exit 1
    if ($7 < $8 && $8 - $7 < length2 - 1000) exit 1
    begins = ($7 - (length2 - shift) + length2) % length2
    if (begins > 1000 && begins < length2 - 1000) exit 1
  }' blocks.tsv || { cat blocks.tsv >&2; fail "the block's sides are not the whole genomes"; }
"${view[@]}" blocks --summary config.ini >summary.txt
awk '$1 == "sim1" && $2 == "sim2" && NF == 5 { found = 1; if ($3 != 1 || $4 != 0 || $5 != 0) exit 1 } END { exit !found }' \
  summary.txt || { cat summary.txt >&2; fail "the origin is counted as a breakpoint"; }
"${view[@]}" blocks --bed-prefix "$WORK/bed-" config.ini >/dev/null
awk -F'\t' '{ n[$4]++ } END { for (k in n) if (n[k] > 2) exit 1 }' "$WORK/bed-sim2.bed" ||
  fail "a side round the origin is more than two BED lines"

# Taken as linear, the origin parts the block.
"${view[@]}" blocks --circular none config.ini >linear.tsv
[ "$(grep -vc '^#' linear.tsv)" -eq 2 ] || { cat linear.tsv >&2; fail "as linear sequences, not two blocks"; }
"${view[@]}" blocks --summary --circular none config.ini >linear-summary.txt
awk '$1 == "sim1" && $2 == "sim2" && NF == 5 { found = 1; if ($4 != 1 || $5 != 1) exit 1 } END { exit !found }' \
  linear-summary.txt || { cat linear-summary.txt >&2; fail "as linear sequences, the origin is no breakpoint"; }
# --circular names a sequence by its name or its species by organism ID.
"${view[@]}" blocks --circular sim1_chr1,sim2 config.ini >named.tsv
cmp -s named.tsv blocks.tsv || fail "--circular sim1_chr1,sim2 differs from the configuration's setting"

# One ribbon: sim2 is drawn from where its block lines up with sim1.
"${view[@]}" plot synteny -o synteny.svg config.ini
[ "$(grep -c '<path fill="#3b75af"' synteny.svg)" -eq 1 ] || fail "the rotated block is not one ribbon"
rsvg-convert synteny.svg -o synteny.png || fail "the synteny picture does not render"
"${view[@]}" plot synteny --circular none -o crossed.svg config.ini
[ "$(grep -c '<path fill="#3b75af"' crossed.svg)" -eq 2 ] || fail "as linear sequences, not two ribbons"

# The dot plot draws sim2 from where its hits line up with sim1: one diagonal.
"${view[@]}" plot dotplot -o dotplot.svg config.ini
expect_text dotplot.svg "circular ones drawn from where they line up, 0 at the origin"
rsvg-convert dotplot.svg -o dotplot.png || fail "the dot plot does not render"
"${view[@]}" plot dotplot --file-order -o file-order.svg config.ini
grep -qF "drawn from where they line up" file-order.svg && fail "--file-order draws a sequence from another place"

# Refused: an unknown name, --circular with --multi, --repeats elsewhere.
expect_status 1 "${view[@]}" blocks --circular nosuch config.ini
expect_text "$WORK/console.txt" "no sequence or species 'nosuch'"
expect_status 1 "${view[@]}" blocks --multi --circular all config.ini
expect_status 1 "${view[@]}" blocks --repeats hide config.ini
expect_status 1 "${view[@]}" plot synteny --repeats wide config.ini
sed -i 's/^circular  = sim1$/circular  = sim9/' config.ini
expect_status 2 "${view[@]}" blocks config.ini
expect_text "$WORK/console.txt" "config.ini: circular setting: no sequence or species 'sim9'"

# sim2 in six contigs: its ends on sim1 are contig ends, not rearrangements.
cd "$WORK/contigs"
python3 - sim2.fa.gz <<'PY'
import gzip, sys
lines = gzip.open(sys.argv[1], "rt").read().split("\n")
name, letters = lines[0][1:].split()[0], "".join(lines[1:])
bounds = [len(letters) * k // 6 for k in range(7)]
with gzip.open(sys.argv[1], "wt") as out:
    for k in range(6):
        out.write(f">{name}_c{k + 1}\n" + "".join(letters[at:min(at + 60, bounds[k + 1])] + "\n"
                                              for at in range(bounds[k], bounds[k + 1], 60)))
PY
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini
"${view[@]}" blocks --summary config.ini >summary.txt
awk '$1 == "sim1" && $2 == "sim2" && NF == 8 { found = 1; if ($3 != 0 || $4 != 5 || $5 != 0) exit 1 } END { exit !found }' \
  summary.txt || { cat summary.txt >&2; fail "the contig ends are not told apart"; }
# A 1.5 kb element at three places of both genomes and a fourth of sim2
# alone: the breakpoints beside that copy are a repeat's, and its ribbon a line.
cd "$WORK/repeats"
python3 - sim1.fa.gz sim2.fa.gz <<'PY'
import gzip, random, sys
rng = random.Random(4)
element = "".join(rng.choice("ACGT") for _ in range(1500))
for path, places in ((sys.argv[1], [0.2, 0.5, 0.8]), (sys.argv[2], [0.2, 0.35, 0.5, 0.8])):
    lines = gzip.open(path, "rt").read().split("\n")
    letters = "".join(lines[1:])
    for place in sorted(places, reverse=True):
        at = int(len(letters) * place)
        letters = letters[:at] + element + letters[at:]
    with gzip.open(path, "wt") as out:
        out.write(lines[0] + "\n" + "".join(letters[at:at + 60] + "\n" for at in range(0, len(letters), 60)))
PY
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini
"${view[@]}" blocks --summary config.ini >summary.txt
awk '$1 == "sim1" && $2 == "sim2" && NF == 8 { found = 1; if ($3 + $4 + $6 + $7 != 0 || $5 == 0 || $8 == 0) exit 1 }
  END { exit !found }' summary.txt || { cat summary.txt >&2; fail "the breakpoints beside a repeat copy are not a repeat's"; }
"${view[@]}" plot synteny -o thin.svg config.ini
[ "$(grep -c '<path fill="none"' thin.svg)" -eq 1 ] || fail "the repeat copy is not drawn as a line"
"${view[@]}" plot synteny --repeats hide -o hidden.svg config.ini
grep -q '<path fill="none"' hidden.svg && fail "--repeats hide draws the repeat copy"
expect_text hidden.svg "1 repeat copy left out"
echo "view_circular_blocks: all checks passed"
