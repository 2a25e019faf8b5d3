#!/usr/bin/env bash
# The identity trelvik-align records for a pair (identical letters over the
# aligned columns of its hits) against FastANI's ANI, on pairs of simulated
# genomes at 2 to 15 % divergence (substitutions per letter between the two,
# plus small indels), one pair per divergence.
#
#   bash bench/identity_vs_fastani.sh <build-dir> [work-dir] [-- trelvik-align options]
#
# Needs FastANI (Debian package fastani). Prints one line per divergence:
# trelvik's identity, FastANI's, their difference in percentage points, the
# aligned share of each genome and FastANI's fragments mapped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/identity_vs_fastani.sh <build-dir> [work-dir]}" && pwd)
work=${2:-/tmp/trelvik-bench-identity}
shift $(($# >= 2 ? 2 : 1))
[ "${1:-}" = "--" ] && shift
align_options=("$@")
command -v fastANI > /dev/null || { echo "bench: FastANI is missing (apt-get install fastani)" >&2; exit 1; }
length=${BENCH_IDENTITY_LENGTH:-2000000}
mkdir -p "$work"
printf '%-10s %10s %10s %8s %8s %8s %10s\n' divergence trelvik fastani "diff" share1 share2 fragments
for d in 0.02 0.04 0.06 0.08 0.10 0.12 0.15; do
  dir="$work/d$d"
  if [ ! -e "$dir/sim2.fa.gz" ]; then
    python3 "$root/scripts/simulate_genomes.py" --truth --seed 7 --length "$length" --chromosomes 2 \
      --divergence "$d" --events 4 --species 2 "$dir" > /dev/null
  fi
  (cd "$dir" && "$build/trelvik-align" --redo "${align_options[@]}" config.ini 2> align.log) ||
    { cat "$dir/align.log" >&2; exit 1; }
  fastANI -q "$dir/sim2.fa.gz" -r "$dir/sim1.fa.gz" -o "$dir/fastani.txt" > "$dir/fastani.log" 2>&1
  python3 - "$d" "$dir/out/hits/hits.pairs.tsv" "$dir/fastani.txt" <<'PY'
import sys
d, table, fastani = sys.argv[1], sys.argv[2], sys.argv[3]
head, row = [l.rstrip("\n").split("\t") for l in open(table)][:2]
r = dict(zip([h.lstrip("#") for h in head], row))
identity = 100 * float(r["identity"])
share1 = 100 * int(r["aligned1"]) / int(r["letters1"])
share2 = 100 * int(r["aligned2"]) / int(r["letters2"])
line = open(fastani).read().split()
ani, frags = (float(line[2]), f"{line[3]}/{line[4]}") if line else (float("nan"), "none")
print(f"{d:<10} {identity:10.2f} {ani:10.2f} {identity - ani:+8.2f} {share1:8.1f} {share2:8.1f} {frags:>10}")
PY
done
