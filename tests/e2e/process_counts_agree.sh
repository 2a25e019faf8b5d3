#!/usr/bin/env bash
# The same input built serially and by 1 to 4 MPI processes (and with tiny
# exchange portions) gives the same measurements, dump content, star files and
# hub file; a dump written by N processes read back with -u N gives the same
# outputs without reading any sequence or hit. A generated hits file of
# several reading blocks, parsed by several threads or processes, gives the
# same files and hit counts as one thread. Three processes talking over TCP
# alone give the serial outputs too.
source "$(dirname "$0")/lib.sh"


# run NAME COMMAND...: runs the example in a fresh folder $WORK/NAME. A hit
# spanning toplevels of two processes is used by both, so the hits-used figure
# of the read line is left out of the comparison.
run() {
  local name=$1
  shift
  local dir="$WORK/$name"
  example_copy "$dir"
  measure "$dir" "$@"
}

measure() {
  local dir=$1
  shift
  (cd "$dir" && expect_status 0 "$@" config.ini)
  expect_line "$WORK/console.txt" "Completed OK: time = 0 m."
  local log="$dir/out/trvk_log.txt"
  [ -e "$log" ] || log="$dir/out/trvk_log0.txt"
  grep -E '^(Graph totals|Sequences:|[A-Za-z0-9_]+: nodes=)|Global read' "$log" \
    | sed -E 's/^[0-9]+ m:/ m:/; s/ hits=[0-9]+/ hits=/' > "$dir/measured.txt"
  python3 "$TRELVIK_ROOT/tests/e2e/canonical_outputs.py" "$dir/out" > "$dir/outputs.txt"
}

same() {
  cmp -s "$WORK/$1/$3" "$WORK/$2/$3" || { diff "$WORK/$1/$3" "$WORK/$2/$3" | head -20 >&2; fail "$3 differs between $1 and $2"; }
}

run serial "$TRELVIK"
[ "$(grep -c '^Graph totals' "$WORK/serial/measured.txt")" -eq 4 ] || fail "expected four measurements"

# Rerun from the dump alone: same star and hub files.
cp -r "$WORK/serial/out" "$WORK/serial-built"
(cd "$WORK/serial" && expect_status 0 "$TRELVIK" -u 1 config.ini)
python3 "$TRELVIK_ROOT/tests/e2e/canonical_outputs.py" "$WORK/serial/out" > "$WORK/serial/reread.txt"
cmp -s "$WORK/serial/outputs.txt" "$WORK/serial/reread.txt" || fail "outputs from the dump differ from the build's"
cmp -s "$WORK/serial/out/example.hub" "$WORK/serial-built/example.hub" || fail "hub file differs after -u 1"

if have_mpi; then
  run np1 "${MPIRUN[@]}" -np 1 "$TRELVIK_MPI"
  same serial np1 measured.txt
  same serial np1 outputs.txt
  for n in 2 3 4; do
    run "np$n" "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI"
    same serial "np$n" measured.txt
    same serial "np$n" outputs.txt
    # The dump of N sections read back by N processes and by one process.
    (cd "$WORK/np$n" && expect_status 0 "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI" -u "$n" config.ini)
    python3 "$TRELVIK_ROOT/tests/e2e/canonical_outputs.py" "$WORK/np$n/out" > "$WORK/np$n/reread.txt"
    cmp -s "$WORK/np$n/outputs.txt" "$WORK/np$n/reread.txt" || fail "outputs from the dump of $n sections differ"
    (cd "$WORK/np$n" && expect_status 0 "$TRELVIK" -u "$n" config.ini)
    python3 "$TRELVIK_ROOT/tests/e2e/canonical_outputs.py" "$WORK/np$n/out" > "$WORK/np$n/reread1.txt"
    cmp -s "$WORK/np$n/outputs.txt" "$WORK/np$n/reread1.txt" || fail "serial read of the $n-section dump differs"
  done
  # Processes on different machines talk over TCP, not shared memory: ob1
  # with the TCP transport alone (on the loopback, which every host has),
  # and portions of two records, so that many messages cross it.
  run tcp3 "${MPIRUN[@]}" --mca pml ob1 --mca btl self,tcp --mca btl_tcp_if_include lo -np 3 "$TRELVIK_MPI" -p 2
  same serial tcp3 measured.txt
  same serial tcp3 outputs.txt
  # Portions of one and two records force many messages and broadcasts.
  run p1np2 "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" -p 1
  same serial p1np2 outputs.txt
  run p2np3 "${MPIRUN[@]}" -np 3 "$TRELVIK_MPI" -p 2
  same serial p2np3 outputs.txt
  same serial p2np3 measured.txt
fi
# Blocks: 300,000 lines are three reading blocks.
python3 "$TRELVIK_ROOT/tests/e2e/make_hits_set.py" "$WORK/set" 300000
blocks() {
  local name=$1
  shift
  cp -r "$WORK/set" "$WORK/$name"
  measure "$WORK/$name" "$@"
  (cd "$WORK/$name/out" && find . -type f ! -name 'trvk_log*' | sort | xargs md5sum) > "$WORK/$name/files.txt"
}
blocks t1 "$TRELVIK" -t 1
for t in 2 3 6; do
  blocks "t$t" "$TRELVIK" -t "$t"
  same t1 "t$t" files.txt
  same t1 "t$t" measured.txt
done
if have_mpi; then
  for n in 2 3 4; do
    blocks "bnp$n" "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI"
    same t1 "bnp$n" outputs.txt
    same t1 "bnp$n" measured.txt
    cmp -s "$WORK/t1/out/hce_counts.txt" "$WORK/bnp$n/out/hce_counts.txt" || fail "hit counts of $n processes differ"
  done
  blocks bnp2t2 "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" -t 2
  same t1 bnp2t2 outputs.txt
fi
echo "process_counts_agree: all checks passed"
