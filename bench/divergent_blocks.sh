#!/usr/bin/env bash
# Block ends of divergent genomes: simulated pairs of 1 Mb (three
# chromosomes, 12 rearrangements each) at 15 to 20 % divergence, seeds 1 to
# 3, aligned by trelvik-align with each aligner, built by trelvik and cut
# into blocks; recall and precision of the block ends within 1 kb of the
# simulation's breakpoints, the pair's identity, and the time of the whole
# path (align, build, blocks).
#
#   bash bench/divergent_blocks.sh <build-dir> [data-dir]
#
# The sets go to /tmp/trelvik-bench-divergent (or $BENCH_DIVERGENT_DIR);
# BENCH_ALIGNERS (default "minimap2 auto last") and BENCH_THREADS (default 4).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/divergent_blocks.sh <build-dir> [data-dir]}" && pwd)
data=${2:-${BENCH_DIVERGENT_DIR:-/tmp/trelvik-bench-divergent}}
aligners=${BENCH_ALIGNERS:-minimap2 auto last}
threads=${BENCH_THREADS:-4}
for program in minimap2 lastal lastdb; do
  command -v "$program" > /dev/null || { echo "bench: $program is missing; 'make deps' installs it" >&2; exit 1; }
done

now() { date +%s.%N; }
printf 'divergence\tseed\taligner\tidentity\talign_s\tpath_s\trecall\tprecision\n'
for divergence in 0.15 0.16 0.174 0.18 0.20; do
  for seed in 1 2 3; do
    set_dir="$data/d$divergence-s$seed"
    [ -f "$set_dir/truth.tsv" ] || python3 "$root/scripts/simulate_genomes.py" --truth --seed "$seed" \
      --divergence "$divergence" "$set_dir" > /dev/null
    for aligner in $aligners; do
      (
        cd "$set_dir"
        rm -rf out
        start=$(now)
        "$build/trelvik-align" --aligner "$aligner" -t "$threads" config.ini > /dev/null 2>&1
        aligned=$(now)
        "$build/trelvik" config.ini > /dev/null 2>&1
        "$build/trelvik-view" blocks config.ini > blocks.tsv
        done_at=$(now)
        identity=$(python3 -c '
import sys
head, row = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])][:2]
print(row[[h.lstrip("#") for h in head].index("identity")])' out/hits/hits.pairs.tsv)
        read -r recall precision < <(python3 "$root/scripts/evaluate_blocks.py" truth.tsv blocks.tsv |
          awk -F'\t' '$1 == "all" { print $5, $8 }')
        printf '%s\t%s\t%s\t%s\t%.2f\t%.2f\t%s\t%s\n' "$divergence" "$seed" "$aligner" "$identity" \
          "$(echo "$aligned - $start" | bc)" "$(echo "$done_at - $start" | bc)" "$recall" "$precision"
      )
    done
  done
done
