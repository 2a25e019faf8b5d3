#!/bin/bash
# A queue message of a wrong size must end the whole group with exit code 10
# and name its integer count, whether it arrives at the exchange or while
# queueing sends records.
# Usage: expect_invalid_queue.sh <mpi test binary> <count> exchange|queueing
run() {
  out=$(timeout 60 mpirun --allow-run-as-root --oversubscribe -np 2 "$1" invalid-queue "$2" "$3" 2>&1)
  rc=$?
}
run "$@"
# Open MPI's launcher itself now and then crashes or hangs while it tears
# down an aborted group on a loaded machine (in its PMIx server, after the
# program ended as it should: its last line is out); only then is the run
# repeated, once.
if [ "$rc" -ne 10 ] && grep -q "^Invalid queue of $2 elements received$" <<<"$out" &&
  grep -q "^Abnormal completion: 10$" <<<"$out"; then
  echo "$out"
  echo "the launcher ended with $rc in its own teardown; running again"
  run "$@"
fi
echo "$out"
if [ "$rc" -ne 10 ]; then
  echo "expected exit code 10, got $rc"
  exit 1
fi
grep -q "^Invalid queue of $2 elements received$" <<<"$out" || { echo "message missing"; exit 1; }
