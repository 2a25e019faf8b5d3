#!/bin/bash
# A queue message of a wrong size must end the whole group with exit code 10
# and name its integer count, whether it arrives at the exchange or while
# queueing sends records.
# Usage: expect_invalid_queue.sh <mpi test binary> <count> exchange|queueing
out=$(mpirun --allow-run-as-root --oversubscribe -np 2 "$1" invalid-queue "$2" "$3" 2>&1)
rc=$?
echo "$out"
if [ "$rc" -ne 10 ]; then
  echo "expected exit code 10, got $rc"
  exit 1
fi
grep -q "^Invalid queue of $2 elements received$" <<<"$out" || { echo "message missing"; exit 1; }
