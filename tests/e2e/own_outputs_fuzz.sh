#!/usr/bin/env bash
# A bounded run of scripts/own_outputs_fuzz.py: random hits on small
# species, runs that end "Completed OK" read whole by trelvik -u and every
# trelvik-view command. Fixed seed, so a failure repeats.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
build=$(dirname "$TRELVIK_VIEW")
python3 "$TRELVIK_ROOT/scripts/own_outputs_fuzz.py" "$build" 60 31 "$WORK/cases" >"$WORK/fuzz.txt" 2>&1 ||
  { cat "$WORK/fuzz.txt" >&2; fail "a run's own readers refused what it wrote"; }
