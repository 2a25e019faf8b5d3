#!/usr/bin/env bash
# trelvik-align remembers how each hits file was made, in the pairs table
# beside the hits list: a rerun keeps a pair made from the same genome files
# and options without running minimap2, and aligns again, saying why, a pair
# whose genome file or options changed. Files it did not make are never
# replaced: a foreign file under a hits name or the hits list's is refused
# before any alignment; a genome named after -- is refused; a PAF strand
# other than + or - is refused by both converters.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
: "${TRELVIK_PAF:?path of trelvik-paf}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"

# minimap2 that notes each alignment it is asked for.
calls="$WORK/calls.txt"
cat > "$WORK/minimap2" <<FAKE
#!/bin/sh
[ "\$1" = --version ] || echo "\$*" >> "$calls"
exec minimap2 "\$@"
FAKE
chmod +x "$WORK/minimap2"
align() { : > "$calls"; expect_status "$1" "$TRELVIK_ALIGN" --minimap2 "$WORK/minimap2" -t 2 "${@:2}"; }
ran() { [ "$(wc -l < "$calls")" -eq "$1" ] || { cat "$calls" >&2; fail "minimap2 ran $(wc -l < "$calls") times, not $1"; }; }

# Two species, one pair.
dir=$(genomes_copy two)
sed -i '/^[34]\t/d' "$dir/config.ini"
cd "$dir"
table=out/hits/hits.pairs.tsv
hits=out/hits/sima_simb.hits

# 1. The table: a heading naming the columns, a row of the pair with the
# files' sizes, minimap2's version and options, and figures that add up.
align 0 config.ini
ran 1
expect_text "$WORK/console.txt" "pairs table $table"
[ "$(wc -l < "$table")" -eq 2 ] || fail "the table does not hold a heading and one row"
python3 - "$table" "$(minimap2 --version)" <<'PY' || fail "the pairs table is not what was made"
import os, sys
head, row = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
assert head[0].startswith("#"), head
r = dict(zip([h.lstrip("#") for h in head], row))
assert (r["hits_file"], r["organism1"], r["organism2"]) == ("sima_simb.hits", "sima", "simb"), r
assert int(r["genome1_size"]) == os.path.getsize("sima.fa.gz") and int(r["genome2_size"]) == os.path.getsize("simb.fa.gz"), r
assert int(r["hits_size"]) == os.path.getsize("out/hits/sima_simb.hits"), r
assert (r["aligner"], r["aligner_version"]) == ("minimap2", sys.argv[2]), r
assert r["aligner_options"] == "-c -x asm20 -r 500,1k -g 2k -p 0.01", r
assert (r["max_block"], r["max_indel"], r["min_length"], r["min_identity"]) == ("5000", "30", "60", "0.7"), r
hits = sum(1 for _ in open("out/hits/sima_simb.hits"))
assert int(r["hits"]) == hits > 0, r
assert 0 < int(r["identical"]) <= int(r["columns"]), r
assert 0 < int(r["primary_identical"]) <= int(r["identical"]) and int(r["primary_columns"]) > int(r["primary_identical"]), r
assert abs(float(r["identity"]) - int(r["primary_identical"]) / int(r["primary_columns"])) < 1e-6, r
assert 0 < int(r["covered1"]) <= int(r["aligned1"]) <= int(r["letters1"]), r
PY
cp "$hits" "$WORK/asm20.hits"

# 2. Unchanged (a genome file touched is the same file): kept, minimap2 not run.
touch sima.fa.gz
align 0 config.ini
ran 0
expect_line "$WORK/console.txt" "[1/1] sima x simb: kept $hits (made before from the same genome files and options; --redo aligns again)"
cmp -s "$hits" "$WORK/asm20.hits" || fail "a kept hits file changed"

# 3. Options changed: aligned again, saying which.
align 0 -x asm10 config.ini
ran 1
expect_line "$WORK/console.txt" "[1/1] sima x simb: options changed since its hits were made: -x asm10 instead of -x asm20; aligning again"
grep -q -- "-x asm10" "$calls" || fail "minimap2 did not get -x asm10"
align 0 -x asm10 --min-identity 0.8 config.ini -- -N 3
ran 1
expect_text "$WORK/console.txt" "options changed since its hits were made: minimap2 options -c -x asm10 -r 500,1k -g 2k -p 0.01 -N 3 instead of -c -x asm10 -r 500,1k -g 2k -p 0.01, --min-identity 0.8 instead of --min-identity 0.7; aligning again"
align 0 config.ini
ran 1
cmp -s "$hits" "$WORK/asm20.hits" || fail "the default options gave other hits than at first"

# 4. A genome file replaced under its name: aligned again, with other hits.
cp simc.fa.gz simb.fa.gz
align 0 config.ini
ran 1
expect_line "$WORK/console.txt" "[1/1] sima x simb: simb.fa.gz changed since its hits were made; aligning again"
cmp -s "$hits" "$WORK/asm20.hits" && fail "the hits of a replaced genome are the old ones"
align 0 config.ini
ran 0

# 5. A hits file without a record (made by another tool) is kept, and says so.
cp "$WORK/asm20.hits" "$hits"
align 0 config.ini
ran 0
expect_text "$WORK/console.txt" "[1/1] sima x simb: kept $hits (changed since its record in $table was written, by another tool?; --redo aligns again)"
rm "$table"
align 0 config.ini
ran 0
expect_text "$WORK/console.txt" "kept $hits (no record in $table of how it was made, by another tool?"
# ... and replaced with --redo, since it reads as hits.
align 0 --redo config.ini
ran 1

# 6. Files of the user under an output's name are refused before anything is
# aligned, and left as they are: a hits file (with --redo; without, it is
# kept as one made by another tool), the hits list, the pairs table.
echo "my notes" > "$WORK/notes"
for victim in "$hits" out/hits/hits.lst "$table"; do
  saved="$WORK/saved"
  cp "$victim" "$saved"
  cp "$WORK/notes" "$victim"
  listing=$(ls -l --time-style=+%s.%N out/hits)
  align 6 --redo config.ini
  ran 0
  expect_text "$WORK/console.txt" "trelvik-align: $victim is no "
  expect_text "$WORK/console.txt" "it is left as it is, and nothing is aligned"
  cmp -s "$victim" "$WORK/notes" || fail "the user's $victim was replaced"
  [ "$listing" = "$(ls -l --time-style=+%s.%N out/hits)" ] || fail "files changed beside the refused $victim"
  cp "$saved" "$victim"
done
align 0 config.ini
ran 0

# 7. A file named after -- would be a genome for minimap2: refused.
for word in config.ini sima.fa.gz out; do
  align 1 -- "$word"
  ran 0
  expect_text "$WORK/console.txt" "'$word' after -- names an existing file"
done

# 8. A PAF strand other than + or -, '*' (an unmapped query) too, is refused
# by trelvik-paf and by trelvik-align.
align 0 --redo --keep-paf config.ini
paf=out/hits/sima_simb.paf
awk 'BEGIN{FS=OFS="\t"} NR==2{$5="*"} {print}' "$paf" > "$WORK/star.paf"
expect_status 4 "$TRELVIK_PAF" config.ini "$WORK/star.paf" -o "$WORK/star.hits"
expect_text "$WORK/console.txt" "$WORK/star.paf:2: column 5 (strand) is '*'"
[ -e "$WORK/star.hits" ] && fail "trelvik-paf wrote hits from a PAF it refused"
cat > "$WORK/star-minimap2" <<FAKE
#!/bin/sh
cat "$WORK/star.paf"
FAKE
chmod +x "$WORK/star-minimap2"
cp "$hits" "$WORK/before.hits"
expect_status 5 "$TRELVIK_ALIGN" --redo --minimap2 "$WORK/star-minimap2" config.ini
expect_text "$WORK/console.txt" ":2: column 5 (strand) is '*'"
cmp -s "$hits" "$WORK/before.hits" || fail "a refused PAF replaced the hits file"

# 9. A run ended while it aligns has recorded the pairs that finished: the
# next run keeps them. The second pair's minimap2 hangs until killed.
three=$(genomes_copy three)
sed -i '/^4\t/d' "$three/config.ini"
cd "$three"
cat > "$WORK/hanging-minimap2" <<FAKE
#!/bin/sh
for last; do :; done
[ "\$last" = simc.fa.gz ] && { echo \$\$ > "$WORK/hanging.pid"; exec sleep 300; }
exec minimap2 "\$@"
FAKE
chmod +x "$WORK/hanging-minimap2"
"$TRELVIK_ALIGN" --jobs 1 -t 2 --minimap2 "$WORK/hanging-minimap2" config.ini 2> "$WORK/ended.txt" &
aligner=$!
for _ in $(seq 600); do [ -s "$WORK/hanging.pid" ] && break; sleep 0.1; done
[ -s "$WORK/hanging.pid" ] || { kill $aligner; fail "the second pair did not start"; }
kill $aligner
wait $aligner || true
kill "$(cat "$WORK/hanging.pid")" 2>/dev/null || true
[ "$(grep -c '^sima_simb\.hits' out/hits/hits.pairs.tsv)" -eq 1 ] ||
  { cat "$WORK/ended.txt" >&2; fail "the pair that finished before the run ended has no record"; }
align 0 --jobs 1 config.ini
ran 2
expect_text "$WORK/console.txt" "[1/3] sima x simb: kept out/hits/sima_simb.hits (made before from the same genome files and options"

echo "align_records: all checks passed"
