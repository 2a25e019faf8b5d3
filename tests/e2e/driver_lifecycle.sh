#!/usr/bin/env bash
# The run driver and process lifecycle: usage, exit codes, banner, logs, and
# the same run under mpirun with one and two processes.
source "$(dirname "$0")/lib.sh"

# The usage screen and the abnormal end reach the console, exit code 1.
expect_status 1 "$TRELVIK" -l 40 --help
expect_line "$WORK/console.txt" "Trelvik v.2.16 usage: [options] [config_file]"
expect_line "$WORK/console.txt" "-l (--length) min length of hit [40]"
expect_line "$WORK/console.txt" "Abnormal completion: 1"
grep -qF -- "-n (--nompi)" "$WORK/console.txt" && fail "the serial usage screen shows -n"

# A configuration file that cannot be opened: exit code 2.
expect_status 2 "$TRELVIK" -c "$WORK/missing.ini"
expect_line "$WORK/console.txt" "Cannot open configuration file $WORK/missing.ini"

# A build without a dump directory stops before any work: exit code 19.
dir=$(fresh_copy tiny)
sed -i '/^dump/d' "$dir/config.ini"
(cd "$dir" && expect_status 19 "$TRELVIK" config.ini)
expect_line "$dir/trvk_log.txt" "Dump directory is required."
[ -e "$dir/out" ] && fail "a refused run wrote outputs"

# A statonly run: banner and species listing in the log, exit 0.
dir=$(fresh_copy tiny)
(cd "$dir" && expect_status 0 "$TRELVIK" --statonly config.ini)
log="$dir/trvk_log.txt"
expect_line "$log" "Trelvik v.2.16 run: --statonly config.ini"
expect_line "$log" "A total of 2 organism IDs read:"
expect_line "$log" "   1 one"
expect_line "$log" "   7 second_species"
expect_text "$log" " m: Finished OK."
expect_line "$dir/trvk_err.log" "A total of 2 organism IDs read."
grep -qF "Completed OK" "$log" "$WORK/console.txt" && fail "a statonly run printed Completed OK"
strip_minutes "$log" > "$WORK/serial.txt"

# Log files that cannot be opened leave the output on the console; a counts
# file that cannot be opened ends the run (code 9) before the hits are read.
# A file stands where their folders would be made.
dir=$(fresh_copy tiny)
touch "$dir/blocker"
printf '[trelvik]\nhcecount = blocker/hce.txt\n' >> "$dir/config.ini"
(cd "$dir" && expect_status 9 "$TRELVIK" --statonly -o "blocker/log#.txt" config.ini)
expect_text "$WORK/console.txt" "A total of 2 organism IDs read:"
expect_line "$WORK/console.txt" "Cannot open log file blocker/log.txt; output stays on the console."
expect_line "$WORK/console.txt" "Cannot write HCE counts to blocker/hce.txt: Not a directory"

# Debug probes and HCE counts: the trace holds "read", "out_" and "in_" lines
# near the probes; a statonly run writes block 1 of the counts only.
dir=$(fresh_copy tiny)
printf '[trelvik]\ndebug = "0 1 300 0 1 150"\nhcecount = out/hce.txt\n' >> "$dir/config.ini"
(cd "$dir" && mkdir -p out && expect_status 0 "$TRELVIK" config.ini)
trace="$dir/out/dump/debug.txt"
[ "$(grep -c $'^read\t' "$trace")" -eq 2 ] || fail "expected two read lines in $trace"
expect_line "$trace" $'read\t0\t1\t301\t100\t1\t0\t501\t100'
grep -q $'^out_0\t0\t1\t149\t' "$trace" || fail "no out_ line in $trace"
grep -q $'^in_0\t0\t1\t149\t' "$trace" || fail "no in_ line in $trace"
[ "$(grep -c TOTAL "$dir/out/hce.txt")" -eq 2 ] || fail "the counts file lacks a block"
expect_line "$dir/out/hce.txt" $'1\tOrganism_one\t0\t2'
(cd "$dir" && expect_status 0 "$TRELVIK" --statonly config.ini)
[ "$(grep -c TOTAL "$dir/out/hce.txt")" -eq 1 ] || fail "a statonly run wrote more than block 1"

# The folders of the logs and of the counts are made when missing, as those
# of the dump and the star files are.
dir=$(fresh_copy tiny)
printf '[trelvik]\nlogname = logs/out/run\nerrname = logs/err/run\nhcecount = res/counts/hce.txt\n' >> "$dir/config.ini"
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
expect_line "$dir/logs/out/run.txt" "A total of 2 organism IDs read:"
expect_line "$dir/logs/err/run.log" "A total of 2 organism IDs read."
[ "$(grep -c TOTAL "$dir/res/counts/hce.txt")" -eq 2 ] || fail "the counts file in a new folder lacks a block"
expect_line "$dir/res/counts/hce.txt" $'1\tOrganism_one\t0\t2'
expect_text "$WORK/console.txt" "Completed OK"
cp "$dir/res/counts/hce.txt" "$WORK/hce-serial.txt"

# A failed run repeats on the console the message that ended it and names
# the log that holds the rest.
dir=$(fresh_copy tiny)
sed -i 's/\tone\.fa$/\tmissing.fa/' "$dir/config.ini"
(cd "$dir" && expect_status 4 "$TRELVIK" config.ini)
expect_line "$WORK/console.txt" "Cannot open seq/missing.fa"
expect_line "$WORK/console.txt" "(more in the log file trvk_log.txt)"
expect_line "$WORK/console.txt" "Abnormal completion: 4"
dir=$(fresh_copy tiny)
(cd "$dir" && expect_status 3 "$TRELVIK" --hits=missing.lst config.ini)
expect_line "$WORK/console.txt" "Cannot open missing.lst"
expect_line "$WORK/console.txt" "Abnormal completion: 3"

# An absolute configuration path is the configuration file; --version.
dir=$(fresh_copy tiny)
(cd "$dir" && expect_status 0 "$TRELVIK" "$dir/config.ini")
expect_line "$dir/trvk_log.txt" "Trelvik v.2.16 run: $dir/config.ini"
expect_text "$WORK/console.txt" "Completed OK"
expect_status 0 "$TRELVIK" --version
expect_line "$WORK/console.txt" "Trelvik v.2.16"

if have_mpi; then
  # Two processes: split log names, the run suffix, a Local and a Global line.
  dir=$(fresh_copy tiny)
  (cd "$dir" && expect_status 0 "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" --statonly config.ini)
  expect_line "$dir/trvk_log0.txt" "Trelvik v.2.16 run*2: --statonly config.ini"
  expect_text "$dir/trvk_log1.txt" " m: Local read: files=1"
  [ -e "$dir/trvk_log.txt" ] && fail "a two-process run wrote an unnumbered log"
  # A hit spanning toplevels of two processes is used by both, so only the
  # hits-used figure may differ from the serial run's.
  grep " m: Global read" "$dir/trvk_log0.txt" | sed -E 's/^[0-9]+//; s/ hits=[0-9]+/ hits=/' > "$WORK/global2.txt"
  grep " m: Global read" "$WORK/serial.txt" | sed -E 's/ hits=[0-9]+/ hits=/' > "$WORK/global1.txt"
  cmp -s "$WORK/global1.txt" "$WORK/global2.txt" || fail "Global read lines differ between 1 and 2 processes"

  # Both processes make the shared folder of their logs at once; process 0
  # alone writes the counts, the same as a serial run's.
  dir=$(fresh_copy tiny)
  printf '[trelvik]\nlogname = logs/all/run\nerrname = logs/all/err\nhcecount = res/counts/hce.txt\n' >> "$dir/config.ini"
  (cd "$dir" && expect_status 0 "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" config.ini)
  expect_line "$dir/logs/all/run0.txt" "Trelvik v.2.16 run*2: config.ini"
  expect_text "$dir/logs/all/run1.txt" " m: Local read: files=1"
  expect_line "$dir/logs/all/err0.log" "A total of 2 organism IDs read."
  [ -e "$dir/logs/all/err1.log" ] || fail "the second process wrote no error log"
  cmp -s "$WORK/hce-serial.txt" "$dir/res/counts/hce.txt" || fail "the counts of two processes differ from the serial run's"

  # One process under the launcher falls back to a run without MPI.
  dir=$(fresh_copy tiny)
  (cd "$dir" && expect_status 0 "${MPIRUN[@]}" -np 1 "$TRELVIK_MPI" --statonly config.ini)
  expect_line "$dir/trvk_log.txt" "Trelvik v.2.16 run: --statonly config.ini"
  expect_text "$dir/trvk_log.txt" " m: Global read: files=1"

  # An MPI run needs a dump directory even for statistics: exit code 19 on every process.
  dir=$(fresh_copy tiny)
  sed -i '/^dump/d' "$dir/config.ini"
  (cd "$dir" && expect_status 19 "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" --statonly config.ini)

  # The MPI program's usage screen names MPI and the -n option.
  expect_status 1 "$TRELVIK_MPI" "-?"
  expect_line "$WORK/console.txt" "Trelvik v.2.16 (MPI) usage: [options] [config_file]"
  expect_line "$WORK/console.txt" "-n (--nompi) prevent from using MPI"
fi
echo "driver_lifecycle: all checks passed"
