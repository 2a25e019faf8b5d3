#!/usr/bin/env bash
# A dump changed after it was written is refused by a run from it (-u), and
# the outputs stay as they were: with its manifest, by the manifest, naming
# the file; without one (a warning), by the counts and cross-checks the
# readers make. One case per field the readers take.
source "$(dirname "$0")/lib.sh"

base="$WORK/base"
example_copy "$base"
(cd "$base" && expect_status 0 "$TRELVIK" config.ini)
(cd "$base" && expect_status 0 "$TRELVIK" -u 1 config.ini)
grep -q 'manifest' "$base/out/trvk_log.txt" && fail "a sound dump with its manifest drew a word about it"
results() { (cd "$1/out" && find stars example.hub -type f | sort | xargs md5sum); }
results "$base" > "$WORK/outputs.md5"

# The first node of out/dump/0.0.txt (line 4) and its first edge (line 5):
#   1  0  0  -2778  2695  158  2705  73  3
#      0  2  1127   1093  80   2700  78  1  1
# Each case: name | file | sed edit | code and message without the manifest.
nodeError="Node line error: sp=0/0 tl=0/0 m=0 #=1/1"
ranges="Node ranges differ from its edges' regions in the dump: sp=0 tl=0 anchor=-2778"
unpaired="Edges between species #0 (hsa) and #0 (hsa) in the dump do not pair up with their reciprocal edges"
cases=(
  "species code|species.txt|2s/^0\t1\t/0\t9\t/|20|Code #0 (9) mismatch."
  "species toplevel count|species.txt|2s/\t3$/\t4/|21|Sp.0: 3 toplevels in the toplevel files, 4 in species.txt."
  "toplevel length|t0.0.txt|2s/\t4000\t/\t4001\t/|21|Toplevel line error: sp=0 tl=0 m=0"
  "toplevel node count|t0.0.txt|2s/\t20\t117$/\t19\t117/|21|Toplevel line error: sp=0 tl=0 m=0"
  "node anchor|0.0.txt|4s/\t-2778\t/\t-2777\t/|6|Target node not found"
  "union start|0.0.txt|4s/\t2695\t158\t/\t2696\t158\t/|21|$ranges"
  "union length, narrower than the element range|0.0.txt|4s/\t2695\t158\t/\t2695\t60\t/|21|$nodeError"
  "union length, wider|0.0.txt|4s/\t2695\t158\t/\t2695\t159\t/|21|$ranges"
  "element start|0.0.txt|4s/\t2705\t73\t/\t2704\t73\t/|21|$ranges"
  "element length|0.0.txt|4s/\t2705\t73\t/\t2705\t72\t/|21|$ranges"
  "node edge count|0.0.txt|4s/\t73\t3$/\t73\t2/|21|Cannot rebuild species #0 (hsa)"
  "edge target toplevel|0.0.txt|5s/^\t0\t2\t/\t0\t1\t/|6|Target node not found"
  "edge target anchor|0.0.txt|5s/\t1127\t1093\t/\t1128\t1093\t/|6|Target node not found"
  "edge target start|0.0.txt|5s/\t1093\t80\t/\t1094\t80\t/|21|$unpaired"
  "edge target length|0.0.txt|5s/\t1093\t80\t/\t1093\t81\t/|21|$unpaired"
  "edge own start|0.0.txt|5s/\t2700\t78\t/\t2701\t78\t/|21|$ranges"
  "edge own length|0.0.txt|5s/\t2700\t78\t/\t2700\t77\t/|21|$ranges"
  "edge position|0.0.txt|5s/\t78\t1\t1$/\t78\t5\t1/|6|Edge 1 error from: sp=0 tl=0 anchor=-2778 #=1(1) m=0"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name file edit code message <<<"$entry"
  for manifest in with without; do
    dir="$WORK/case"
    rm -rf "$dir" && cp -r "$base" "$dir"
    sed -i "$edit" "$dir/out/dump/$file"
    cmp -s "$base/out/dump/$file" "$dir/out/dump/$file" && fail "$name: the edit changed nothing"
    if [ "$manifest" = with ]; then
      want=21 text="Dump file out/dump/$file does not match the manifest out/dump/manifest.txt"
    else
      rm "$dir/out/dump/manifest.txt"
      want=$code text=$message
    fi
    (cd "$dir" && expect_status "$want" "$TRELVIK" -u 1 config.ini) || fail "$name, $manifest manifest"
    expect_text "$dir/out/trvk_log.txt" "$text"
    [ "$manifest" = without ] && expect_text "$dir/out/trvk_log.txt" \
      "Warning: the dump has no manifest (out/dump/manifest.txt); its files are read without a check"
    results "$dir" > "$WORK/now.md5"
    cmp -s "$WORK/outputs.md5" "$WORK/now.md5" || fail "$name, $manifest manifest: the outputs changed"
  done
done

# A field no reader takes (an edge's strand, derived from its target) and a
# manifest line itself: the manifest still refuses them.
for entry in "0.0.txt|5s/\t1$/\t-1/" "manifest.txt|2s/\t[0-9a-f]*$/\t0123456789abcdef/"; do
  IFS='|' read -r file edit <<<"$entry"
  dir="$WORK/case"
  rm -rf "$dir" && cp -r "$base" "$dir"
  sed -i "$edit" "$dir/out/dump/$file"
  (cd "$dir" && expect_status 21 "$TRELVIK" -u 1 config.ini)
  expect_text "$dir/out/trvk_log.txt" "does not match the manifest out/dump/manifest.txt"
done

# Under MPI, each process checks its share of the files: a change in a file
# of the third section is refused whichever process reads it.
if have_mpi; then
  dir="$WORK/mpi"
  rm -rf "$dir" && cp -r "$base" "$dir" && rm -rf "$dir/out/dump"
  (cd "$dir" && expect_status 0 "${MPIRUN[@]}" -np 3 "$TRELVIK_MPI" config.ini)
  (cd "$dir" && expect_status 0 "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" -u 3 config.ini)
  echo >> "$dir/out/dump/0.2.txt"
  for n in 2 3 4; do
    (cd "$dir" && expect_status 21 "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI" -u 3 config.ini)
    cat "$dir"/out/trvk_log*.txt > "$WORK/logs.txt"
    expect_text "$WORK/logs.txt" "does not match the manifest out/dump/manifest.txt"
  done
fi
echo "dump integrity: ok"
