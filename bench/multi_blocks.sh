#!/usr/bin/env bash
# Blocks of many genomes on ten bacterial-size genomes: ten simulated
# genomes of about 3 Mb (three chromosomes, 20 rearrangements each) aligned
# by trelvik-align and built by trelvik once, then, in interleaved rounds,
# the pairwise blocks of all 45 pairs against blocks --multi alone and with
# its GFF3 and FASTA files; last, the occurrences' ends against the
# simulation's breakpoints.
#
#   bash bench/multi_blocks.sh <build-dir> [data-dir]
#
# The set goes to /tmp/trelvik-bench-multi (or $BENCH_MULTI_DIR) and is
# kept for later runs (aligning it takes a few minutes); BENCH_REPS rounds
# (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/multi_blocks.sh <build-dir> [data-dir]}" && pwd)
data=${2:-${BENCH_MULTI_DIR:-/tmp/trelvik-bench-multi}}
reps=${BENCH_REPS:-5}

if ! command -v minimap2 > /dev/null; then
  echo "bench: minimap2 is missing; 'make deps' installs it" >&2
  exit 1
fi
simulate=(python3 "$root/scripts/simulate_genomes.py" --truth --seed 11 --length 2500000 --events 20 --species 10
  --divergence 0.05)
stamp="$(sha1sum "$root/scripts/simulate_genomes.py" | cut -c1-16) ${simulate[*]:2}"
if [ "$(cat "$data/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$data"
  echo "Simulating ten genomes into $data, aligning and building them (a few minutes) ..."
  "${simulate[@]}" "$data" > /dev/null
  (cd "$data" && "$build/trelvik-align" config.ini > /dev/null && "$build/trelvik" config.ini > /dev/null)
  # The run's outputs are kept apart from the out/ each round empties.
  mv "$data/out" "$data/run"
  sed -i 's|= out/|= run/|' "$data/config.ini"
  echo "$stamp" > "$data/.stamp"
fi

view="$build/trelvik-view"
echo
echo "trelvik-view blocks on $data (10 genomes, $(du -sh "$data/run/dump" | cut -f1) dump), $reps interleaved rounds:"
python3 "$root/bench/cpu_pairs.py" --reps "$reps" --dir "$data" \
  "pairs=$view blocks config.ini > out/pairs.tsv" \
  "multi=$view blocks --multi config.ini > out/multi.tsv" \
  "multi-files=$view blocks --multi --gff out/ --fasta out/fasta config.ini > out/multi.tsv"
(cd "$data" && "$view" blocks --multi config.ini > multi.tsv && "$view" blocks --multi --summary config.ini | head -1)
python3 "$root/scripts/evaluate_blocks.py" "$data/truth.tsv" "$data/multi.tsv" --multi | tail -1 |
  awk -F'\t' '{ printf "occurrence ends against the breakpoints within 1 kb: recall %s, precision %s\n", $4, $7 }'
