#!/usr/bin/env bash
# Identity per species pair, from the pairs table that trelvik-align writes:
# trelvik-view pairs gives one line per pair, tree the neighbour-joining tree
# of the simulated genomes as they were evolved, summary shows both beside
# the graph's figures; a pair of known divergence has the identity it was
# made with; a missing or foreign table is refused.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
: "${TRELVIK_VIEW:?path of trelvik-view}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"

dir=$(genomes_copy pairs)
cd "$dir"

# 1. Without a pairs table, pairs and tree say where it should be.
for command in pairs tree; do
  expect_status 2 "$TRELVIK_VIEW" "$command" config.ini
  expect_text "$WORK/console.txt" "out/hits/hits.pairs.tsv: cannot open: no pairs table"
done

expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini

# 2. pairs: a heading, then the six pairs in the configuration's order, each
# with the figures of its row in the pairs table.
expect_status 0 "$TRELVIK_VIEW" pairs -o "$WORK/pairs.tsv" config.ini
python3 - "$WORK/pairs.tsv" out/hits/hits.pairs.tsv <<'PY' || fail "trelvik-view pairs does not give the pairs table's figures"
import sys
lines = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
assert lines[0] == ["#organism1", "organism2", "identity", "aligned_share1", "aligned_share2"], lines[0]
ids = ["sima", "simb", "simc", "simd"]
assert [l[:2] for l in lines[1:]] == [[a, b] for i, a in enumerate(ids) for b in ids[i + 1:]], lines
head, *rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[2])]
table = {(r[1], r[2]): dict(zip([h.lstrip("#") for h in head], r)) for r in rows}
for a, b, identity, share1, share2 in lines[1:]:
    r = table[(a, b)]
    assert abs(float(identity) - int(r["primary_identical"]) / int(r["primary_columns"])) < 1e-6, (a, b)
    assert abs(float(share1) - int(r["aligned1"]) / int(r["letters1"])) < 1e-6, (a, b)
    assert abs(float(share2) - int(r["aligned2"]) / int(r["letters2"])) < 1e-6, (a, b)
    assert 0.9 < float(identity) < 1 and 0.99 < float(share1) <= 1, (a, b, identity, share1)
PY

# 3. tree: the species were evolved along ((alpha, beta), (gamma, delta)),
# and the tree is the same on every run.
expect_status 0 "$TRELVIK_VIEW" tree -o "$WORK/tree.nwk" config.ini
grep -qE '^\(\(sima:[0-9.]+,simb:[0-9.]+\):[0-9.]+,simc:[0-9.]+,simd:[0-9.]+\);$' "$WORK/tree.nwk" ||
  { cat "$WORK/tree.nwk" >&2; fail "the tree is not ((sima,simb),simc,simd)"; }
"$TRELVIK_VIEW" tree config.ini | cmp -s - "$WORK/tree.nwk" || fail "two runs gave other trees"

# 4. summary: the identities and shares beside the graph's figures.
expect_status 0 "$TRELVIK_VIEW" summary config.ini
expect_text "$WORK/console.txt" "Identity per species pair (out/hits/hits.pairs.tsv"
id=$(awk '$1 == "sima" && $2 == "simb" { print $3 }' "$WORK/pairs.tsv")
expect_line "$WORK/console.txt" "$(printf '  sima       simb        %.2f %%' "$(echo "100 * $id" | bc -l)")          99.99 %          99.98 %"

# 5. A pair without a row: NA, and distance 1 in the tree, with a note.
sed -i '/^sima_simb\.hits/d' out/hits/hits.pairs.tsv
expect_status 0 "$TRELVIK_VIEW" pairs config.ini
expect_line "$WORK/console.txt" "$(printf 'sima\tsimb\tNA\tNA\tNA')"
expect_status 0 "$TRELVIK_VIEW" tree config.ini
expect_text "$WORK/console.txt" "1 species pairs have no row in out/hits/hits.pairs.tsv; they were taken as unrelated"

# 6. A file of another kind under the table's name, or a damaged row.
echo "my notes" > out/hits/hits.pairs.tsv
expect_status 2 "$TRELVIK_VIEW" pairs config.ini
expect_text "$WORK/console.txt" "out/hits/hits.pairs.tsv: is no pairs table of trelvik-align"
expect_status 2 "$TRELVIK_VIEW" summary config.ini
expect_status 6 "$TRELVIK_ALIGN" -t 2 config.ini
[ "$(cat out/hits/hits.pairs.tsv)" = "my notes" ] || fail "trelvik-align replaced the user's file"
rm out/hits/hits.pairs.tsv
expect_status 0 "$TRELVIK_ALIGN" --redo -t 2 config.ini
sed -i '3s/\t[0-9]*\t/\tx\t/' out/hits/hits.pairs.tsv
expect_status 2 "$TRELVIK_VIEW" tree config.ini
expect_text "$WORK/console.txt" "out/hits/hits.pairs.tsv:3: a row that cannot be read"

# 7. A pair of known divergence: 5 % substitutions between the two genomes
# (a little fewer letters, as some draws fall twice on one place) and 0.6 % small
# indels of 3 letters on average give an identity of about 93.5 %, the
# letters of the indels counted as columns.
python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" --truth --seed 5 --length 300000 --chromosomes 1 \
  --divergence 0.05 --events 2 --species 2 "$WORK/known" > /dev/null
cd "$WORK/known"
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK_VIEW" pairs -o pairs.tsv config.ini
identity=$(awk 'NR == 2 { print $3 }' pairs.tsv)
echo "identity of two genomes 5 % apart: $identity"
awk -v i="$identity" 'BEGIN { exit !(i > 0.925 && i < 0.945) }' ||
  fail "identity $identity for genomes 5 % apart (and indels), not between 0.925 and 0.945"

echo "view_pairs: all checks passed"
