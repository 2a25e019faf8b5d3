#!/usr/bin/env bash
# SIGTERM or SIGINT at any moment of a rerun: the run names its stage, ends
# with the signal's status and leaves no partial file, and every output under
# its final name is the one a complete run writes. INTERRUPT_MOMENTS (default
# 20) runs are killed at moments spread over a whole run; INTERRUPT_DATA names
# another folder (with config.ini) to run on, such as a generated set.
source "$(dirname "$0")/lib.sh"

moments=${INTERRUPT_MOMENTS:-20}
dir="$WORK/run"
if [ -n "${INTERRUPT_DATA:-}" ]; then
  cp -r "$INTERRUPT_DATA/." "$dir/"
else
  example_copy "$dir"
fi
mkdir -p "$dir/out"

outputs() { (cd "$dir/out" && find . -type f ! -name 'trvk_*' ! -name 'hce_*' | sort | xargs md5sum); }

start=$(date +%s%N)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
length=$(( ($(date +%s%N) - start) / 1000 ))  # microseconds
outputs > "$WORK/complete.md5"

interrupted=0
for ((i = 0; i < moments; ++i)); do
  signal=TERM
  [ $((i % 2)) -eq 1 ] && signal=INT
  delay=$(awk -v l="$length" -v i="$i" -v n="$moments" 'BEGIN { printf "%.6f", l * i / n / 1e6 }')
  rm -f "$dir/out/trvk_log.txt"
  (cd "$dir" && exec "$TRELVIK" config.ini >"$WORK/console.txt" 2>&1) &
  pid=$!
  # Counted from the moment the run opens its log: before, a loaded machine
  # may not even have started the program.
  tries=0
  while [ ! -e "$dir/out/trvk_log.txt" ] && [ "$tries" -lt 500 ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
  sleep "$delay"
  kill -s "$signal" "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  case $status in
    0) ;;
    130 | 143)
      interrupted=$((interrupted + 1))
      grep -qE "^(Interrupted \(SIGINT\)|Terminated \(SIGTERM\)) while: " "$WORK/console.txt" ||
        { cat "$WORK/console.txt" >&2; fail "an interrupted run did not name its stage"; } ;;
    *) cat "$WORK/console.txt" >&2; fail "a run killed after ${delay}s ended with $status" ;;
  esac
  [ -n "$(find "$dir/out" -name '*.partial')" ] && fail "partial files left after ${delay}s"
  outputs > "$WORK/now.md5"
  cmp -s "$WORK/complete.md5" "$WORK/now.md5" || fail "outputs after a kill at ${delay}s differ from a complete run's"
done
echo "interrupts: $moments runs, $interrupted interrupted, outputs always complete"
