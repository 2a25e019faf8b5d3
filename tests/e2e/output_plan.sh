#!/usr/bin/env bash
# What a configuration names is checked before the first byte is written:
# outputs that are one file, an output where another needs a folder, an
# empty hub name and a file of the user's under an output's name are refused
# with exit 2 and one line, and the folder stays as it was. Two runs sharing
# any output are never both let in. A write that fails names the first file
# that failed and the system's reason, once.
source "$(dirname "$0")/lib.sh"

# listing DIR: every file and folder under DIR, hidden ones included, with
# the checksum of each file.
listing() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

# refused LABEL CODE MESSAGE EDIT [COMMAND...]: in a fresh copy of the
# example holding a notes file of the user's under three names, EDIT (run
# there) changes the configuration; the run must end with exit 2 and the
# one line MESSAGE, and leave the folder as it was.
refused() {
  local label=$1 message=$2 edit=$3
  shift 3
  local dir="$WORK/refused.$RANDOM$RANDOM"
  example_copy "$dir"
  for name in mmu hsa_star.bin notes; do echo "the user's $name" > "$dir/$name"; done
  (cd "$dir" && eval "$edit")
  listing "$dir" > "$WORK/before.txt"
  (cd "$dir" && expect_status 2 "$@" config.ini) || fail "$label"
  expect_line "$WORK/console.txt" "$message"
  [ "$(grep -c 'this run wrote nothing' "$WORK/console.txt")" -eq 1 ] || fail "$label: the refusal not said once"
  listing "$dir" > "$WORK/after.txt"
  diff "$WORK/before.txt" "$WORK/after.txt" >&2 || fail "$label: the refused run changed the folder"
}

cases=(
  "no star or hub name|No hub file named in config.ini: hubname is empty, and this run writes the hub; this run wrote nothing.|sed -i '/^hubname/d; /^starname/d' config.ini"
  "the user's notes under the empty star template|File mmu is not an output of an earlier run (starname names it for species mmu in config.ini); this run wrote nothing.|sed -i 's#^starname .*#starname =#' config.ini"
  "a star template ending the user's file name|File hsa_star.bin is not an output of an earlier run (starname names it for species hsa in config.ini); this run wrote nothing.|sed -i 's#^starname .*#starname = _star.bin#' config.ini"
  "the hub on the user's file|File notes is not an output of an earlier run (hubname names it in config.ini); this run wrote nothing.|sed -i 's#^hubname .*#hubname = notes#' config.ini"
  "hub and HCE counts one file|Outputs clash in config.ini: hubname and hcecount both name out/hce_counts.txt; this run wrote nothing.|sed -i 's#^hubname .*#hubname = out/hce_counts.txt#' config.ini"
  "one file spelled otherwise|Outputs clash in config.ini: hubname names out/example.hub and hcecount names ./out//example.hub, one file; this run wrote nothing.|sed -i 's#^hcecount .*#hcecount = ./out//example.hub#' config.ini"
  "one file through a linked folder|Outputs clash in config.ini: hubname names out/example.hub and hcecount names linked/example.hub, one file; this run wrote nothing.|ln -s out linked && sed -i 's#^hcecount .*#hcecount = linked/example.hub#' config.ini"
  "the hub named like a dump file|Outputs clash in config.ini: dump and hubname both name out/dump/species.txt; this run wrote nothing.|sed -i 's#^hubname .*#hubname = out/dump/species.txt#' config.ini"
  "the hub named like a star file|Outputs clash in config.ini: starname (for species hsa) and hubname both name out/stars/hsa.stf; this run wrote nothing.|sed -i 's#^hubname .*#hubname = out/stars/hsa.stf#' config.ini"
  "the hub on the dump's lock|Outputs clash in config.ini: hubname and dump (as its lock) both name out/dump/.lock; this run wrote nothing.|sed -i 's#^hubname .*#hubname = out/dump/.lock#' config.ini"
  "the HCE counts on the commit journal|Outputs clash in config.ini: dump (as its commit journal) and hcecount both name out/dump/commit.txt; this run wrote nothing.|sed -i 's#^hcecount .*#hcecount = out/dump/commit.txt#' config.ini"
  "the hub where the dump needs a folder|Outputs clash in config.ini: hubname names out/dump, where dump needs a folder for out/dump/species.txt; this run wrote nothing.|sed -i 's#^hubname .*#hubname = out/dump#' config.ini"
  "paths with a blank, cut there|Outputs clash in config.ini: hubname and hcecount both name out; this run wrote nothing.|sed -i 's#out/#out dir/#g' config.ini"
  "the hub named as a folder|Output named as a folder in config.ini: hubname names out/, not a file; this run wrote nothing.|sed -i 's#^hubname .*#hubname = out/#' config.ini"
  "log and error log one file|Outputs clash in config.ini: logname and errname both name out/trvk_log.txt; this run wrote nothing.|sed -i 's#^errname .*#errname = out/trvk_log\nerrext = .txt#' config.ini"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r label message edit <<<"$entry"
  refused "$label" "$message" "$edit" "$TRELVIK"
done
if have_mpi; then
  # The split logs of two processes and the dump sections they write.
  refused "np2: hub and HCE counts one file" \
    "Outputs clash in config.ini: hubname and hcecount both name out/hce_counts.txt; this run wrote nothing." \
    "sed -i 's#^hubname .*#hubname = out/hce_counts.txt#' config.ini" "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI"
  refused "np2: the hub on a dump file of the second section" \
    "Outputs clash in config.ini: dump and hubname both name out/dump/2.1.txt; this run wrote nothing." \
    "sed -i 's#^hubname .*#hubname = out/dump/2.1.txt#' config.ini" "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI"
  refused "np2: the user's notes under the second process's log" \
    "File out/trvk_log1.txt is not an output of an earlier run (logname names it in config.ini); this run wrote nothing." \
    "mkdir -p out && cp notes out/trvk_log1.txt" "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI"
fi

# The empty star template stays legal: the star files take the organism IDs
# as names in the working folder, and a rerun replaces them as its own.
dir="$WORK/bare-ids"
example_copy "$dir"
sed -i 's#^starname .*#starname =#' "$dir/config.ini"
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
reference="$WORK/reference"
example_copy "$reference"
(cd "$reference" && expect_status 0 "$TRELVIK" config.ini)
for id in hsa mmu dre; do
  cmp -s "$dir/$id" "$reference/out/stars/$id.stf" || fail "the star file $id differs from a named one"
done

# A journal whose files have all taken their names is removed without a word.
echo "# trelvik commit: each line names a file whose partial file takes its name" > "$reference/out/dump/commit.txt"
echo "$reference/out/example.hub" >> "$reference/out/dump/commit.txt"
(cd "$reference" && expect_status 0 "$TRELVIK" -u 1 config.ini)
grep -q 'Finished the commit' "$WORK/console.txt" && fail "a journal of named files was reported"
[ -e "$reference/out/dump/commit.txt" ] && fail "a journal of named files stayed"

# Two configurations with their own dumps, star files, counts and logs but
# one hub, released together: exactly one runs, the other is refused at
# once (13) and writes nothing, and the hub is the winner's. The runs read
# their hits lists from pipes that get their lists only once one of them
# has ended, so that neither can finish before the other has tried.
dir="$WORK/shared-hub"
example_copy "$dir"
cp -r "$dir/hits" "$dir/hits_b"
sed -i '3s/\t200\t/\t190\t/' "$dir/hits_b/hsa_mmu.hits"
sed -i 's#^hits/#hits_b/#' "$dir/hits_b/hits.lst"
for run in a b; do
  sed -e "s#^logname .*#logname = out/log_$run#; s#^errname .*#errname = out/err_$run#" \
      -e "s#^starname .*#starname = out/stars_$run/*.stf#; s#^dump .*#dump = out/dump_$run/#" \
      -e "s#^hcecount .*#hcecount = out/hce_$run.txt#; s#^hits .*#hits = pipe_$run.lst#" "$dir/config.ini" > "$dir/$run.ini"
done
cp "$dir/hits/hits.lst" "$WORK/list_a"
cp "$dir/hits_b/hits.lst" "$WORK/list_b"
for run in a b; do
  cp "$WORK/list_$run" "$dir/pipe_$run.lst"
  (cd "$dir" && expect_status 0 "$TRELVIK" "$run.ini")
  cp "$dir/out/example.hub" "$WORK/hub_$run"
  rm "$dir/pipe_$run.lst"
done
cmp -s "$WORK/hub_a" "$WORK/hub_b" && fail "the two configurations give one hub"
mkfifo "$dir/pipe_a.lst" "$dir/pipe_b.lst"
rounds=${SHARED_HUB_ROUNDS:-5}
for ((round = 0; round < rounds; ++round)); do
  for run in a b; do
    (cd "$dir/out" && find "dump_$run" "stars_$run" "hce_$run.txt" "log_$run.txt" -type f | sort | xargs md5sum) > "$WORK/$run.md5"
  done
  (cd "$dir" && exec "$TRELVIK" a.ini >"$WORK/a.txt" 2>&1) &
  pid_a=$!
  (cd "$dir" && exec "$TRELVIK" b.ini >"$WORK/b.txt" 2>&1) &
  pid_b=$!
  tries=0
  while kill -0 "$pid_a" 2>/dev/null && kill -0 "$pid_b" 2>/dev/null; do
    [ "$tries" -lt 2000 ] || { kill "$pid_a" "$pid_b"; fail "round $round: both runs let in"; }
    sleep 0.01
    tries=$((tries + 1))
  done
  if kill -0 "$pid_a" 2>/dev/null; then winner=a loser=b; else winner=b loser=a; fi
  pid_winner=$pid_a pid_loser=$pid_b
  [ "$winner" = b ] && pid_winner=$pid_b pid_loser=$pid_a
  status=0
  wait "$pid_loser" || status=$?
  [ "$status" -eq 13 ] || { cat "$WORK/$loser.txt" >&2; fail "round $round: the refused run ended with $status"; }
  expect_text "$WORK/$loser.txt" "Outputs in use by another run: process $pid_winner holds the lock "
  expect_text "$WORK/$loser.txt" " of out/example.hub; this run wrote nothing."
  timeout 60 sh -c 'cat "$1" > "$2"' sh "$WORK/list_$winner" "$dir/pipe_$winner.lst" ||
    fail "round $round: the run let in never read its hits list"
  wait "$pid_winner" || fail "round $round: the run let in failed: $(cat "$WORK/$winner.txt")"
  cmp -s "$dir/out/example.hub" "$WORK/hub_$winner" || fail "round $round: the hub is not the winner's"
  (cd "$dir/out" && find "dump_$loser" "stars_$loser" "hce_$loser.txt" "log_$loser.txt" -type f | sort | xargs md5sum) |
    cmp -s - "$WORK/$loser.md5" || fail "round $round: the refused run changed its outputs or its log"
done

# A disk that fills: the first file that failed is named with the system's
# reason, once. A file size limit stands in for the full disk (SIGXFSZ
# ignored, a write past it fails with EFBIG).
dir="$WORK/full"
example_copy "$dir"
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
listing "$dir/out" | grep -v 'trvk_' > "$WORK/before.txt"
# The node files of the first and the third species pass 8 KiB.
(cd "$dir" && trap '' XFSZ && ulimit -f 8 && expect_status 8 "$TRELVIK" config.ini)
log="$dir/out/trvk_log.txt"
expect_line "$log" "Cannot dump to out/dump/0.0.txt: File too large"
[ "$(grep -c 'Cannot dump to' "$log")" -eq 1 ] || fail "the dump failure was not told once"
[ "$(grep -c 'Cannot dump to' "$WORK/console.txt")" -eq 1 ] || fail "the console repeats the dump failure not once"
# The first star file passes 4 KiB, the others do not.
(cd "$dir" && trap '' XFSZ && ulimit -f 4 && expect_status 6 "$TRELVIK" -u 1 config.ini)
expect_line "$log" "hsa : Can't create star file out/stars/hsa.stf: File too large"
expect_line "$WORK/console.txt" "hsa : Can't create star file out/stars/hsa.stf: File too large"
listing "$dir/out" | grep -v 'trvk_' > "$WORK/after.txt"
diff "$WORK/before.txt" "$WORK/after.txt" >&2 || fail "failed writes changed the outputs"

echo "output plan: ok"
