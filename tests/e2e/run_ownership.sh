#!/usr/bin/env bash
# A run owns its outputs: a link planted under a partial name is never
# written through.
source "$(dirname "$0")/lib.sh"

example="$TRELVIK_ROOT/examples"

# setup NAME: the bundled example in a fresh folder $WORK/NAME.
setup() {
  local dir="$WORK/$1"
  mkdir -p "$dir/out"
  cp -r "$example/config.ini" "$example/sequences" "$example/hits" "$dir/"
  echo "$dir"
}

# Links planted under the partial names of a star file, a dump file and the
# hub point at a file of the user's: it stays as it was, and
# every output is a regular file of its own.
dir=$(setup links)
mkdir -p "$dir/out/stars" "$dir/out/dump"
echo "the user's file" > "$dir/out/victim"
ln -s ../victim "$dir/out/stars/hsa.stf.partial"
ln -s ../victim "$dir/out/dump/0.0.txt.partial"
ln -s victim "$dir/out/example.hub.partial"
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
[ "$(cat "$dir/out/victim")" = "the user's file" ] || fail "a run wrote through a planted link"
for file in stars/hsa.stf dump/0.0.txt example.hub hce_counts.txt; do
  [ -f "$dir/out/$file" ] && [ ! -L "$dir/out/$file" ] || fail "out/$file is not a regular file"
done
[ -n "$(find "$dir/out" -name '*.partial')" ] && fail "partial files left behind"
reference=$(setup reference)
(cd "$reference" && expect_status 0 "$TRELVIK" config.ini)
for file in stars/hsa.stf dump/0.0.txt example.hub hce_counts.txt; do
  cmp -s "$dir/out/$file" "$reference/out/$file" || fail "out/$file differs from a run without planted links"
done

# outputs DIR: checksums of every output under DIR/out but the logs.
outputs() { (cd "$1/out" && find . -type f ! -name 'trvk_*' | sort | xargs md5sum); }

# Two runs at once on one set of outputs: the second is refused at once,
# names the first's process, writes nothing (not even its log), and the
# first completes with the outputs of a run alone. The first is held still
# once it has the lock, so that the second surely meets it.
# second_run_refused DIR COMMAND...: runs COMMAND in DIR while a serial run
# holds DIR's outputs.
second_run_refused() {
  local dir=$1
  shift
  (cd "$dir" && exec "$TRELVIK" config.ini >"$WORK/first.txt" 2>&1) &
  local first=$!
  local tries=0
  until [ "$(cat "$dir/out/dump/.lock" 2>/dev/null)" = "$first" ]; do
    [ "$tries" -lt 1000 ] || fail "the first run never took the lock"
    sleep 0.01
    tries=$((tries + 1))
  done
  kill -STOP "$first"
  local status=0
  (cd "$dir" && "$@" config.ini >"$WORK/second.txt" 2>&1) || status=$?
  kill -CONT "$first"
  wait "$first" || fail "the first run failed: $(cat "$WORK/first.txt")"
  [ "$status" -eq 13 ] || { cat "$WORK/second.txt" >&2; fail "the second run ended with $status, not 13"; }
  expect_text "$WORK/second.txt" "Outputs in use by another run: process $first holds the lock out/dump/.lock; this run wrote nothing."
  expect_line "$WORK/second.txt" "Abnormal completion: 13"
  grep -q 'Trelvik v.' "$WORK/second.txt" && fail "the refused run printed its banner"
  # One banner in the log, the first run's.
  [ "$(grep -c '^Trelvik v\.' "$dir/out/trvk_log.txt")" -eq 1 ] || fail "the refused run wrote into the log"
  expect_text "$dir/out/trvk_log.txt" " m: Finished OK."
  outputs "$dir" > "$WORK/together.md5"
  cmp -s "$WORK/alone.md5" "$WORK/together.md5" || fail "the first run's outputs differ from a run alone"
  [ ! -s "$dir/out/dump/.lock" ] || fail "the lock file still names a process after the run"
}
outputs "$reference" > "$WORK/alone.md5"
dir=$(setup together)
second_run_refused "$dir" "$TRELVIK"
if have_mpi; then
  for n in 2 3; do
    dir=$(setup "together-np$n")
    second_run_refused "$dir" "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI"
  done
fi

echo "run ownership: ok"
