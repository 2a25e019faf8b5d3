#!/usr/bin/env bash
# Builds the fuzz targets with clang, makes a seed corpus from the bundled
# example and the end-to-end fixtures, and runs each target in turn for
# FUZZ_SECONDS seconds (one at a time: the machine is shared). A target that
# finds a fault stops with its reproducer under build-fuzz/findings/<target>/
# and the script ends with failure after the remaining targets have run.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${FUZZ_BUILD:-$root/build-fuzz}"
jobs="${JOBS:-2}"

bash "$root/scripts/install-fuzz-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTRELVIK_FUZZ=ON -DTRELVIK_MPI=OFF -DTRELVIK_TESTS=OFF -DTRELVIK_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_targets trelvik -- --no-print-directory

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(command_line configuration sequences hit_line hits_file dump_organisms dump_sections star_file hub_file paf_line pair_table)
fi

# Seeds: the inputs of the example, and what a run of it writes.
seeds="$build/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
example="$build/example-run"
rm -rf "$example"
cp -r "$root/examples" "$example"
mkdir -p "$example/out"
(cd "$example" && ASAN_OPTIONS=detect_leaks=0 "$build/trelvik" config.ini >/dev/null)
tiny="$root/tests/e2e/fixtures/tiny"
seed() { mkdir -p "$seeds/$1"; cp "$2" "$seeds/$1/${3:-$(basename "$2")}"; }
seed configuration "$root/examples/config.ini"
seed configuration "$tiny/config.ini" tiny.ini
for f in "$root"/examples/sequences/* "$tiny"/seq/*; do seed sequences "$f"; done
for f in "$root"/examples/hits/*.hits "$tiny"/hits/a.hits; do
  seed hits_file "$f"
  head -n 3 "$f" | while IFS= read -r line; do
    printf '%s\n' "$line" >"$seeds/tmp.line"
    seed hit_line "$seeds/tmp.line" "$(basename "$f").$RANDOM"
  done
done
rm -f "$seeds/tmp.line"
seed dump_organisms "$example/out/dump/species.txt"
for s in 0 1 2; do
  mkdir -p "$seeds/dump_sections"
  { printf '\0'; cat "$example/out/dump/t$s.0.txt"; printf '\0'; cat "$example/out/dump/$s.0.txt"; } \
    >"$seeds/dump_sections/species$s"
done
for f in "$example"/out/stars/*.stf; do seed star_file "$f"; done
seed hub_file "$example/out/example.hub"
mkdir -p "$seeds/paf_line"
printf 'q1\t150\t20\t120\t+\tchrA\t400\t10\t110\t100\t100\t60\ttp:A:P\tcg:Z:100M\n' >"$seeds/paf_line/forward"
printf 'q2\t120\t10\t90\t-\tchrA\t400\t50\t130\t80\t80\t60\tcg:Z:80M\n' >"$seeds/paf_line/reverse"
printf 'q3\t70\t0\t70\t+\tchrA\t400\t200\t275\t70\t75\t60\tcg:Z:40M5D30M\nq4\t9\t*\n' >"$seeds/paf_line/indel"
seed pair_table "$root/fuzz/seeds/hits.pairs.tsv"
mkdir -p "$seeds/command_line"
printf 'config.ini' >"$seeds/command_line/plain"
printf -- '-l\0sixty\0-u\0002\0-n\0config.ini' >"$seeds/command_line/short"
printf -- '--minlen=60\0--ratio=2.2\0--common=32\0--log=a#b\0-?' >"$seeds/command_line/long"

# Targets that read files write each input to one; in memory that is several
# times faster than on disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$seeds/$target" 2>"$build/fuzz-$target.log"; then
    status=1
    echo "   fault found: see $build/fuzz-$target.log and $findings/" >&2
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done ' "$build/fuzz-$target.log" | sed 's/^/   /' || true
done
exit "$status"
