#!/usr/bin/env bash
# A run owns its outputs: a link planted under a partial name is never
# written through.
source "$(dirname "$0")/lib.sh"

example="$TRELVIK_ROOT/examples"

# setup NAME: the bundled example in a fresh folder $WORK/NAME.
setup() {
  local dir="$WORK/$1"
  mkdir -p "$dir/out"
  cp -r "$example/config.ini" "$example/sequences" "$example/hits" "$dir/"
  echo "$dir"
}

# Links planted under the partial names of a star file, a dump file and the
# hub point at a file of the user's: it stays as it was, and
# every output is a regular file of its own.
dir=$(setup links)
mkdir -p "$dir/out/stars" "$dir/out/dump"
echo "the user's file" > "$dir/out/victim"
ln -s ../victim "$dir/out/stars/hsa.stf.partial"
ln -s ../victim "$dir/out/dump/0.0.txt.partial"
ln -s victim "$dir/out/example.hub.partial"
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
[ "$(cat "$dir/out/victim")" = "the user's file" ] || fail "a run wrote through a planted link"
for file in stars/hsa.stf dump/0.0.txt example.hub hce_counts.txt; do
  [ -f "$dir/out/$file" ] && [ ! -L "$dir/out/$file" ] || fail "out/$file is not a regular file"
done
[ -n "$(find "$dir/out" -name '*.partial')" ] && fail "partial files left behind"
reference=$(setup reference)
(cd "$reference" && expect_status 0 "$TRELVIK" config.ini)
for file in stars/hsa.stf dump/0.0.txt example.hub hce_counts.txt; do
  cmp -s "$dir/out/$file" "$reference/out/$file" || fail "out/$file differs from a run without planted links"
done

echo "run ownership: ok"
