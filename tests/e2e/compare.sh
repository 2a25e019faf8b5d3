#!/usr/bin/env bash
# trelvik-compare on the bundled genomes: a first run writes config.ini
# (paths and names with blanks included) and every result, which are those
# trelvik-view gives by hand from that configuration; a rerun does nothing;
# an added genome aligns only its own pairs; changed block options redo only
# the steps that read them; a configuration of one's own is used with
# --config and never replaced in the output folder; bad genome files and
# options are refused before anything is written; a failing program or a
# trelvik-view without a command ends the run with its code and last lines.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_COMPARE:?path of trelvik-compare}"
: "${TRELVIK_VIEW:?path of trelvik-view}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"

genomes="$TRELVIK_ROOT/examples/genomes"
mkdir -p "$WORK/my genomes"
cp "$genomes/sima.fa.gz" "$genomes/simb.fa.gz" "$genomes/simd.fa.gz" "$WORK/my genomes/"
cp "$genomes/simc.fa.gz" "$WORK/my genomes/sim c.fa.gz"
cd "$WORK/my genomes"
out="$WORK/out dir"
compare=("$TRELVIK_COMPARE" -j 2)

# 1. The first run: every step, its progress line and time.
expect_status 0 "${compare[@]}" sima.fa.gz simb.fa.gz "sim c.fa.gz" -o "$out"
cp "$WORK/console.txt" "$WORK/first.txt"
for line in "[1/10] configuration $out/config.ini (3 genomes): written, " "[2/10] aligning 3 pairs (trelvik-align) ... 3 aligned, 0 kept, " \
  "[3/10] building the graph (trelvik) ... " "[7/10] pictures (heatmap, degrees, synteny, a dot plot of each pair) ... "; do
  expect_text "$WORK/first.txt" "$line"
done
expect_text "$WORK/first.txt" "the results are in $out/"
[ "$(grep -cE '^\[([1-9]|10)/10\] .* [0-9]+\.[0-9] s$' "$WORK/first.txt")" -eq 10 ] || { cat "$WORK/first.txt" >&2; fail "not one timed line per step"; }
config="$out/config.ini"
head -1 "$config" | grep -q '^; Written by trelvik-compare' || fail "config.ini has not its heading line"
expect_line "$config" "hubname  = \"$out/graph/genomes.hub\""
expect_line "$config" "dump     = \"$out/graph/dump/\""
expect_line "$config" "distinct = yes"
expect_line "$config" "$(printf '1\tsima\tSimulans alpha\tSIMA\t%s' "$WORK/my genomes/sima.fa.gz")"
expect_line "$config" "$(printf '3\tsim_c\tSimulans gamma\tSIM_C\t%s' "$WORK/my genomes/sim c.fa.gz")"
for file in edges.bedpe blocks.tsv blocks-summary.txt summary.txt heatmap.svg degrees.svg synteny.svg \
  genomes/sima.genome genomes/sim_c.genome blocks/simb.bed blocks/sim_c.bed dotplots/sima_simb.svg dotplots/simb_sim_c.svg \
  pairs.tsv tree.nwk report.html logs/align.log logs/graph.log logs/pictures.log; do
  [ -s "$out/$file" ] || fail "no $file in the output folder"
done
# The configuration works by hand, and gives the same results.
(cd "$out" && "$TRELVIK_VIEW" summary config.ini >"$WORK/summary.txt" && "$TRELVIK_VIEW" blocks config.ini >"$WORK/blocks.tsv" &&
  "$TRELVIK_VIEW" genome --species sim_c config.ini >"$WORK/sim_c.genome") || fail "trelvik-view cannot read config.ini"
cmp -s "$WORK/summary.txt" "$out/summary.txt" || fail "summary.txt is not what trelvik-view summary gives"
cmp -s "$WORK/blocks.tsv" "$out/blocks.tsv" || fail "blocks.tsv is not what trelvik-view blocks gives"
cmp -s "$WORK/sim_c.genome" "$out/genomes/sim_c.genome" || fail "genomes/sim_c.genome differs"
expect_text "$out/summary.txt" "Simulans gamma"
expect_text "$out/logs/align.log" "$ $(dirname "$TRELVIK_COMPARE")/trelvik-align --jobs 2 config.ini"
# A step's commands run side by side; its log holds them in their order.
[ "$(sed -n 's/^\$ [^ ]*trelvik-view \([a-z]*\) .*-o \([^ ]*\) config.ini -t [0-9]*$/\1 \2/p' "$out/logs/edges.log" | tr '\n' ' ')" = \
  "edges edges.bedpe genome genomes/sima.genome genome genomes/simb.genome genome genomes/sim_c.genome " ] ||
  { cat "$out/logs/edges.log" >&2; fail "the edges step's log is not in command order"; }
[ -z "$(find "$out/logs" -name '*.log.*')" ] || fail "pieces of a step's log left"

# 2. A rerun with nothing changed touches nothing but its lock, and says so.
touch "$WORK/mark"
sleep 1
expect_status 0 "${compare[@]}" sima.fa.gz simb.fa.gz "sim c.fa.gz" -o "$out"
[ "$(cat "$WORK/console.txt")" = "trelvik-compare: nothing to do: every result in $out/ is up to date (3 genomes, 3 pairs)" ] ||
  { cat "$WORK/console.txt" >&2; fail "a rerun with nothing changed did something"; }
changed=$(find "$out" -newer "$WORK/mark" ! -name .trelvik-compare.lock)
[ -z "$changed" ] || { echo "$changed" >&2; fail "a rerun changed files"; }

# 3. A genome added aligns its own pairs only, and every result takes it in.
expect_status 0 "${compare[@]}" sima.fa.gz simb.fa.gz "sim c.fa.gz" simd.fa.gz -o "$out"
expect_text "$WORK/console.txt" "[1/10] configuration $out/config.ini (4 genomes): written again, "
expect_text "$WORK/console.txt" "[2/10] aligning 6 pairs (trelvik-align) ... 3 aligned, 3 kept, "
expect_text "$out/logs/align.log" "trelvik-align: 3 pairs aligned, 3 kept;"
expect_text "$out/summary.txt" "simd"
[ -s "$out/dotplots/sim_c_simd.svg" ] && [ -s "$out/blocks/simd.bed" ] || fail "no results of the added genome"

# 4. Other block options redo the blocks and the synteny picture only.
expect_status 0 "${compare[@]}" sima.fa.gz simb.fa.gz "sim c.fa.gz" simd.fa.gz -o "$out" --min-length 2,000 --max-gap 30000
for step in "[2/10] aligning 6 pairs (trelvik-align)" "[3/10] building the graph (trelvik)" "[6/10] summary of the graph"; do
  expect_line "$WORK/console.txt" "$step: up to date"
done
expect_text "$WORK/console.txt" "[5/10] synteny blocks (TSV, BED, summary) ... "
expect_text "$out/blocks-summary.txt" "blocks of at least 2,000 aligned letters, gaps up to 30,000"
# A genome whose letters changed is read again by every step after the configuration.
zcat simd.fa.gz | sed '2s/^./N/' | gzip >simd.new.gz && mv simd.new.gz simd.fa.gz
expect_status 0 "${compare[@]}" sima.fa.gz simb.fa.gz "sim c.fa.gz" simd.fa.gz -o "$out" --min-length 2,000 --max-gap 30000
expect_text "$WORK/console.txt" "[1/10] configuration $out/config.ini (4 genomes): unchanged"
expect_text "$WORK/console.txt" "[3/10] building the graph (trelvik) ... "
[ "$(grep -c ': up to date$' "$WORK/console.txt")" -eq 0 ] || fail "a step kept results of the earlier letters"
# A genome left out takes its files along; the others keep their numbers
# and their hits.
expect_status 0 "${compare[@]}" simb.fa.gz "sim c.fa.gz" simd.fa.gz -o "$out"
expect_text "$WORK/console.txt" "[2/10] aligning 3 pairs (trelvik-align) ... 0 aligned, 3 kept, "
expect_line "$out/config.ini" "$(printf '2\tsimb\tSimulans beta\tSIMB\t%s' "$WORK/my genomes/simb.fa.gz")"
[ -n "$(ls "$out/genomes")" ] && [ -z "$(find "$out/genomes" "$out/blocks" "$out/dotplots" -name '*sima*')" ] ||
  fail "files of a genome left out stay"
# Given in another order, genomes keep the places they have; a new one goes last.
expect_status 0 "${compare[@]}" simd.fa.gz sima.fa.gz "sim c.fa.gz" simb.fa.gz -o "$out"
expect_text "$WORK/console.txt" "[2/10] aligning 6 pairs (trelvik-align) ... 3 aligned, 3 kept, "
expect_line "$out/config.ini" "$(printf '5\tsima\tSimulans alpha\tSIMA\t%s' "$WORK/my genomes/sima.fa.gz")"

# 5. A configuration of one's own: used with --config, never replaced.
own=$(genomes_copy own)
(cd "$own" && expect_status 0 "$TRELVIK_COMPARE" -j 2 --config config.ini -o results)
[ ! -e "$own/results/config.ini" ] || fail "--config wrote a configuration"
[ -s "$own/results/blocks.tsv" ] && [ -s "$own/out/genomes.hub" ] && [ -s "$own/results/dotplots/simc_simd.svg" ] ||
  fail "--config: results missing"
(cd "$own" && expect_status 0 "$TRELVIK_COMPARE" --config config.ini -o results)
expect_text "$WORK/console.txt" "nothing to do"
mkdir -p "$WORK/users"
cp "$own/config.ini" "$WORK/users/config.ini"
expect_status 2 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz -o "$WORK/users"
expect_text "$WORK/console.txt" "$WORK/users/config.ini is a configuration of one's own"
cmp -s "$own/config.ini" "$WORK/users/config.ini" || fail "a user's config.ini was replaced"
[ "$(ls "$WORK/users")" = "config.ini" ] || fail "a refused run wrote into the folder"

# 6. Bad genome files and options: refused with a clear message, nothing written.
bad="$WORK/bad"
expect_status 2 "$TRELVIK_COMPARE" sima.fa.gz missing.fa.gz -o "$bad"
expect_line "$WORK/console.txt" "trelvik-compare: genome file missing.fa.gz cannot be read: No such file or directory"
expect_status 2 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz ./sima.fa.gz -o "$bad"
expect_line "$WORK/console.txt" "trelvik-compare: genome file ./sima.fa.gz is given twice (also as sima.fa.gz); give each genome once"
printf '1\t1\t300\t100\n' >hits.txt
expect_status 2 "$TRELVIK_COMPARE" sima.fa.gz hits.txt -o "$bad"
expect_text "$WORK/console.txt" "hits.txt, line 1: neither a FASTA heading"
expect_status 1 "$TRELVIK_COMPARE" sima.fa.gz -o "$bad"
expect_status 1 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz
expect_status 1 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz -o "$bad" --min-length 0
expect_status 1 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz -o "$bad" --jobs x
expect_status 1 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz --config "$own/config.ini" -o "$bad"
[ ! -e "$bad" ] || fail "a refused run made its output folder"
expect_status 0 "$TRELVIK_COMPARE" --help
expect_text "$WORK/console.txt" "Usage: trelvik-compare [options] GENOME... -o DIR"
expect_status 0 "$TRELVIK_COMPARE" --version
expect_line "$WORK/console.txt" "trelvik-compare $(sed -n 's/^project(trelvik VERSION \([0-9.]*\).*/\1/p' "$TRELVIK_ROOT/CMakeLists.txt")"

# 7. The programs beside it: missing, failing, or a trelvik-view that does
# not know a command yet.
bin="$WORK/bin"
mkdir -p "$bin"
cp "$TRELVIK_COMPARE" "$bin/trelvik-compare"
expect_status 4 "$bin/trelvik-compare" sima.fa.gz simb.fa.gz -o "$WORK/alone"
expect_text "$WORK/console.txt" "no program trelvik-align beside it in $bin"
ln -s "$(dirname "$TRELVIK_COMPARE")/trelvik-align" "$bin/trelvik-align"
printf '#!/bin/sh\necho "Abnormal completion: a planted failure"\nexit 3\n' >"$bin/trelvik"
printf '#!/bin/sh\necho "trelvik-view: unknown command '"'"'$1'"'"'"\nexit 1\n' >"$bin/trelvik-view"
chmod +x "$bin/trelvik" "$bin/trelvik-view"
expect_status 6 "$bin/trelvik-compare" -j 2 sima.fa.gz simb.fa.gz -o "$WORK/fails"
expect_text "$WORK/console.txt" "trelvik-compare: step 3, building the graph (trelvik), failed: trelvik ended with exit status 3; its last lines ($WORK/fails/logs/graph.log):"
expect_line "$WORK/console.txt" "  | Abnormal completion: a planted failure"
ln -sf "$(dirname "$TRELVIK_COMPARE")/trelvik" "$bin/trelvik"
expect_status 8 "$bin/trelvik-compare" -j 2 sima.fa.gz simb.fa.gz -o "$WORK/fails"
expect_text "$WORK/console.txt" "[3/10] building the graph (trelvik) ... "
expect_text "$WORK/console.txt" "trelvik-compare: step 4, edges (BEDPE) and genome files, needs the command 'edges' of trelvik-view, which $bin/trelvik-view does not know yet"
# What was done stays done.
expect_status 8 "$bin/trelvik-compare" -j 2 sima.fa.gz simb.fa.gz -o "$WORK/fails"
expect_text "$WORK/console.txt" "[3/10] building the graph (trelvik): up to date"
# SIGTERM is passed on to the program running, and ends the run with it;
# meanwhile no other run starts in the folder.
rm "$bin/trelvik-align"
printf '#!/bin/sh
sleep 60 &
echo $! >"%s"
wait
' "$WORK/sleeper" >"$bin/trelvik-align"
chmod +x "$bin/trelvik-align"
"$bin/trelvik-compare" sima.fa.gz simb.fa.gz -o "$WORK/stopped" >"$WORK/stopped.txt" 2>&1 &
run=$!
for _ in $(seq 100); do [ -s "$WORK/sleeper" ] && break; sleep 0.1; done
# One run at a time in a folder.
expect_status 3 "$TRELVIK_COMPARE" sima.fa.gz simb.fa.gz -o "$WORK/stopped"
expect_line "$WORK/console.txt" "trelvik-compare: another trelvik-compare (process $run) is working in $WORK/stopped/; this run wrote nothing"
kill -TERM "$run"
status=0
wait "$run" || status=$?
[ "$status" -eq 143 ] || { cat "$WORK/stopped.txt" >&2; fail "an interrupted run ended with $status, not 143"; }
expect_text "$WORK/stopped.txt" "interrupted in step 2, aligning 1 pair (trelvik-align); a rerun does it again"
kill "$(cat "$WORK/sleeper")" 2>/dev/null || true
