#!/usr/bin/env bash
# Every failure an MPI run can reach ends the group with its exit code and
# never hangs or takes the launcher down, under 2, 3 and 4 processes. Each
# run has a time bound; MPI_FAILURE_ROUNDS (default 1) repeats the whole set,
# so that a loop of hundreds of runs looks for rare hangs:
#   MPI_FAILURE_ROUNDS=20 TRELVIK=... TRELVIK_MPI=... TRELVIK_ROOT=... bash tests/e2e/mpi_failures.sh
source "$(dirname "$0")/lib.sh"
have_mpi || { echo "mpi failures: no MPI program, skipped"; exit 0; }

rounds=${MPI_FAILURE_ROUNDS:-1}
bound=${MPI_FAILURE_SECONDS:-60}

# prepare CASE DIR: the bundled example in DIR, damaged the way CASE says;
# prints the exit code the run must end with.
prepare() {
  local dir=$2
  rm -rf "$dir"
  example_copy "$dir"
  case $1 in
    sequences) rm "$dir/sequences/mmu.gb"; echo 4 ;;
    hits) rm "$dir/hits/hsa_dre.hits"; echo 3 ;;
    nodump) sed -i '/^dump/d' "$dir/config.ini"; echo 19 ;;
    trace) printf '[trelvik]\ndebug = "0 0 100"\n' >> "$dir/config.ini"; mkdir -p "$dir/out/dump/debug0.txt"; echo 5 ;;
    dump) mkdir -p "$dir/out/dump/0.0.txt.partial" "$dir/out/dump/2.1.txt.partial"; echo 8 ;;
    # The star files of every species fail: their folder is a plain file.
    stars) sed -i 's|^starname .*|starname = out/blocked/*.stf|' "$dir/config.ini"; touch "$dir/out/blocked"; echo 6 ;;
    hub) mkdir -p "$dir/out/example.hub"; echo 7 ;;
    species) (cd "$dir" && "$TRELVIK" config.ini >/dev/null 2>&1)
             sed -i 's/^2\tmmu\t/2\tmmx\t/' "$dir/config.ini"; echo 20 ;;
    rebuild) (cd "$dir" && "$TRELVIK" config.ini >/dev/null 2>&1)
             sed -i '4s/^1\t1\t/1\tx\t/' "$dir/out/dump/1.0.txt"; echo 21 ;;
  esac
}

# The options a case runs with: a dump made by the serial program has one section.
options() { case $1 in species|rebuild) echo "-u 1" ;; *) echo "" ;; esac; }

runs=0
for ((round = 0; round < rounds; ++round)); do
  for processes in 2 3 4; do
    for case in sequences hits nodump trace dump stars hub species rebuild; do
      dir="$WORK/$case-$processes"
      want=$(prepare "$case" "$dir")
      got=0
      # shellcheck disable=SC2046
      (cd "$dir" && timeout -k 5 "$bound" "${MPIRUN[@]}" -np "$processes" "$TRELVIK_MPI" $(options "$case") config.ini \
        >"$WORK/console.txt" 2>&1) || got=$?
      if [ "$got" -ne "$want" ]; then
        cat "$WORK/console.txt" >&2
        [ "$got" -eq 124 ] && fail "$case with $processes processes hung (no end within $bound s)"
        fail "$case with $processes processes ended with $got, wanted $want"
      fi
      grep -q "Abnormal completion: $want" "$WORK/console.txt" || fail "$case: no abnormal completion line"
      grep -qi "segmentation\|core dumped" "$WORK/console.txt" && fail "$case: the launcher crashed"
      [ -n "$(find "$dir/out" -name '*.partial' -type f)" ] && fail "$case: partial files left behind"
      runs=$((runs + 1))
    done
  done
done
echo "mpi failures: $runs runs, each ended with its code"
