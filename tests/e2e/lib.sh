# Shared helpers of the end-to-end scripts (sourced, not run).
set -euo pipefail

: "${TRELVIK:?path of the serial program}"
: "${TRELVIK_ROOT:?project root}"
FIXTURES="$TRELVIK_ROOT/tests/e2e/fixtures"
export OMPI_MCA_rmaps_base_oversubscribe=1
MPIRUN=(mpirun --allow-run-as-root --oversubscribe)

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_status CODE COMMAND...: runs the command, checks its exit status.
expect_status() {
  local want=$1
  shift
  local got=0
  "$@" >"$WORK/console.txt" 2>&1 || got=$?
  [ "$got" -eq "$want" ] || { cat "$WORK/console.txt" >&2; fail "exit status $got, wanted $want: $*"; }
}

# expect_line FILE TEXT: FILE holds TEXT as a whole line.
expect_line() {
  grep -qxF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "no line '$2' in $1"; }
}

# expect_text FILE TEXT: FILE holds TEXT somewhere.
expect_text() {
  grep -qF -- "$2" "$1" || { echo "--- $1:" >&2; cat "$1" >&2; fail "no text '$2' in $1"; }
}

# fresh_copy NAME: copies fixture NAME into a new folder under $WORK and prints its path.
fresh_copy() {
  local dest="$WORK/$1.$RANDOM$RANDOM"
  mkdir -p "$dest"
  cp -r "$FIXTURES/$1/." "$dest/"
  echo "$dest"
}

# example_copy DIR: the bundled example (configuration, sequences and hits)
# in DIR, with an empty out/ beside them.
example_copy() {
  mkdir -p "$1/out"
  cp -r "$TRELVIK_ROOT/examples/config.ini" "$TRELVIK_ROOT/examples/sequences" "$TRELVIK_ROOT/examples/hits" "$1/"
}

# genomes_copy NAME: the bundled genomes and their configuration in a fresh
# folder $WORK/NAME, whose path it prints.
genomes_copy() {
  mkdir -p "$WORK/$1"
  cp "$TRELVIK_ROOT/examples/genomes/config.ini" "$TRELVIK_ROOT/examples/genomes"/*.fa.gz "$WORK/$1/"
  echo "$WORK/$1"
}

have_mpi() { [ -n "${TRELVIK_MPI:-}" ] && command -v mpirun >/dev/null; }

# Log lines without the minutes that start progress lines.
strip_minutes() { sed -E 's/^[0-9]+ m: / m: /' "$1"; }
