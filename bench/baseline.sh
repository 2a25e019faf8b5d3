#!/usr/bin/env bash
# Builds trelvik (and trelvik-mpi where MPI is found) of an earlier commit
# once, into <build-dir>/baseline-<commit>/, and prints the folder that
# holds the programs. The commit defaults to the build the CPU targets are
# measured against.
#
#   bash bench/baseline.sh <build-dir> [commit]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: bash bench/baseline.sh <build-dir> [commit]}" && pwd)
commit=${2:-46dc4df}
dest=$build/baseline-$commit

if [ -x "$dest/build/trelvik" ]; then
  echo "$dest/build"
  exit 0
fi
if ! git -C "$root" rev-parse -q --verify "$commit^{commit}" > /dev/null; then
  echo "bench: commit $commit is not in this clone's history (a shallow clone?); 'git fetch --unshallow' brings it" >&2
  exit 1
fi
rm -rf "$dest"
mkdir -p "$dest/src"
git -C "$root" archive "$commit" | tar -x -C "$dest/src"
echo "Building trelvik of $commit into $dest ..." >&2
cmake -S "$dest/src" -B "$dest/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
targets=(trelvik)
help=$(cmake --build "$dest/build" --target help)
if [[ $help == *trelvik-mpi* ]]; then targets+=(trelvik-mpi); fi
cmake --build "$dest/build" -j"$(nproc)" --target "${targets[@]}" -- --no-print-directory > "$dest/build.log" 2>&1 ||
  { echo "bench: building $commit failed; see $dest/build.log" >&2; exit 1; }
echo "$dest/build"
