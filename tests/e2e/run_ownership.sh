#!/usr/bin/env bash
# A run owns its outputs: a link planted under a partial name is never
# written through.
source "$(dirname "$0")/lib.sh"

# setup NAME: the bundled example in a fresh folder $WORK/NAME.
setup() {
  example_copy "$WORK/$1"
  echo "$WORK/$1"
}

# Links planted under the partial names of a star file, a dump file, the hub
# and the HCE counts point at a file of the user's: it stays as it was, and
# every output is a regular file of its own.
dir=$(setup links)
mkdir -p "$dir/out/stars" "$dir/out/dump"
echo "the user's file" > "$dir/out/victim"
ln -s ../victim "$dir/out/stars/hsa.stf.partial"
ln -s ../victim "$dir/out/dump/0.0.txt.partial"
ln -s victim "$dir/out/example.hub.partial"
ln -s victim "$dir/out/hce_counts.txt.partial"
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
# once it has the lock, so that the second surely meets it: its hits list
# is a pipe that gets the list only after the second has run. (Stopping it
# by a signal once the lock named it lost the race to a run that had
# already ended.)
# second_run_refused DIR COMMAND...: runs COMMAND in DIR while a serial run
# holds DIR's outputs.
second_run_refused() {
  local dir=$1
  shift
  mv "$dir/hits/hits.lst" "$WORK/held.lst"
  mkfifo "$dir/hits/hits.lst"
  (cd "$dir" && exec "$TRELVIK" config.ini >"$WORK/first.txt" 2>&1) &
  local first=$!
  local tries=0
  until [ "$(cat "$dir/out/dump/.lock" 2>/dev/null)" = "$first" ]; do
    [ "$tries" -lt 1000 ] || fail "the first run never took the lock"
    sleep 0.01
    tries=$((tries + 1))
  done
  local status=0
  # A second run not refused would wait on the pipe too.
  (cd "$dir" && timeout 60 "$@" config.ini >"$WORK/second.txt" 2>&1) || status=$?
  cat "$WORK/held.lst" > "$dir/hits/hits.lst"
  wait "$first" || fail "the first run failed: $(cat "$WORK/first.txt")"
  rm "$dir/hits/hits.lst"
  mv "$WORK/held.lst" "$dir/hits/hits.lst"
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
  for n in 2 3 4; do
    dir=$(setup "together-np$n")
    second_run_refused "$dir" "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI"
  done
fi

# results DIR: checksums of the outputs a run commits (dump, star files,
# hub, HCE counts), without the lock file.
results() { (cd "$1/out" && find dump stars example.hub hce_counts.txt -type f ! -name .lock | sort | xargs md5sum); }

# A rerun on changed hits that fails at any stage leaves the previous
# outputs byte for byte, and no partial file. Each case breaks one stage,
# runs, wants its code and mends the stage again.
# failing_reruns LABEL COMMAND...: the cases of $stages in $dir, against
# the checksums in $WORK/before.md5.
failing_reruns() {
  local label=$1 entry stage code break mend
  shift
  for entry in "${stages[@]}"; do
    IFS='|' read -r stage code break mend <<<"$entry"
    (cd "$dir" && eval "$break")
    (cd "$dir" && expect_status "$code" "$@" config.ini) || fail "${label}a rerun failing at the $stage stage"
    (cd "$dir" && eval "$mend")
    results "$dir" > "$WORK/after.md5"
    cmp -s "$WORK/before.md5" "$WORK/after.md5" || fail "${label}a rerun failing at the $stage stage changed the outputs"
    [ -z "$(find "$dir/out" -name '*.partial')" ] || fail "${label}partial files left by a rerun failing at the $stage stage"
  done
}
dir=$(setup reruns)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
results "$dir" > "$WORK/before.md5"
sed -i '3s/\t200\t/\t190\t/' "$dir/hits/hsa_mmu.hits"
cp "$dir/config.ini" "$WORK/config.ini"
cp "$dir/sequences/dre.fa" "$WORK/dre.fa"
cp "$dir/hits/hits.lst" "$WORK/hits.lst"
stages=(
  "sequences|4|: >sequences/dre.fa|cp '$WORK/dre.fa' sequences/dre.fa"
  "hits|3|echo hits/missing.hits >>hits/hits.lst|cp '$WORK/hits.lst' hits/hits.lst"
  "dump|8|mkdir out/dump/1.0.txt.partial|rmdir out/dump/1.0.txt.partial"
  "star|6|mkdir out/stars/mmu.stf.partial|rmdir out/stars/mmu.stf.partial"
  "hub|7|mkdir out/example.hub.partial|rmdir out/example.hub.partial"
  "HCE counts|9|mkdir out/hce_counts.txt.partial|rmdir out/hce_counts.txt.partial"
  "HCE write error|9|sed -i 's#^hcecount .*#hcecount = /dev/full#' config.ini|cp '$WORK/config.ini' config.ini"
)
failing_reruns "" "$TRELVIK"
expect_line "$WORK/console.txt" "Cannot write HCE counts to /dev/full: No space left on device"
[ -c /dev/full ] || fail "/dev/full is no longer a device"
# Mended, the rerun replaces every output together.
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
results "$dir" > "$WORK/after.md5"
cmp -s "$WORK/before.md5" "$WORK/after.md5" && fail "the changed hits changed no output"

# A run killed among the renames of its commit leaves a mix of old and new
# outputs and the journal of the renames; the next run on the same outputs
# finishes them first, whatever it does next (here only star and hub files
# from the dump), and every output is then the new one. Such a moment is
# made here by hand from the outputs of two complete runs.
old=$(setup half-old)
new=$(setup half-new)
sed -i '3s/\t200\t/\t190\t/' "$new/hits/hsa_mmu.hits"
(cd "$old" && expect_status 0 "$TRELVIK" config.ini)
(cd "$new" && expect_status 0 "$TRELVIK" config.ini)
journal="$old/out/dump/commit.txt"
echo "# trelvik commit: each line names a file whose partial file takes its name" > "$journal"
count=0
while read -r file; do
  cp "$new/out/$file" "$old/out/$file.partial"
  echo "$old/out/$file" >> "$journal"
  count=$((count + 1))
  # The first half took their names before the kill.
  [ $((count % 2)) -eq 1 ] && mv "$old/out/$file.partial" "$old/out/$file"
done < <(cd "$new/out" && find dump stars example.hub hce_counts.txt -type f ! -name .lock | sort)
results "$new" > "$WORK/new.md5"
(cd "$old" && expect_status 0 "$TRELVIK" -u 1 config.ini)
expect_text "$WORK/console.txt" "Finished the commit of an earlier run, stopped among its renames: $((count / 2)) files took their names (out/dump/commit.txt)"
[ -e "$journal" ] && fail "the journal outlived the commit it records"
results "$old" > "$WORK/rolled.md5"
cmp -s "$WORK/new.md5" "$WORK/rolled.md5" || fail "a half-done commit was not finished with the new outputs"
[ -z "$(find "$old/out" -name '*.partial')" ] || fail "partial files left after finishing a commit"

# The same in MPI runs of 2, 3 and 4 processes, whose dumps have as many
# sections: a rerun failing at a stage that a process other than 0 may meet
# leaves the outputs as they were, and a half-done commit of such a run is
# finished by the next one, itself an MPI run from the dump.
if have_mpi; then
  for n in 2 3 4; do
    run=("${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI")
    dir=$(setup "mpi-reruns-np$n")
    (cd "$dir" && expect_status 0 "${run[@]}" config.ini)
    results "$dir" > "$WORK/before.md5"
    sed -i '3s/\t200\t/\t190\t/' "$dir/hits/hsa_mmu.hits"
    cp "$dir/config.ini" "$WORK/config.ini"
    stages=(
      "hits|3|echo hits/missing.hits >>hits/hits.lst|sed -i '\$d' hits/hits.lst"
      "dump|8|mkdir out/dump/1.$((n - 1)).txt.partial|rmdir out/dump/1.$((n - 1)).txt.partial"
      "star|6|mkdir out/stars/dre.stf.partial|rmdir out/stars/dre.stf.partial"
      "hub|7|mkdir out/example.hub.partial|rmdir out/example.hub.partial"
      "HCE write error|9|sed -i 's#^hcecount .*#hcecount = /dev/full#' config.ini|cp '$WORK/config.ini' config.ini"
    )
    failing_reruns "np$n: " "${run[@]}"

    old=$(setup "mpi-half-old-np$n")
    new=$(setup "mpi-half-new-np$n")
    sed -i '3s/\t200\t/\t190\t/' "$new/hits/hsa_mmu.hits"
    (cd "$old" && expect_status 0 "${run[@]}" config.ini)
    (cd "$new" && expect_status 0 "${run[@]}" config.ini)
    journal="$old/out/dump/commit.txt"
    echo "# trelvik commit: each line names a file whose partial file takes its name" > "$journal"
    count=0
    while read -r file; do
      cp "$new/out/$file" "$old/out/$file.partial"
      echo "$old/out/$file" >> "$journal"
      count=$((count + 1))
      [ $((count % 3)) -eq 0 ] && mv "$old/out/$file.partial" "$old/out/$file"
    done < <(cd "$new/out" && find dump stars example.hub hce_counts.txt -type f ! -name .lock | sort)
    (cd "$old" && expect_status 0 "${run[@]}" -u "$n" config.ini)
    expect_text "$WORK/console.txt" "Finished the commit of an earlier run, stopped among its renames"
    results "$new" > "$WORK/new.md5"
    results "$old" > "$WORK/rolled.md5"
    cmp -s "$WORK/new.md5" "$WORK/rolled.md5" || fail "np$n: a half-done commit was not finished with the new outputs"
  done
fi

echo "run ownership: ok"
