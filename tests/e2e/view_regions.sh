#!/usr/bin/env bash
# trelvik-view on genomes named as NCBI names them, with species names that
# hold blanks: every command reads the run; each BEDPE line pairs the letters
# its hit aligned (forward and reverse strand), under the sequence files' own
# names, which bedtools finds; a damaged star edge is refused.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
command -v bedtools >/dev/null || fail "bedtools is missing (Debian package bedtools)"

dir="$WORK/run"
mkdir -p "$dir/out" "$dir/hits"
cd "$dir"

# Species a: two sequences; species b: one sequence holding a forward copy of
# a:1 101-400 at 501-800, and a reverse-complement copy of a:1 1001-1250 at
# 2001-2250 (reverse-strand letters 751-1000 of its 3000).
python3 - <<'PY'
import random
random.seed(7)
seq = lambda n: "".join(random.choice("ACGT") for _ in range(n))
a1, a2 = seq(3000), seq(2000)
rc = lambda s: s[::-1].translate(str.maketrans("ACGT", "TGCA"))
b = list(seq(3000))
b[500:800] = a1[100:400]
b[2000:2250] = rc(a1[1000:1250])
b = "".join(b)
def fasta(path, records):
    with open(path, "w") as out:
        for heading, letters in records:
            out.write(f">{heading}\n")
            for i in range(0, len(letters), 70):
                out.write(letters[i:i + 70] + "\n")
fasta("a.fa", [("gi|1001|ref|NC_000001.1| Testus primus chromosome 1", a1), ("NC_000002.1 plasmid pA1", a2)])
fasta("b.fa", [("NZ_CP000001.1 Escherichia coli DH1 chromosome, complete genome", b)])
with open("hits/a_b.hits", "w") as out:
    out.write("1\t1\t501\t300\t2\t1\t1301\t300\t1\t300\t1.0\n")
    out.write("1\t1\t2251\t250\t2\t1\t1751\t250\t-1\t250\t1.0\n")
PY
echo hits/a_b.hits >hits/hits.lst
printf '%s\n' '[common]' 'logname = out/log' 'errname = out/err' 'hubname = out/run.hub' \
  'starname = out/stars/*.stf' 'minlen = 60' '[trelvik]' 'hits = hits/hits.lst' 'dump = out/dump/' \
  'hcecount = out/hce.txt' 'distinct = yes' '[species]' \
  "$(printf '1\ttpri\tTestus primus strain 1\tTPR\ta.fa')" \
  "$(printf '2\tecoli\tEscherichia coli DH1\tECO\tb.fa')" >config.ini
expect_status 0 "$TRELVIK" config.ini
expect_status 0 "$TRELVIK" -u 1 config.ini
view=("$TRELVIK_VIEW")

# Every command reads the run whose species names hold blanks.
for command in summary nodes edges genome "plot heatmap" "plot dotplot" "plot degrees"; do
  # shellcheck disable=SC2086
  expect_status 0 "${view[@]}" $command -o "$WORK/cmd.out" config.ini
done
"${view[@]}" summary config.ini | grep -q "Escherichia coli DH1" || fail "summary lacks the species name"

"${view[@]}" genome config.ini >genome.txt
printf 'gi|1001|ref|NC_000001.1|\t3000\nNC_000002.1\t2000\nNZ_CP000001.1\t3000\n' | cmp -s - genome.txt || {
  cat genome.txt >&2; fail "genome file"; }

"${view[@]}" edges config.ini >edges.bedpe
[ "$(wc -l <edges.bedpe)" -eq 4 ] || { cat edges.bedpe >&2; fail "4 edges expected"; }
cat a.fa b.fa >all.fa
# The letters of both regions of every line, from bedtools; the second side
# reverse-complemented where the strands differ.
bedtools getfasta -fi all.fa -bed <(cut -f1-3 edges.bedpe) -tab >first.tsv
bedtools getfasta -fi all.fa -bed <(cut -f4-6 edges.bedpe) -tab >second.tsv
python3 - <<'PY' || fail "BEDPE regions do not pair the aligned letters"
rc = lambda s: s[::-1].upper().translate(str.maketrans("ACGT", "TGCA"))
lines = [l.split("\t") for l in open("edges.bedpe").read().splitlines()]
first = [l.split("\t")[1] for l in open("first.tsv").read().splitlines()]
second = [l.split("\t")[1] for l in open("second.tsv").read().splitlines()]
strands = set()
for f, x, y in zip(lines, first, second):
    same = f[8] == f[9]
    strands.add(same)
    assert x.upper() == (y.upper() if same else rc(y)), f
    assert len(x) == int(f[7]), f
assert strands == {True, False}, "both a forward and a reverse-strand hit"
a = "gi|1001|ref|NC_000001.1|"
want = [(a, 100, 400, "NZ_CP000001.1", 500, 800), (a, 1000, 1250, "NZ_CP000001.1", 2000, 2250),
        ("NZ_CP000001.1", 500, 800, a, 100, 400), ("NZ_CP000001.1", 2000, 2250, a, 1000, 1250)]
got = [(f[0], int(f[1]), int(f[2]), f[3], int(f[4]), int(f[5])) for f in lines]
assert got == want, got
PY

# A region or a sequence named as the file spells it, by its identifier, or
# by the accession with its version, and the element ranges on request.
"${view[@]}" edges --region 'gi|1001|ref|NC_000001.1|:1-500' config.ini >by-name.bedpe
[ "$(wc -l <by-name.bedpe)" -eq 1 ] && grep -qF "gi|1001|ref|NC_000001.1|	100	400	" by-name.bedpe ||
  fail "--region by name"
for name in NC_000001 NC_000001.1; do
  "${view[@]}" edges --region "$name:1-500" config.ini | cmp -s - by-name.bedpe || fail "--region $name"
done
"${view[@]}" edges --toplevel NZ_CP000001.1 config.ini | cmp -s - <(tail -n 2 edges.bedpe) || fail "--toplevel"
"${view[@]}" edges --elements config.ini | awk -F'\t' '$3 - $2 > 300 || $6 - $5 > 300 { bad = 1 } END { exit bad }' ||
  fail "element ranges wider than their hits"

# A star edge pointed at another node, or given another length, is refused.
mkdir bad
python3 - <<'PY'
import struct
data = bytearray(open("out/stars/tpri.stf", "rb").read())
nodes = struct.unpack_from("<i", data, 12)[0]
offsets = struct.unpack_from(f"<{nodes}q", data, 24)
first = next(o for o in offsets if struct.unpack_from("<i", data, o)[0] > 0)
target = struct.unpack_from("<i", data, first + 8)[0]
moved = bytearray(data); struct.pack_into("<i", moved, first + 8, 1 - target)
open("bad/moved.stf", "wb").write(moved)
longer = bytearray(data); struct.pack_into("<f", longer, first + 12, 3 * struct.unpack_from("<f", data, first + 12)[0])
open("bad/longer.stf", "wb").write(longer)
PY
for damage in moved longer; do
  rm -rf "bad/$damage"; mkdir "bad/$damage"
  cp out/stars/ecoli.stf "bad/$damage/"; cp "bad/$damage.stf" "bad/$damage/tpri.stf"
  expect_status 2 "${view[@]}" edges --stars "bad/$damage/*.stf" config.ini
  expect_text "$WORK/console.txt" "bad/$damage/tpri.stf: node"
  expect_text "$WORK/console.txt" "where the dump has one to node"
done
echo "view regions: all checks passed"
