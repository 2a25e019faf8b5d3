#!/usr/bin/env bash
# Times the input stage (sequence and hits reading) on a generated data set
# and reports hit lines per second and peak memory per edge, next to wc -l
# over the same hits files as the I/O floor and the parse floor
# (std::from_chars over a 1 MiB buffer); then the whole program: statonly
# and complete serial runs, the complete run with 1, 2, ... threads, MPI runs
# of 1 to 4 processes of one thread each, and the same on a set with ten
# times the toplevels and the same hit lines; each figure with its ratio to
# its target (a ratio of 1 or more meets it).
#
#   bash bench/run.sh <build-dir> [hit-lines] [data-dir]
#
# hit-lines defaults to 10000000 (or $BENCH_LINES); the data set goes to
# /tmp/trelvik-bench-<hit-lines> (or $BENCH_DIR) and is kept for later runs,
# the wide set next to it (/tmp/trelvik-bench-wide-<hit-lines>).
# BENCH_FULL=0 skips the complete runs, BENCH_WIDE=0 the wide set,
# BENCH_THREADS="1 2 ..." sets the thread counts (default 1, 2, 4, 8 and the
# cores), BENCH_MPI=N runs MPI with 1, 2, 4 and 8 processes up to N (default
# 8; 0 skips; BENCH_WIDE_MPI for the wide set, default 0).
# Both sets' complete and statonly runs are also timed against the build of
# commit 46dc4df (BENCH_BASELINE_COMMIT; built once by bench/baseline.sh;
# BENCH_BASELINE=0 skips) for CPU seconds; bench/path.sh then times the path
# from genome files to results (BENCH_PATH=0 skips), and the last lines list
# every target with its ratio.
# Whole-program runs are made BENCH_REPS times (default 3), the rounds of
# all configurations interleaved so that the machine's drift spreads over
# all of them alike, and each figure is the median run's.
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
for tool in gen_data read_bench line_read_bench parse_floor spread_toplevels memory_floor; do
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
floorsec=$("$tools/parse_floor" "$data/hits.lst" | sed -n 's/^parse floor: \([0-9.]*\) s.*/\1/p')
awk -v l="$wclines" -v f="$floorsec" -v s="$hitsec" 'BEGIN {
  printf "  parse floor (from_chars): %.3f s = %.0f lines per second; the hits stage takes %.2f times as long\n",
    f, l / f, s / f }'

# What more threads or processes can gain at most in a stage that moves memory.
echo "  $("$tools/memory_floor")"

# The line reader alone over the same hits files, plain and gzip-compressed.
[ -s "$data/hits.gz" ] || cat "${hitfiles[@]}" | gzip -1 > "$data/hits.gz"
echo "  plain: $("$tools/line_read_bench" "${hitfiles[@]}")"
echo "  gzip:  $("$tools/line_read_bench" "$data/hits.gz")"

reps=${BENCH_REPS:-3}

# The run of `name` whose wall time is the median of its repetitions.
median_rep() {  # set-dir name
  local set=$1 name=$2 rep
  for ((rep = 1; rep <= reps; ++rep)); do
    printf '%s %d\n' "$(sed -n 's/.*wall \([0-9.]*\) s.*/\1/p' "$set/run-$name-$rep/stages.txt")" "$rep"
  done | sort -n | awk -v n="$reps" 'NR == int((n + 1) / 2) { print $2 }'
}

# One complete run (build, dump, star and hub files), repetition `rep`,
# timed stage by stage from the log into run-<name>-<rep>/stages.txt.
full_run() {  # name rep set-dir command...
  local name=$1 rep=$2 set=$3; shift 3
  local dir="$set/run-$name-$rep" full="$set/full.ini" log=out/trvk_log.txt
  sed '/^statonly/d' "$set/config.ini" > "$full"
  printf '[trelvik]\ndump = out/dump/\nhubname = out/bench.hub\nstarname = out/stars/*.stf\nlogname = out/trvk_log\n' >> "$full"
  case "$*" in *mpirun*) log=out/trvk_log0.txt ;; esac
  case "$*" in *"-np 1 "*) log=out/trvk_log.txt ;; esac
  rm -rf "$dir"
  mkdir -p "$dir/out"
  # shellcheck disable=SC2068
  (cd "$dir" && python3 "$root/bench/stage_times.py" "$log" -- $@ ../full.ini) > "$dir/stages.txt" 2>&1 || true
  echo "$log" > "$dir/log.name"
  rm -rf "$dir/out/dump" "$dir/out/stars"
}

# Prints the median run of `name` stage by stage with one summary line, and
# leaves "wall peak-MiB lines edges exchange-seconds" of it in $runfigures.
report_run() {  # name set-dir
  local name=$1 set=$2 rep dir log walls
  rep=$(median_rep "$set" "$name")
  dir="$set/run-$name-$rep"
  log=$(cat "$dir/log.name")
  walls=$(for ((r = 1; r <= reps; ++r)); do sed -n 's/.*wall \([0-9.]*\) s.*/\1/p' "$set/run-$name-$r/stages.txt"; done |
    paste -sd' ')
  echo
  echo "Complete run, $name (median of $reps runs: $walls s):"
  sed 's/^/  /' "$dir/stages.txt"
  local wall peak rlines redges exch
  wall=$(sed -n 's/.*wall \([0-9.]*\) s.*/\1/p' "$dir/stages.txt")
  peak=$(sed -n 's/.*peak RSS \([0-9.]*\) MiB.*/\1/p' "$dir/stages.txt")
  exch=$(awk '/Exchanging queues/ { print $1 }' "$dir/stages.txt")
  read -r rlines redges < <(sed -n 's/.*Global read: .*hits=[0-9]*\/\([0-9]*\) .*edges=\([0-9]*\) .*/\1 \2/p' \
    "$dir/$log" | head -1)
  runfigures="${wall:-0} ${peak:-0} ${rlines:-0} ${redges:-0} ${exch:-0}"
  local whose="peak"
  case "$name" in mpi-*) whose="peak of the largest process" ;; esac
  awk -v w="${wall:-0}" -v p="${peak:-0}" -v l="${rlines:-0}" -v e="${redges:-1}" -v whose="$whose" 'BEGIN { if (w > 0)
    printf "  whole run: %.0f hit lines per second (target 1600000: ratio %.2f), %s %.1f MiB = %.1f bytes per edge (target 72: ratio %.2f)\n",
      l / w, l / w / 1600000, whose, p, p * 1048576 / e, 72 / (p * 1048576 / e) }'
}

# Statonly runs of the serial program, the median of $reps: hit lines per
# second and bytes per edge.
statonly_run() {  # set-dir
  local set=$1 rep best tlines tedges trss twall walls=""
  mkdir -p "$set/run"
  for ((rep = 1; rep <= reps; ++rep)); do
    if ! (cd "$set/run" && /usr/bin/time -v -o "$set/trelvik-$rep.time" "$build/trelvik" --statonly --log= \
          ../config.ini > "$set/trelvik-$rep.out" 2>&1); then
      echo "  trelvik --statonly:     did not complete (see $set/trelvik-$rep.out)"
      return
    fi
    twall=$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$set/trelvik-$rep.time" |
      awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
    walls="$walls $twall:$rep"
  done
  best=$(tr ' ' '\n' <<< "$walls" | sed '/^$/d' | sort -t: -k1,1n | awk -F: -v n="$reps" 'NR == int((n + 1) / 2) { print $2 }')
  read -r tlines tedges < <(sed -n 's/.*Global read: .*hits=[0-9]*\/\([0-9]*\) .*edges=\([0-9]*\) .*/\1 \2/p' \
    "$set/trelvik-$best.out" | head -1)
  trss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$set/trelvik-$best.time")
  twall=$(awk '/Elapsed \(wall clock\)/ { print $NF }' "$set/trelvik-$best.time" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }')
  if [ -n "${tlines:-}" ] && [ "${tedges:-0}" -gt 0 ]; then
    awk -v l="$tlines" -v w="$twall" -v r="$trss" -v e="$tedges" -v n="$reps" -v set="$(basename "$set")" 'BEGIN {
      printf "  trelvik --statonly:     %.0f hit lines per second (%.2f s, median of %d), peak %.1f MiB = %.1f bytes per edge (target 56: ratio %.2f)\n",
        l / w, w, n, r / 1024, r * 1024 / e, 56 / (r * 1024 / e)
      printf "%s statonly peak: %.1f bytes per edge (target 56: ratio %.2f)\n", set, r * 1024 / e, 56 / (r * 1024 / e) >> ENVIRON["targets"] }'
  else
    echo "  trelvik --statonly:     ran, but printed no read totals (see $set/trelvik-$best.out)"
  fi
}

# User plus system CPU seconds of complete runs, and of statonly runs, of
# this build against the baseline build, in interleaved pairs: CPU time
# holds steady where wall time drifts.
baseline_pairs() {  # set-dir
  local set=$1
  [ -n "$basebuild" ] || return 0
  sed '/^statonly/d' "$set/config.ini" > "$set/full.ini"
  printf '[trelvik]\ndump = out/dump/\nhubname = out/bench.hub\nstarname = out/stars/*.stf\nlogname = out/trvk_log\n' >> "$set/full.ini"
  mkdir -p "$set/pairs"
  echo
  echo "Against $basecommit ($reps interleaved rounds; target: complete-run CPU at most 0.7 of the baseline's):"
  python3 "$root/bench/cpu_pairs.py" --reps "$reps" --dir "$set/pairs" --tsv "$set/pairs.tsv" \
    "baseline=$basebuild/trelvik ../full.ini" "this=$build/trelvik ../full.ini" \
    "baseline-statonly=$basebuild/trelvik --statonly --log= ../config.ini" \
    "this-statonly=$build/trelvik --statonly --log= ../config.ini"
  awk -F'\t' -v set="$(basename "$set")" '{ cpu[$1] = $2 } END {
    r = cpu["this"] / cpu["baseline"]
    printf "  complete run CPU: %.2f s against %.2f s = %.3f of the baseline (target 0.7: ratio %.2f)\n",
      cpu["this"], cpu["baseline"], r, 0.7 / r
    printf "  statonly CPU: %.3f of the baseline\n", cpu["this-statonly"] / cpu["baseline-statonly"]
    printf "%s complete-run CPU against the baseline: %.3f (target 0.7: ratio %.2f)\n", set, r, 0.7 / r >> ENVIRON["targets"]
  }' "$set/pairs.tsv"
}

# Complete runs of one set, of this build and (unless BENCH_BASELINE=0) the
# baseline build side by side: serial with the default threads, with 1, 2,
# 4 and 8 threads and with as many as the cores the bench may use
# (BENCH_THREADS="1 2 ..." for other counts), then MPI with 1, 2, 4 and 8
# processes of one thread each, up to $BENCH_MPI (default 8; 0 skips);
# $reps rounds of all of them, then the scaling table of the medians, CPU
# beside wall, and each build's stage times (bench/scaling_table.py).
complete_runs() {  # set-dir
  local set=$1 cores t np rep b
  cores=$(nproc)
  local mpimax=${BENCH_MPI:-8}
  if ! [ -x "$build/trelvik-mpi" ] || ! command -v mpirun >/dev/null; then mpimax=0; fi
  local threads=() procs=() builds=(this) columns=()
  if [ -n "${BENCH_THREADS:-}" ]; then
    read -r -a threads <<< "$BENCH_THREADS"
  else
    for t in 1 2 4 8; do ((t <= cores)) && threads+=("$t"); done
    [[ " ${threads[*]} " == *" $cores "* ]] || threads+=("$cores")
  fi
  for np in 1 2 4 8; do ((np <= mpimax)) && procs+=("$np"); done
  local -A program=([this]="$build/trelvik")
  local -A mpiprogram=([this]="$build/trelvik-mpi")
  if [ -n "$basebuild" ]; then
    builds+=(base)
    program[base]="$basebuild/trelvik"
    mpiprogram[base]="$basebuild/trelvik-mpi"
  fi
  for ((rep = 1; rep <= reps; ++rep)); do
    full_run serial "$rep" "$set" "$build/trelvik"
    for t in "${threads[@]}"; do
      for b in "${builds[@]}"; do full_run "$b-t$t" "$rep" "$set" "${program[$b]}" -t "$t"; done
    done
    for np in "${procs[@]}"; do
      for b in "${builds[@]}"; do
        [ -x "${mpiprogram[$b]}" ] || continue
        # Unbound, the processes keep to the cores the bench was given:
        # mpirun binds them to cores 0 and 1 (up to two) or spreads them
        # over the whole machine, whatever taskset said.
        full_run "$b-mpi$np" "$rep" "$set" mpirun --allow-run-as-root --oversubscribe --bind-to none -np "$np" \
          "${mpiprogram[$b]}" -t 1
      done
    done
  done
  report_run serial "$set"
  for t in "${threads[@]}"; do columns+=("t$t:-t $t"); done
  for np in "${procs[@]}"; do columns+=("mpi$np:-np $np -t 1"); done
  echo
  echo "Scaling, complete runs (median of $reps interleaved rounds, $cores cores here; speed-up against -t 1 or -np 1 of the same build):"
  python3 "$root/bench/scaling_table.py" --tsv "$set/scaling.tsv" "$set" "$reps" "$basecommit" "${columns[@]}"
  # The targets: threads against one thread, processes against one process.
  awk -F'\t' -v set="$(basename "$set")" '$1 == "this" { wall[$2] = $3; cpu[$2] = $4 } END {
    if (wall["t8"] > 0 && wall["t1"] > 0)
      printf "%s 8 threads against 1: %.2f times as fast (target 6: ratio %.2f)\n", set, wall["t1"] / wall["t8"], wall["t1"] / wall["t8"] / 6
    if (wall["mpi2"] > 0 && wall["mpi1"] > 0)
      printf "%s two MPI processes against one: %.2f times as fast (target 1.6: ratio %.2f)\n", set, wall["mpi1"] / wall["mpi2"], wall["mpi1"] / wall["mpi2"] / 1.6
    if (wall["mpi8"] > 0 && wall["mpi1"] > 0)
      printf "%s 8 MPI processes against one: %.2f times as fast (target 5: ratio %.2f), %.2f times its CPU (target 1.5: ratio %.2f)\n",
        set, wall["mpi1"] / wall["mpi8"], wall["mpi1"] / wall["mpi8"] / 5, cpu["mpi8"] / cpu["mpi1"], 1.5 / (cpu["mpi8"] / cpu["mpi1"])
  }' "$set/scaling.tsv" >> "$targets"
}

# The build the CPU targets are measured against (BENCH_BASELINE=0 skips it).
basecommit=${BENCH_BASELINE_COMMIT:-46dc4df}
basebuild=""
if [ "${BENCH_BASELINE:-1}" = 1 ]; then
  basebuild=$(bash "$root/bench/baseline.sh" "$build" "$basecommit") || basebuild=""
fi
export targets="$build/bench/targets.txt"
: > "$targets"

if [ -x "$build/trelvik" ]; then
  echo
  echo "Whole program on $data:"
  statonly_run "$data"
  baseline_pairs "$data"
  [ "${BENCH_FULL:-1}" = 1 ] && complete_runs "$data"
fi

# The same hit lines over ten times the toplevels: a cost per toplevel shows here.
if [ -x "$build/trelvik" ] && [ "${BENCH_WIDE:-1}" = 1 ]; then
  wide="$(dirname "$data")/trelvik-bench-wide-$lines"
  widestamp="$stamp $(sha1sum "$root/bench/spread_toplevels.cpp" | cut -c1-16)"
  if [ "$(cat "$wide/.stamp" 2>/dev/null)" != "$widestamp" ]; then
    rm -rf "$wide"
    echo
    echo "Spreading $data over ten times the toplevels into $wide ..."
    "$tools/spread_toplevels" "$data" "$wide"
    echo "$widestamp" > "$wide/.stamp"
  fi
  echo
  echo "Whole program on $wide (ten times the toplevels):"
  statonly_run "$wide"
  baseline_pairs "$wide"
  if [ "${BENCH_FULL:-1}" = 1 ]; then
    BENCH_MPI=${BENCH_WIDE_MPI:-0} complete_runs "$wide"
  fi
fi

# From genome files to results: alignment, graph and view (BENCH_PATH=0 skips).
if [ "${BENCH_PATH:-1}" = 1 ] && [ -x "$build/trelvik-align" ]; then
  bash "$root/bench/path.sh" "$build" | tee "$build/bench/path.txt"
  sed -n 's/^  default against --jobs 1: \(.*\)/trelvik-align default jobs against --jobs 1: \1/p' "$build/bench/path.txt" >> "$targets"
fi

echo
echo "Targets (a ratio of 1 or more meets one):"
sed 's/^/  /' "$targets"
