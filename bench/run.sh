#!/usr/bin/env bash
# Times the input stage (sequence and hits reading) on a generated data set
# and reports hit lines per second and peak memory per edge, next to wc -l
# over the same hits files as the I/O floor.
#
#   bash bench/run.sh <build-dir> [hit-lines] [data-dir]
#
# hit-lines defaults to 10000000 (or $BENCH_LINES); the data set goes to
# /tmp/trelvik-bench-<hit-lines> (or $BENCH_DIR) and is kept for later runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/run.sh <build-dir> [hit-lines] [data-dir]}" && pwd)
lines=${2:-${BENCH_LINES:-10000000}}
data=${3:-${BENCH_DIR:-/tmp/trelvik-bench-$lines}}
tools=$build/bench

if ! [ -x /usr/bin/time ]; then
  echo "bench: /usr/bin/time is missing; 'make deps' installs the package 'time'" >&2
  exit 1
fi
for tool in gen_data read_bench line_read_bench; do
  [ -x "$tools/$tool" ] || { echo "bench: $tools/$tool not found; build the target 'bench' first" >&2; exit 1; }
done

# The data set is made again only when the generator or the size changed.
stamp="$(sha1sum "$root/bench/gen_data.cpp" | cut -c1-16) $lines"
if [ "$(cat "$data/.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$data"
  mkdir -p "$data"
  echo "Generating $lines hit lines into $data ..."
  "$tools/gen_data" "$data" "$lines" 1
  echo "$stamp" > "$data/.stamp"
fi

mapfile -t hitfiles < "$data/hits.lst"
now() { date +%s.%N; }
cat "${hitfiles[@]}" "$data"/fasta/*.fa > /dev/null  # warm the page cache

t0=$(now)
wclines=$(cat "${hitfiles[@]}" | wc -l)
t1=$(now)
wcsec=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')

/usr/bin/time -v -o "$data/read_bench.time" "$tools/read_bench" "$data/species.tsv" "$data/hits.lst" \
  > "$data/read_bench.out"
rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$data/read_bench.time")
wall=$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$data/read_bench.time" |
  awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
read -r hitsec hitcpu blines bedges < <(awk '/^hits:/ {
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); v[kv[1]] = kv[2] }
    print $2, $5, v["lines"], v["edges"] }' "$data/read_bench.out")

echo
echo "Input stage benchmark: $lines hit lines in ${#hitfiles[@]} files ($(du -sh "$data/hits" | cut -f1))"
grep -E '^(sequences|hits):' "$data/read_bench.out" | sed 's/^/  read_bench /'
awk -v l="$blines" -v s="$hitsec" -v c="$hitcpu" -v w="$wall" -v r="$rss" -v e="$bedges" -v wl="$wclines" -v ws="$wcsec" 'BEGIN {
  printf "  hit lines per second:   %.0f (hits stage), %.0f per cpu second, %.0f (whole process, %.2f s)\n",
    l / s, l / c, l / w, w
  printf "  peak memory:            %.1f MiB = %.1f bytes per edge (%d edges)\n", r / 1024, r * 1024 / e, e
  printf "  I/O floor (wc -l):      %d lines in %.3f s = %.0f lines per second\n", wl, ws, wl / ws
}'

# The line reader alone over the same hits files, plain and gzip-compressed.
[ -s "$data/hits.gz" ] || cat "${hitfiles[@]}" | gzip -1 > "$data/hits.gz"
echo "  plain: $("$tools/line_read_bench" "${hitfiles[@]}")"
echo "  gzip:  $("$tools/line_read_bench" "$data/hits.gz")"

# The whole serial program in a statonly run on the same data, when it runs.
if [ -x "$build/trelvik" ]; then
  mkdir -p "$data/run"
  if (cd "$data/run" && /usr/bin/time -v -o "$data/trelvik.time" "$build/trelvik" --statonly --log= \
        ../config.ini > "$data/trelvik.out" 2>&1); then
    read -r tlines tedges < <(sed -n 's/.*Global read: .*hits=[0-9]*\/\([0-9]*\) .*edges=\([0-9]*\) .*/\1 \2/p' \
      "$data/trelvik.out" | head -1)
    trss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$data/trelvik.time")
    twall=$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$data/trelvik.time" |
      awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
    if [ -n "${tlines:-}" ] && [ "${tedges:-0}" -gt 0 ]; then
      awk -v l="$tlines" -v w="$twall" -v r="$trss" -v e="$tedges" 'BEGIN {
        printf "  trelvik --statonly:     %.0f hit lines per second (%.2f s), peak %.1f MiB = %.1f bytes per edge\n",
          l / w, w, r / 1024, r * 1024 / e }'
    else
      echo "  trelvik --statonly:     ran, but printed no read totals (see $data/trelvik.out)"
    fi
  else
    echo "  trelvik --statonly:     did not complete (see $data/trelvik.out)"
  fi
fi

# The complete run (build, dump, star and hub files), serial and with two MPI
# processes, timed stage by stage from the log, with the whole run's hit lines
# per second next to the read stage's.
if [ -x "$build/trelvik" ] && [ "${BENCH_FULL:-1}" = 1 ]; then
  full="$data/full.ini"
  sed '/^statonly/d' "$data/config.ini" > "$full"
  printf '[trelvik]\ndump = out/dump/\nhubname = out/bench.hub\nstarname = out/stars/*.stf\nlogname = out/trvk_log\n' >> "$full"
  runs=("serial|$build/trelvik|out/trvk_log.txt")
  if [ -x "$build/trelvik-mpi" ] && command -v mpirun >/dev/null; then
    runs+=("mpi-2|mpirun --allow-run-as-root --oversubscribe -np 2 $build/trelvik-mpi|out/trvk_log0.txt")
  fi
  for entry in "${runs[@]}"; do
    IFS='|' read -r name command log <<< "$entry"
    dir="$data/run-$name"
    rm -rf "$dir"
    mkdir -p "$dir/out"
    echo
    echo "Complete run, $name:"
    # shellcheck disable=SC2086
    (cd "$dir" && python3 "$root/bench/stage_times.py" "$log" -- $command ../full.ini) | tee "$dir/stages.txt" |
      sed 's/^/  /'
    wall=$(sed -n 's/.*wall \([0-9.]*\) s.*/\1/p' "$dir/stages.txt")
    reading=$(awk '/start-up and reading/ { print $1 }' "$dir/stages.txt")
    # The target: the whole run at no less than half the read stage's rate.
    awk -v l="$lines" -v w="$wall" -v r="$reading" 'BEGIN {
      printf "  whole run: %.0f hit lines per second; read stage: %.0f; ratio %.2f\n", l / w, l / r, r / w }'
    rm -rf "$dir/out/dump" "$dir/out/stars"
  done
fi
