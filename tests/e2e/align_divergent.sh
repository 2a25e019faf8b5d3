#!/usr/bin/env bash
# Genomes 18 % apart: by default trelvik-align finds each pair divergent
# under asm20 and aligns it again with map-ont's settings, and the block ends
# meet the simulation's breakpoints; a rerun keeps the pairs; LAST and lastz
# behind --aligner do as well, a changed aligner aligns again, LAST's hits
# kept as PAF convert to the same hits through trelvik-paf, and a missing
# aligner is named.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
: "${TRELVIK_PAF:?path of trelvik-paf}"
for program in minimap2 lastal lastdb lastz; do
  command -v "$program" >/dev/null || fail "$program is not installed (make deps installs it)"
done

dir="$WORK/sim"
python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" --truth --seed 1 --length 300000 --events 6 --species 3 \
  --divergence 0.18 "$dir" >/dev/null || fail "the simulation failed"
cd "$dir"
table=out/hits/hits.pairs.tsv

# blocks_meet_truth: the block ends of every pair of the run in the folder
# meet the breakpoints within 1 kb, recall and precision at least 0.95, on
# both genomes of each of the pairs named.
blocks_meet_truth() {
  rm -rf out/dump out/stars out/genomes.hub
  expect_status 0 "$TRELVIK" config.ini
  "$TRELVIK_VIEW" blocks config.ini >blocks.tsv
  python3 "$TRELVIK_ROOT/scripts/evaluate_blocks.py" truth.tsv blocks.tsv --min-recall 0.95 --min-precision 0.95 \
    >"$WORK/eval.txt" || { cat "$WORK/eval.txt" >&2; fail "block ends miss the breakpoints ($1)"; }
  [ "$(grep -c "^sim" "$WORK/eval.txt")" -eq $(($2 * 2)) ] || { cat "$WORK/eval.txt" >&2; fail "not every pair ($1)"; }
}

# column NAME: the column of every row of the pairs table.
column() {
  python3 - "$table" "$1" <<'PY'
import sys
head, *rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
k = [h.lstrip("#") for h in head].index(sys.argv[2])
print("\n".join(r[k] for r in rows))
PY
}

# 1. By default: asm20 first, then map-ont for each divergent pair.
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
cp "$WORK/console.txt" "$WORK/first.txt"
[ "$(grep -c 'identity .* % under 85 %; aligning again with -x map-ont$' "$WORK/first.txt")" -eq 3 ] ||
  { cat "$WORK/first.txt" >&2; fail "not every pair aligned again with map-ont"; }
[ "$(column aligner_options | sort -u)" = "-c -x map-ont -r 500,1k -g 2k -p 0.01" ] || fail "options: $(column aligner_options)"
[ "$(column aligner | sort -u)" = "minimap2" ] || fail "aligner: $(column aligner)"
blocks_meet_truth "default" 3

# 2. A rerun keeps them: made as they would be now.
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
[ "$(grep -c ': kept out/hits/sim.*made before from the same genome files and options' "$WORK/console.txt")" -eq 3 ] ||
  { cat "$WORK/console.txt" >&2; fail "the rerun did not keep every pair"; }

# 3. LAST: another aligner aligns every pair again; its output kept as PAF
# gives the same hits through trelvik-paf.
expect_status 0 "$TRELVIK_ALIGN" --aligner last --keep-paf -t 2 config.ini
expect_line "$WORK/console.txt" "[1/3] sim1 x sim2: aligner changed since its hits were made: last instead of minimap2; aligning again"
[ "$(column aligner | sort -u)" = "last" ] || fail "aligner: $(column aligner)"
[ "$(column aligner_version | sort -u)" = "$(lastal --version)" ] || fail "version: $(column aligner_version)"
[ "$(column aligner_options | sort -u)" = "lastdb -c lastal -f MAF" ] || fail "options: $(column aligner_options)"
ls -a out/hits | grep -q lastdb && fail "LAST's index was left in out/hits"
"$TRELVIK_PAF" config.ini out/hits/sim1_sim3.paf -o "$WORK/again.hits" 2>/dev/null || fail "trelvik-paf refused LAST's PAF"
cmp -s "$WORK/again.hits" out/hits/sim1_sim3.hits || fail "LAST's PAF converts to other hits"
blocks_meet_truth "LAST" 3

# 4. lastz (on one thread, and slow: a small pair of one chromosome).
small="$WORK/small"
python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" --truth --seed 1 --length 80000 --events 3 --chromosomes 1 \
  --species 2 --divergence 0.18 "$small" >/dev/null || fail "the small simulation failed"
(cd "$small" && expect_status 0 "$TRELVIK_ALIGN" --aligner lastz config.ini && table=out/hits/hits.pairs.tsv &&
  [ "$(column aligner)" = "lastz" ] && [ "$(column aligner_options)" = "--format=maf-" ] &&
  expect_status 0 "$TRELVIK" config.ini && "$TRELVIK_VIEW" blocks config.ini >blocks.tsv &&
  python3 "$TRELVIK_ROOT/scripts/evaluate_blocks.py" truth.tsv blocks.tsv --min-recall 0.9 --min-precision 0.9 \
    >"$WORK/eval.txt") || { cat "$WORK/eval.txt" "$WORK/console.txt" >&2; fail "lastz"; }

# 5. Wrong or missing aligners.
expect_status 1 "$TRELVIK_ALIGN" --aligner last -x asm5 config.ini
expect_text "$WORK/console.txt" "-x names a minimap2 preset; give last's options after --"
expect_status 1 "$TRELVIK_ALIGN" --aligner blast config.ini
mkdir -p "$WORK/bin"
ln -s "$(command -v minimap2)" "$WORK/bin/minimap2"
expect_status 3 env PATH="$WORK/bin" "$TRELVIK_ALIGN" --aligner last config.ini
expect_text "$WORK/console.txt" "lastal was not found on PATH."
expect_text "$WORK/console.txt" "apt-get install last-align"
echo "align_divergent: all checks passed"
