#!/usr/bin/env bash
# The path a user takes, from genome files to results, on a real-sized set:
# five simulated genomes of one 2.5 Mb sequence each (10 pairs). First
# trelvik-align at one job against its default jobs, in interleaved rounds,
# with their hits files compared byte for byte; then the whole path split
# into alignment (default jobs), graph (trelvik) and view (trelvik-view:
# summary, BEDPE edges, blocks with their summary, the synteny picture).
#
#   bash bench/path.sh <build-dir> [data-dir]
#
# The set goes to /tmp/trelvik-bench-path (or $BENCH_PATH_DIR) and is kept
# for later runs; BENCH_REPS rounds (default 3).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/path.sh <build-dir> [data-dir]}" && pwd)
data=${2:-${BENCH_PATH_DIR:-/tmp/trelvik-bench-path}}
reps=${BENCH_REPS:-3}
pairs="python3 $root/bench/cpu_pairs.py --reps $reps --dir $data"

if ! command -v minimap2 > /dev/null; then
  echo "bench: minimap2 is missing; 'make deps' installs it" >&2
  exit 1
fi
simulate=(python3 "$root/scripts/simulate_genomes.py" --truth --seed 1 --length 2500000 --chromosomes 1 --species 5)
stamp="$(sha1sum "$root/scripts/simulate_genomes.py" | cut -c1-16) ${simulate[*]:2}"
if [ "$(cat "$data/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$data"
  echo "Simulating five genomes of 2.5 Mb into $data ..."
  "${simulate[@]}" "$data" > /dev/null
  echo "$stamp" > "$data/.stamp"
fi

echo
echo "trelvik-align on $data (5 genomes of 2.5 Mb, 10 pairs; $(nproc) cores), $reps interleaved rounds:"
# Each run leaves the checksums of its hits files beside the set.
sums='(cd out/hits && sha1sum *) > '
$pairs --tsv "$data/align.tsv" \
  "jobs-1=$build/trelvik-align --jobs 1 config.ini && $sums $data/sums.jobs1" \
  "default=$build/trelvik-align config.ini && $sums $data/sums.default"
if cmp -s "$data/sums.jobs1" "$data/sums.default"; then
  echo "  hits files of --jobs 1 and of the default: identical ($(wc -l < "$data/sums.default") files)"
else
  echo "  hits files of --jobs 1 and of the default: DIFFERENT"
fi
awk -F'\t' 'NR == 1 { w1 = $5 } NR == 2 { w = $5 } END {
  printf "  default against --jobs 1: %.2f times as fast (target 1.8: ratio %.2f)\n", w1 / w, w1 / w / 1.8 }' \
  "$data/align.tsv"

echo
echo "The whole path on the same set, stage by stage ($reps rounds; each round aligns anew):"
view="$build/trelvik-view"
$pairs --keep-out --tsv "$data/path.tsv" \
  "alignment=rm -rf out/hits out/dump out/stars && $build/trelvik-align config.ini" \
  "graph=$build/trelvik config.ini" \
  "view=$view summary -o out/summary.txt config.ini && $view edges -o out/edges.bedpe config.ini &&
    $view blocks -o out/blocks.tsv config.ini && $view blocks --summary -o out/blocks-summary.txt config.ini &&
    $view plot synteny -o out/synteny.svg config.ini"
awk -F'\t' '{ wall[NR] = $5; cpu[NR] = $2; total += $5; totalcpu += $2 } END {
  printf "  whole path: %.2f s wall, %.2f s CPU; alignment %.1f %%, graph %.1f %%, view %.1f %% of the wall time\n",
    total, totalcpu, 100 * wall[1] / total, 100 * wall[2] / total, 100 * wall[3] / total }' "$data/path.tsv"
