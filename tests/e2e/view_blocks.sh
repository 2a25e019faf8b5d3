#!/usr/bin/env bash
# Synteny blocks against a simulation's known rearrangements: three small
# simulated genomes go through trelvik-align and trelvik, and the block ends
# of every pair meet the breakpoints the simulation wrote (with strands kept
# apart and without); the lines are sorted and name the sequences as their
# files do, --pair the other way round mirrors them, the BED files sort as
# bedtools sorts them, the summary and the synteny picture come out, and
# wrong options are refused.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"
command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing (Debian package librsvg2-bin)"

dir="$WORK/sim"
python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" --truth --seed 5 --length 400000 --events 6 --species 3 "$dir" \
  >/dev/null || fail "the simulation failed"
cd "$dir"
# Narrow chaining keeps the hits of rearranged stretches a few kb long.
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini
view=("$TRELVIK_VIEW")
"${view[@]}" blocks --help | grep -q "^Example" || fail "blocks --help has no example"

evaluate() {
  python3 "$TRELVIK_ROOT/scripts/evaluate_blocks.py" truth.tsv "$1" --min-recall 0.9 --min-precision 0.9 >"$WORK/eval.txt" ||
    { cat "$WORK/eval.txt" >&2; fail "block ends of $1 miss the breakpoints"; }
  # Every pair of the three species.
  [ "$(grep -c '^sim' "$WORK/eval.txt")" -eq 6 ] || { cat "$WORK/eval.txt" >&2; fail "not every pair in $1"; }
}

"${view[@]}" blocks config.ini >blocks.tsv
evaluate blocks.tsv
expect_line blocks.tsv "$(printf '#species_a\tsequence_a\tstart_a\tend_a\tspecies_b\tsequence_b\tstart_b\tend_b\tstrand\tedges\tletters')"
"${view[@]}" genome config.ini >genome.txt
# Sorted by the first side: species in configuration order, then sequence
# in file order, start and end; ranges on the sequences, letters within them.
awk -F'\t' -v OFS='\t' 'NR == FNR { order[$1] = FNR; length_of[$1] = $2; next }
  /^#/ { next }
  {
    if (!($2 in order) || !($6 in order)) { print "unknown sequence: " $0; exit 1 }
    if ($3 >= $4 || $4 > length_of[$2] || $7 >= $8 || $8 > length_of[$6]) { print "bad range: " $0; exit 1 }
    if ($9 != "+" && $9 != "-") { print "bad strand: " $0; exit 1 }
    if ($11 > $4 - $3 || $11 < 1000 || $10 < 1) { print "bad counts: " $0; exit 1 }
    key = sprintf("%s %06d %012d %012d", $1, order[$2], $3, $4)
    if (key < last) { print "out of order: " $0; exit 1 }
    last = key
  }' genome.txt blocks.tsv >"$WORK/check.txt" || { cat "$WORK/check.txt" >&2; fail "blocks.tsv"; }

# One pair, then the same pair the other way round: the same blocks, sides
# swapped (chained along the other genome, an end may move by a few letters
# where hits overlap).
"${view[@]}" blocks --pair sim1,sim2 config.ini >pair.tsv
"${view[@]}" blocks --pair sim2,sim1 config.ini >reversed.tsv
[ "$(grep -vc '^#' pair.tsv)" -gt 10 ] || fail "too few blocks for sim1,sim2"
python3 - pair.tsv reversed.tsv <<'CHECK' || fail "--pair sim2,sim1 does not mirror --pair sim1,sim2"
import sys
rows = [[l.rstrip("\n").split("\t") for l in open(name) if not l.startswith("#")] for name in sys.argv[1:]]
pair = sorted(rows[0], key=lambda f: (f[1], int(f[2])))
mirrored = sorted((f[4:8] + f[0:4] + f[8:] for f in rows[1]), key=lambda f: (f[1], int(f[2])))
assert len(pair) == len(mirrored), (len(pair), len(mirrored))
for p, m in zip(pair, mirrored):
    assert [p[k] for k in (0, 1, 4, 5, 8)] == [m[k] for k in (0, 1, 4, 5, 8)], (p, m)
    assert all(abs(int(p[k]) - int(m[k])) <= 100 for k in (2, 3, 6, 7)), (p, m)
CHECK

# BED files: one per species, each side once, as bedtools sorts them.
"${view[@]}" blocks --bed-prefix "$WORK/bed-" config.ini >/dev/null
for species in sim1 sim2 sim3; do
  bed="$WORK/bed-$species.bed"
  [ -s "$bed" ] || fail "no BED file for $species"
  sides=$(awk -F'\t' -v s="$species" '$1 == s || $5 == s' blocks.tsv | awk -F'\t' -v s="$species" '{ n += ($1 == s) + ($5 == s) } END { print n }')
  [ "$(wc -l <"$bed")" -eq "$sides" ] || fail "$bed holds $(wc -l <"$bed") lines, the blocks $sides sides"
  grep "^${species}_" genome.txt >"$WORK/genome-$species.txt"
  if command -v bedtools >/dev/null; then
    cmp -s <(cut -f1,2 "$bed") <(bedtools sort -g "$WORK/genome-$species.txt" -i "$bed" | cut -f1,2) ||
      fail "$bed is not sorted as bedtools sorts"
  fi
done

# Without distinct strands the strands come from the order of the edges.
mkdir -p "$WORK/plain"
sed 's/^distinct  = yes/distinct  = no/' config.ini >"$WORK/plain/config.ini"
cp -r truth.tsv ./*.fa.gz out "$WORK/plain/"
(cd "$WORK/plain" && rm -rf out/dump out/stars out/genomes.hub && expect_status 0 "$TRELVIK" config.ini &&
  "${view[@]}" blocks config.ini >blocks.tsv && evaluate blocks.tsv)
grep -q $'\t-\t' "$WORK/plain/blocks.tsv" || fail "no inverted block without distinct strands"

"${view[@]}" blocks --summary config.ini >summary.txt
expect_text summary.txt "Synteny blocks of 3 species pairs: blocks of at least 1,000 aligned letters, gaps up to 20,000 letters bridged"
expect_text summary.txt "species a  species b  blocks  breakpoints on a  on b"
awk '$2 == "sim1" && /%/ { found = 1; if ($NF + 0 > $(NF - 1) + 0 || $NF + 0 < 90) exit 1 } END { exit !found }' \
  FS='  +' summary.txt || { cat summary.txt >&2; fail "core of sim1 over a pair's share, or under 90 %"; }

"${view[@]}" plot synteny -o synteny.svg config.ini
expect_text synteny.svg "Synteny of sim1, sim2, sim3:"
rsvg-convert synteny.svg -o synteny.png || fail "the synteny picture does not render"
"${view[@]}" plot synteny --species sim3,sim1 --file-order --min-length 5000 -o two.svg config.ini
expect_text two.svg "Synteny of sim3, sim1:"
expect_text two.svg "at least 5,000 aligned letters"

# Refused command lines.
expect_status 1 "${view[@]}" blocks --min-length 0 config.ini
expect_text "$WORK/console.txt" "--min-length needs a number of bases from 1"
expect_status 1 "${view[@]}" blocks --max-gap 2k config.ini
expect_status 1 "${view[@]}" blocks --species sim1 config.ini
expect_status 1 "${view[@]}" blocks --pair sim1,sim1 config.ini
expect_status 1 "${view[@]}" edges --min-length 5000 config.ini
expect_status 1 "${view[@]}" plot synteny --species sim1 config.ini
expect_text "$WORK/console.txt" "plot synteny needs two species or more"
expect_status 1 "${view[@]}" plot dotplot --summary config.ini
echo "view_blocks: all checks passed"
