#!/usr/bin/env bash
# A star file, the hub file, the dump's species check or a species rebuild
# that fails ends the run with its own exit code and message, after the lines
# of the species before it and before any line of the species after it,
# although a single process writes several of these files side by side. The
# outputs of a failed run never take their final names: whatever a complete
# run left there before stays as it was.
source "$(dirname "$0")/lib.sh"

# setup NAME: the bundled example in a fresh folder $WORK/NAME.
setup() {
  example_copy "$WORK/$1"
  echo "$WORK/$1"
}

# The second species' star file cannot be created: a folder holds its name.
dir=$(setup star)
mkdir -p "$dir/out/stars/mmu.stf"
(cd "$dir" && expect_status 6 "$TRELVIK" config.ini)
log="$dir/out/trvk_log.txt"
expect_line "$log" "hsa : 319 edges written"
expect_line "$log" "mmu : Can't create star file out/stars/mmu.stf: Is a directory"
grep -q '^dre : ' "$log" && fail "a line for the species after the failed one"
grep -q 'Initial graph built' "$dir/out/trvk_err.log" && fail "the hub was reported written"
# No star file of the failed run takes its name, however far its writing got.
[ -e "$dir/out/stars/dre.stf" ] && fail "the star file after the failed one was written"
[ -e "$dir/out/stars/hsa.stf" ] && fail "a star file of the failed run took its name"
[ -e "$dir/out/example.hub" ] && fail "the hub file was written"
[ -n "$(find "$dir/out" -name '*.partial')" ] && fail "partial files left behind"
expect_line "$WORK/console.txt" "Abnormal completion: 6"
# With threads to spare the hub file is written beside the star files;
# when a star file fails, the hub file's own failure goes unsaid.
dir=$(setup star-and-hub)
mkdir -p "$dir/out/stars/mmu.stf" "$dir/out/example.hub"
(cd "$dir" && expect_status 6 "$TRELVIK" -t 4 config.ini)
expect_line "$dir/out/trvk_log.txt" "mmu : Can't create star file out/stars/mmu.stf: Is a directory"
grep -q "Can't create hub" "$dir/out/trvk_log.txt" && fail "a hub message after a failed star file"

# A rerun that fails leaves the previous complete result as it was: dump,
# star files and hub file.
dir=$(setup rerun)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
(cd "$dir/out" && find dump stars example.hub -type f | sort | xargs md5sum) > "$WORK/before.md5"
sed -i '3s/\t200\t/\t190\t/' "$dir/hits/hsa_mmu.hits"
rm -rf "$dir/out/stars/mmu.stf" && mkdir "$dir/out/stars/mmu.stf"
(cd "$dir" && expect_status 6 "$TRELVIK" config.ini)
# The outputs of a run take their names together: the dump of the new
# graph was complete, but it stays unnamed with the star files and the hub,
# and the old ones stay together (minus the folder).
(cd "$dir/out" && find dump stars example.hub -type f | sort | xargs md5sum) > "$WORK/after.md5"
grep -v 'mmu.stf' "$WORK/before.md5" > "$WORK/before-outputs.md5"
cmp -s "$WORK/before-outputs.md5" "$WORK/after.md5" || fail "a failed rerun changed the previous outputs"
[ -n "$(find "$dir/out" -name '*.partial')" ] && fail "partial files left behind by the failed rerun"

# A dump that cannot be written ends the run with code 8 before anything is
# read back, and the previous dump stays as it was.
dir=$(setup dumpfail)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
(cd "$dir/out" && find dump -type f | sort | xargs md5sum) > "$WORK/dump-before.md5"
mkdir "$dir/out/dump/1.0.txt.partial"
(cd "$dir" && expect_status 8 "$TRELVIK" config.ini)
expect_line "$dir/out/trvk_log.txt" "Cannot dump to out/dump/1.0.txt: File exists"
grep -q 'edges written' "$dir/out/trvk_log.txt" && fail "outputs written after a failed dump"
rmdir "$dir/out/dump/1.0.txt.partial"
(cd "$dir/out" && find dump -type f | sort | xargs md5sum) > "$WORK/dump-after.md5"
cmp -s "$WORK/dump-before.md5" "$WORK/dump-after.md5" || fail "a failed dump changed the previous dump"

# A dump read with another section count than it was written with is
# refused before any output, and so is one whose counts do not add up.
dir=$(setup sections)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
rm -rf "$dir/out/stars" "$dir/out/example.hub"
(cd "$dir" && expect_status 21 "$TRELVIK" -u 2 config.ini)
expect_line "$dir/out/trvk_log.txt" "Dump of 1 sections, not 2: out/dump/sections.txt"
# The largest section count the settings take (more is refused with them).
(cd "$dir" && expect_status 21 "$TRELVIK" -u 65535 config.ini)
[ -e "$dir/out/stars" ] && fail "star files written from a dump of another section count"
# An edge line removed together with its node's count, in a dump without
# its manifest (which would refuse any change first).
rm "$dir/out/dump/manifest.txt"
awk -F'\t' 'BEGIN{OFS="\t"} !done && NF==9 && $9>1 && $1 ~ /^[0-9]+$/ {$9=$9-1; print; getline; done=1; next} {print}' \
  "$dir/out/dump/0.0.txt" > "$dir/out/dump/0.0.txt.new" && mv "$dir/out/dump/0.0.txt.new" "$dir/out/dump/0.0.txt"
(cd "$dir" && expect_status 21 "$TRELVIK" -u 1 config.ini)
expect_text "$dir/out/trvk_log.txt" "Edge count error: sp=0 tl=0 m=0"
expect_line "$dir/out/trvk_log.txt" "Cannot rebuild species #0 (hsa)"

# The hub file cannot be created: every star line comes first.
dir=$(setup hub)
mkdir -p "$dir/out/example.hub"
(cd "$dir" && expect_status 7 "$TRELVIK" config.ini)
log="$dir/out/trvk_log.txt"
for line in "hsa : 319 edges written" "mmu : 218 edges written" "dre : 265 edges written" \
            "Can't create hub file out/example.hub: Is a directory"; do
  expect_line "$log" "$line"
done
[ "$(grep -n "Can't create hub" "$log" | cut -d: -f1)" -gt "$(grep -n '^dre : ' "$log" | cut -d: -f1)" ] ||
  fail "the hub message came before the last star line"

# A damaged node line of the second species: its rebuild fails, with the
# reader's message before the driver's, and nothing is written after it.
dir=$(setup rebuild)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
rm -rf "$dir/out/stars" "$dir/out/example.hub"
sed -i '4s/^1\t1\t/1\tx\t/' "$dir/out/dump/1.0.txt"
rm "$dir/out/dump/manifest.txt"
(cd "$dir" && expect_status 21 "$TRELVIK" -u 1 config.ini)
log="$dir/out/trvk_log.txt"
expect_text "$log" "Node line error: sp="
expect_line "$log" "Cannot rebuild species #1 (mmu)"
[ "$(grep -n 'Node line error' "$log" | cut -d: -f1)" -lt "$(grep -n 'Cannot rebuild' "$log" | cut -d: -f1)" ] ||
  fail "the reader's message came after the driver's"
[ -e "$dir/out/stars" ] && fail "star files written after a failed rebuild"
# A dump whose species list no longer matches the configuration is refused
# before any species is rebuilt.
dir=$(setup species)
(cd "$dir" && expect_status 0 "$TRELVIK" config.ini)
sed -i 's/^2\tmmu\t/2\tmmx\t/' "$dir/config.ini"
(cd "$dir" && expect_status 20 "$TRELVIK" -u 1 config.ini)
log="$dir/out/trvk_log.txt"
expect_line "$log" "ID #1 (mmu) mismatch."
expect_line "$log" "Inconsistent species - cannot use the dump."
grep -q '^hsa : ' "$log" && fail "star files written from a mismatched dump"
echo "output failures: ok"
