#!/usr/bin/env bash
# From genome files to a graph: trelvik-align runs minimap2 on the bundled
# genomes; every hit's two sides are the aligned letters; trelvik-paf gives
# the same hits from the kept PAF (plain, gzip, standard input); plain and
# gzip genomes give the same hits files; a rerun keeps the hits files made
# (a new species aligns only its own pairs); a failing or missing minimap2
# leaves no hits file; trelvik builds the graph from the hits, and reads
# gzip-compressed hits files and hits lists with the same results.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
: "${TRELVIK_PAF:?path of trelvik-paf}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"

genomes="$TRELVIK_ROOT/examples/genomes"
checker="$TRELVIK_ROOT/tests/e2e/check_hits.py"
pairs="sima_sima sima_simb sima_simc sima_simd simb_simb simb_simc simb_simd simc_simc simc_simd simd_simd"

# 1. The gzip-compressed genomes, each species with itself too, PAF kept.
gz=$(genomes_copy gz)
(cd "$gz" && expect_status 0 "$TRELVIK_ALIGN" --self --keep-paf -t 2 config.ini)
cp "$WORK/console.txt" "$WORK/first-run.txt"
expect_text "$WORK/first-run.txt" "[1/10] sima x sima: aligning"
expect_text "$WORK/first-run.txt" "10 pairs aligned, 0 kept; hits list out/hits/hits.lst names 10 hits files"
[ "$(wc -l < "$gz/out/hits/hits.lst")" -eq 10 ] || fail "the hits list does not name 10 files"
checks=()
for pair in $pairs; do
  expect_line "$gz/out/hits/hits.lst" "out/hits/$pair.hits"
  [ -s "$gz/out/hits/$pair.hits" ] || fail "no hits in $pair.hits"
  checks+=("out/hits/$pair.hits" "out/hits/$pair.paf")
done
[ -z "$(find "$gz" -name '*.partial' -o -name '*.log' -o -name '.*.fa')" ] || fail "temporary files left behind"
(cd "$gz" && python3 "$checker" config.ini "${checks[@]}") || fail "the hits are not the aligned letters"

# 2. trelvik-paf on the same PAF, plain, compressed and on standard input.
for pair in sima_simb simc_simd simb_simb; do
  paf="$gz/out/hits/$pair.paf"
  (cd "$gz" && "$TRELVIK_PAF" config.ini "$paf" -o "$WORK/$pair.plain.hits" 2> "$WORK/paf.txt") ||
    { cat "$WORK/paf.txt" >&2; fail "trelvik-paf failed on $pair"; }
  expect_text "$WORK/paf.txt" "blocks written as hits:"
  gzip -c "$paf" > "$WORK/$pair.paf.gz"
  (cd "$gz" && "$TRELVIK_PAF" config.ini "$WORK/$pair.paf.gz" -o "$WORK/$pair.gz.hits" 2>/dev/null) ||
    fail "trelvik-paf failed on the compressed PAF"
  (cd "$gz" && "$TRELVIK_PAF" config.ini - < "$paf" > "$WORK/$pair.stdin.hits" 2>/dev/null) ||
    fail "trelvik-paf failed on standard input"
  for kind in plain gz stdin; do
    cmp -s "$WORK/$pair.$kind.hits" "$gz/out/hits/$pair.hits" || fail "trelvik-paf ($kind) differs on $pair"
  done
done

# --min-identity: a stricter share drops more blocks, each counted in the
# summary, and every hit left meets it; trelvik-align converts the same way.
paf="$gz/out/hits/sima_simb.paf"
(cd "$gz" && expect_status 0 "$TRELVIK_PAF" --min-identity 0 config.ini "$paf" -o "$WORK/any.hits")
expect_text "$WORK/console.txt" ", 0 below 0 % identity"
(cd "$gz" && expect_status 0 "$TRELVIK_PAF" --min-identity 0.97 config.ini "$paf" -o "$WORK/strict.hits")
dropped=$(sed -n 's/^  blocks written as hits: .*, \([0-9]*\) below 97 % identity.*/\1/p' "$WORK/console.txt")
[ -n "$dropped" ] && [ "$dropped" -gt 0 ] || fail "no blocks dropped below 97 % identity"
[ $(($(wc -l < "$WORK/strict.hits") + dropped)) -eq "$(wc -l < "$WORK/any.hits")" ] ||
  fail "hits written and dropped below 97 % identity do not add up"
(cd "$gz" && python3 "$checker" --min-identity 0.97 config.ini "$WORK/strict.hits" "$paf") ||
  fail "a hit below the identity asked for"
(cd "$gz" && expect_status 1 "$TRELVIK_PAF" --min-identity 1.5 config.ini "$paf")

# A PAF line naming an unknown sequence stops trelvik-paf with file and line.
{ head -2 "$gz/out/hits/sima_simb.paf"; head -1 "$gz/out/hits/sima_simb.paf" | sed 's/^NC_900121\.1/NC_999999.1/'; } \
  > "$WORK/unknown.paf"
(cd "$gz" && expect_status 4 "$TRELVIK_PAF" config.ini "$WORK/unknown.paf" -o "$WORK/unknown.hits")
expect_text "$WORK/console.txt" "$WORK/unknown.paf:3: query sequence 'NC_999999.1' (identifier 'NC_999999') matches no toplevel"
[ -e "$WORK/unknown.hits" ] || [ -e "$WORK/unknown.hits.partial" ] && fail "a hits file after a failed conversion"

# A GenBank species goes to minimap2 as a temporary FASTA copy.
genbank="$WORK/genbank"
mkdir -p "$genbank"
cp "$genomes/sima.fa.gz" "$genbank/"
python3 - "$genomes/simb.fa.gz" "$genbank/simg.gb" <<'PY'
import gzip, sys
lines = gzip.open(sys.argv[1], "rt").read().split(">")[1].split("\n")
letters = "".join(lines[1:]).lower()
with open(sys.argv[2], "w") as out:
    out.write(f"LOCUS       NC_900121   {len(letters)} bp    DNA     linear\nORIGIN\n")
    for at in range(0, len(letters), 60):
        words = [letters[k:k + 10] for k in range(at, min(at + 60, len(letters)), 10)]
        out.write(f"{at + 1:>9} " + " ".join(words) + "\n")
    out.write("//\n")
PY
printf '[trelvik]\nhits = hits/list.lst\n[species]\n1\tsima\tA\tA\tsima.fa.gz\n2\tsimg\tG\tG\tsimg.gb\n' \
  > "$genbank/config.ini"
(cd "$genbank" && expect_status 0 "$TRELVIK_ALIGN" --keep-paf -t 2 config.ini)
grep -qE '^\[1/1\] sima x simg: aligning hits/\.simg\.[A-Za-z0-9]{6}\.trelvik-align\.fa to sima\.fa\.gz' \
  "$WORK/console.txt" || { cat "$WORK/console.txt" >&2; fail "the GenBank species was not aligned from a FASTA copy"; }
[ -z "$(find "$genbank" -name '.*.fa')" ] || fail "the temporary FASTA copy was left behind"
(cd "$genbank" && python3 "$checker" config.ini hits/sima_simg.hits hits/sima_simg.paf) ||
  fail "the hits of a GenBank species are not the aligned letters"
(cd "$genbank" && expect_status 0 "$TRELVIK_ALIGN" --redo --keep-paf --min-identity 0.97 -t 2 config.ini)
expect_text "$WORK/console.txt" "identity under 97 % dropped"
(cd "$genbank" && expect_status 0 "$TRELVIK_PAF" --min-identity 0.97 config.ini hits/sima_simg.paf -o "$WORK/simg.hits")
cmp -s "$WORK/simg.hits" "$genbank/hits/sima_simg.hits" || fail "trelvik-align and trelvik-paf differ at --min-identity 0.97"

# 3. Plain genome files give the same hits files.
plain="$WORK/plain"
mkdir -p "$plain"
for f in "$genomes"/*.fa.gz; do gzip -dc "$f" > "$plain/$(basename "$f" .gz)"; done
sed 's/\.fa\.gz$/.fa/' "$genomes/config.ini" > "$plain/config.ini"
(cd "$plain" && expect_status 0 "$TRELVIK_ALIGN" --self -t 2 config.ini)
for pair in $pairs; do
  cmp -s "$plain/out/hits/$pair.hits" "$gz/out/hits/$pair.hits" || fail "plain and gzip genomes differ on $pair"
done

# 4. A rerun keeps every hits file; --redo would align again.
before=$(cd "$gz/out/hits" && stat -c '%n %i %Y' ./*.hits)
sleep 1
(cd "$gz" && expect_status 0 "$TRELVIK_ALIGN" --self -t 2 config.ini)
expect_text "$WORK/console.txt" "[4/10] sima x simd: kept out/hits/sima_simd.hits"
expect_text "$WORK/console.txt" "0 pairs aligned, 10 kept"
grep -q "aligning" "$WORK/console.txt" && fail "a rerun aligned again"
[ "$before" = "$(cd "$gz/out/hits" && stat -c '%n %i %Y' ./*.hits)" ] || fail "a rerun changed hits files"

# Adding a species aligns only its pairs.
grow=$(genomes_copy grow)
sed -i '/simd/d' "$grow/config.ini"
(cd "$grow" && expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini)
expect_text "$WORK/console.txt" "3 pairs aligned, 0 kept"
cp "$genomes/config.ini" "$grow/config.ini"
(cd "$grow" && expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini)
expect_text "$WORK/console.txt" "3 pairs aligned, 3 kept"
[ "$(grep -c ': aligning' "$WORK/console.txt")" -eq 3 ] || fail "other pairs than the new species' were aligned"
expect_text "$WORK/console.txt" "[3/6] sima x simd: aligning"
[ "$(wc -l < "$grow/out/hits/hits.lst")" -eq 6 ] || fail "the hits list does not name the 6 pairs"
for pair in sima_simb sima_simd simc_simd; do
  cmp -s "$grow/out/hits/$pair.hits" "$gz/out/hits/$pair.hits" || fail "$pair differs when aligned in two steps"
done

# 5. A failing minimap2 leaves no hits file, and its message is shown.
fake="$WORK/fake"
mkdir -p "$fake"
head -3 "$gz/out/hits/sima_simb.paf" > "$fake/some.paf"
cat > "$fake/minimap2" <<FAKE
#!/bin/sh
cat "$fake/some.paf"
echo "[ERROR] fake minimap2 ran out of memory" >&2
exit 1
FAKE
chmod +x "$fake/minimap2"
failing=$(genomes_copy failing)
(cd "$failing" && expect_status 4 "$TRELVIK_ALIGN" --minimap2 "$fake/minimap2" config.ini)
expect_text "$WORK/console.txt" "[1/6] sima x simb: minimap2 failed (exit status 1); no hits file written"
expect_text "$WORK/console.txt" "fake minimap2 ran out of memory"
[ -z "$(find "$failing/out" -type f)" ] || { find "$failing/out" -type f >&2; fail "files left after minimap2 failed"; }
# One killed by a signal after some output.
cat > "$fake/minimap2" <<FAKE
#!/bin/sh
cat "$fake/some.paf"
kill -9 \$\$
FAKE
(cd "$failing" && expect_status 4 "$TRELVIK_ALIGN" --minimap2 "$fake/minimap2" config.ini)
expect_text "$WORK/console.txt" "minimap2 failed (ended by signal 9"
[ -z "$(find "$failing/out" -type f)" ] || fail "files left after minimap2 was killed"

# 6. No minimap2 at all: how to install it.
(cd "$failing" && expect_status 3 env PATH=/nonexistent "$TRELVIK_ALIGN" config.ini)
expect_text "$WORK/console.txt" "minimap2 was not found on PATH"
expect_text "$WORK/console.txt" "apt-get install minimap2"
(cd "$failing" && expect_status 3 "$TRELVIK_ALIGN" --minimap2 "$WORK/none/minimap2" config.ini)

# 7. A damaged compressed genome is reported with its name.
damaged=$(genomes_copy damaged)
size=$(stat -c %s "$damaged/simb.fa.gz")
truncate -s $((size / 2)) "$damaged/simb.fa.gz"
(cd "$damaged" && expect_status 2 "$TRELVIK_ALIGN" config.ini)
expect_text "$WORK/console.txt" "Cannot read input file simb.fa.gz"
[ -e "$damaged/out" ] && fail "output made from a damaged genome"

# 8. trelvik builds the graph from the hits; compressed hits files and list
# (under the same names) give the same outputs.
(cd "$gz" && expect_status 0 "$TRELVIK" config.ini)
expect_text "$WORK/console.txt" "Completed OK"
mv "$gz/out/dump" "$WORK/dump-plain"
mv "$gz/out/stars" "$WORK/stars-plain"
mv "$gz/out/genomes.hub" "$WORK/plain.hub"
for f in "$gz"/out/hits/*.hits "$gz/out/hits/hits.lst"; do
  gzip -c "$f" > "$f.tmp" && mv "$f.tmp" "$f"
done
(cd "$gz" && expect_status 0 "$TRELVIK" config.ini)
diff -r "$WORK/dump-plain" "$gz/out/dump" >/dev/null || fail "compressed hits give another dump"
diff -r "$WORK/stars-plain" "$gz/out/stars" >/dev/null || fail "compressed hits give other star files"
cmp -s "$WORK/plain.hub" "$gz/out/genomes.hub" || fail "compressed hits give another hub file"
# A damaged compressed hits file ends the run with a message naming it.
truncate -s 30 "$gz/out/hits/sima_simc.hits"
(cd "$gz" && expect_status 3 "$TRELVIK" config.ini)
expect_text "$gz/out/trvk_log.txt" "Cannot read input file out/hits/sima_simc.hits"

echo "align_genomes: all checks passed"
