#!/usr/bin/env bash
# Blocks of many genomes against a simulation's known rearrangements: four
# simulated genomes (one of them in contigs, one a GenBank file) go through trelvik-align
# and trelvik; the occurrences' ends meet the breakpoints the simulation
# wrote, in every genome; the permutations list every occurrence once, the
# GFF3 files have the shape genome browsers and bedtools read, the FASTA
# records are the occurrences' letters (reverse-complemented on the minus
# strand), and wrong options are refused.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"
command -v bedtools >/dev/null || fail "bedtools is not installed (make deps installs it)"

dir="$WORK/sim"
python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" --truth --seed 5 --length 500000 --chromosomes 1 --events 8 \
  --species 4 "$dir" >/dev/null || fail "the simulation failed"
cd "$dir"
# The fourth species as a GenBank file, named by its LOCUS line as its
# FASTA heading named it.
python3 - sim4.fa.gz sim4.gb <<'PY'
import gzip, sys
lines = gzip.open(sys.argv[1], "rt").read().split(">")[1].split("\n")
letters = "".join(lines[1:]).lower()
with open(sys.argv[2], "w") as out:
    out.write(f"LOCUS       sim4_chr1   {len(letters)} bp    DNA     linear\nORIGIN\n")
    for at in range(0, len(letters), 60):
        words = [letters[k:k + 10] for k in range(at, min(at + 60, len(letters)), 10)]
        out.write(f"{at + 1:>9} " + " ".join(words) + "\n")
    out.write("//\n")
PY
sed -i 's/sim4\.fa\.gz$/sim4.gb/' config.ini
# The second species in four contigs, as an assembly gives them; the truth
# follows them.
python3 - sim2.fa.gz truth.tsv <<'PY'
import gzip, sys
lines = gzip.open(sys.argv[1], "rt").read().split("\n")
name, letters = lines[0][1:].split()[0], "".join(lines[1:])
bounds = [0, len(letters) // 5, len(letters) // 2, 3 * len(letters) // 4, len(letters)]
contigs = [(f"{name}_c{k + 1}", bounds[k], bounds[k + 1]) for k in range(4)]
with gzip.open(sys.argv[1], "wt") as out:
    for contig, start, end in contigs:
        out.write(f">{contig}\n" + "".join(letters[at:min(at + 60, end)] + "\n" for at in range(start, end, 60)))
truth = []
for line in open(sys.argv[2]):
    f = line.rstrip("\n").split("\t")
    if line.startswith("#length") and f[2] == name:
        truth += [f"#length\t{f[1]}\t{c}\t{e - s}\n" for c, s, e in contigs]
        continue
    if not line.startswith("#") and len(f) == 7 and f[5] == name:
        contig, start, _ = next(c for c in contigs if c[1] <= int(f[6]) < c[2] or c is contigs[-1])
        f[5], f[6] = contig, str(int(f[6]) - start)
        line = "\t".join(f) + "\n"
    truth.append(line)
open(sys.argv[2], "w").write("".join(truth))
PY
rm sim4.fa.gz
expect_status 0 "$TRELVIK_ALIGN" -t 2 config.ini
expect_status 0 "$TRELVIK" config.ini
view=("$TRELVIK_VIEW")
"${view[@]}" blocks --help >help.txt
expect_text help.txt "--multi"

"${view[@]}" blocks --multi --gff "$WORK/gff-" --fasta "$WORK/fasta" config.ini >multi.tsv
expect_line multi.tsv "$(printf '#block\tspecies\tsequence\tstart\tend\tstrand')"
python3 "$TRELVIK_ROOT/scripts/evaluate_blocks.py" truth.tsv multi.tsv --multi --min-recall 0.95 --min-precision 0.95 \
  >"$WORK/eval.txt" || { cat "$WORK/eval.txt" >&2; fail "the occurrences' ends miss the breakpoints"; }
[ "$(grep -c '^sim' "$WORK/eval.txt")" -eq 4 ] || { cat "$WORK/eval.txt" >&2; fail "not every genome evaluated"; }

"${view[@]}" blocks --multi -t 1 config.ini >one-thread.tsv
cmp -s one-thread.tsv multi.tsv || fail "blocks --multi on one thread differs"
"${view[@]}" genome config.ini >genome.txt
# Every block in every genome (the core), numbered from 1 along the first,
# ranges inside their sequences.
awk -F'\t' -v OFS='\t' 'NR == FNR { length_of[$1] = $2; next }
  /^#/ { next }
  {
    if (!($3 in length_of)) { print "unknown sequence: " $0; exit 1 }
    if ($4 >= $5 || $5 > length_of[$3]) { print "bad range: " $0; exit 1 }
    if ($6 != "+" && $6 != "-") { print "bad strand: " $0; exit 1 }
    if ($1 < last || $1 > last + 1) { print "block numbers out of order: " $0; exit 1 }
    last = $1; held[$1 " " $2] = 1; blocks = $1
  }
  END {
    for (b = 1; b <= blocks; ++b)
      for (s = 1; s <= 4; ++s)
        if (!((b " sim" s) in held)) { print "block " b " not in sim" s; exit 1 }
    if (blocks < 20) { print "only " blocks " blocks"; exit 1 }
  }' genome.txt multi.tsv >"$WORK/check.txt" || { cat "$WORK/check.txt" >&2; fail "multi.tsv"; }
awk -F'\t' '$2 == "sim1" && !seen[$1]++ { if ($4 < last) exit 1; last = $4 }' multi.tsv ||
  fail "blocks are not numbered along the first genome"

# Permutations: each genome's occurrences once, in order along it.
"${view[@]}" blocks --multi --permutations config.ini >perm.txt
python3 - multi.tsv perm.txt <<'CHECK' || fail "the permutations are not the occurrences in order"
import collections, sys
along = collections.defaultdict(list)
for line in open(sys.argv[1]):
    if line.startswith("#"):
        continue
    block, species, sequence, start, end, strand = line.rstrip("\n").split("\t")
    along[(species, sequence)].append((int(start), int(block) if strand == "+" else -int(block)))
expected = "".join(f">{s} {q}\n" + " ".join(str(b) for _, b in sorted(along[(s, q)])) + "\n"
                   for s, q in sorted(along, key=lambda k: int(k[0][3:])))
assert open(sys.argv[2]).read() == expected
CHECK

# GFF3: nine columns, 1-based inclusive ranges inside the sequence-region
# lines, unique IDs naming block and copy; bedtools reads it.
for species in sim1 sim2 sim3 sim4; do
  gff="$WORK/gff-$species.gff3"
  [ "$(head -1 "$gff")" = "##gff-version 3" ] || fail "$gff does not begin with ##gff-version 3"
  awk -F'\t' -v s="$species" '
    /^##sequence-region / { split($0, f, " "); end_of[f[2]] = f[4]; next }
    /^#/ { next }
    {
      if (NF != 9 || $2 != "trelvik" || $3 != "syntenic_region" || $6 != "." || $8 != ".") { print "bad line: " $0; exit 1 }
      if (!($1 in end_of) || $4 < 1 || $4 > $5 || $5 > end_of[$1]) { print "bad range: " $0; exit 1 }
      if ($9 !~ "^ID=block[0-9]+\\." s "\\.[0-9]+;Name=block[0-9]+;block=[0-9]+;copy=[0-9]+$") { print "bad attributes: " $0; exit 1 }
      split($9, a, /[=;.]/)
      if (seen[a[2] "." a[4]]++) { print "ID twice: " $0; exit 1 }
      lines++
    }
    END { print lines }' "$gff" >"$WORK/gff-check.txt" || { cat "$WORK/gff-check.txt" >&2; fail "$gff"; }
  [ "$(cat "$WORK/gff-check.txt")" -eq "$(awk -F'\t' -v s="$species" '$2 == s' multi.tsv | wc -l)" ] ||
    fail "$gff does not hold one feature per occurrence"
  # The same places as the table, 1-based.
  cmp -s <(grep -v '^#' "$gff" | awk -F'\t' -v OFS='\t' '{ print $1, $4 - 1, $5, $7 }' | sort) \
    <(awk -F'\t' -v OFS='\t' -v s="$species" '$2 == s { print $3, $4, $5, $6 }' multi.tsv | sort) ||
    fail "$gff and the table differ"
  bedtools sort -i "$gff" >"$WORK/sorted.gff3" || fail "bedtools cannot sort $gff"
  [ "$(grep -vc '^#' "$WORK/sorted.gff3")" -eq "$(cat "$WORK/gff-check.txt")" ] || fail "bedtools lost features of $gff"
done

# FASTA: a file per block, a record per occurrence holding its letters, the
# GenBank species' too.
python3 - multi.tsv "$WORK/fasta" sim1.fa.gz sim2.fa.gz sim3.fa.gz sim4.gb <<'CHECK' || fail "the FASTA records are not the occurrences' letters"
import collections, gzip, os, sys
letters = {}
for path in sys.argv[3:]:
    species = os.path.basename(path).split(".")[0]
    text = gzip.open(path, "rt").read() if path.endswith(".gz") else open(path).read()
    if text.startswith("LOCUS"):
        body = text.split("ORIGIN\n")[1].split("//")[0]
        letters[(species, text.split()[1])] = "".join(c for c in body if c.isalpha()).upper()
    else:
        for record in text.split(">")[1:]:
            heading, body = record.split("\n", 1)
            letters[(species, heading.split()[0])] = "".join(body.split()).upper()
complement = str.maketrans("ACGTN", "TGCAN")
copies = collections.Counter()
records = 0
for line in open(sys.argv[1]):
    if line.startswith("#"):
        continue
    block, species, sequence, start, end, strand = line.rstrip("\n").split("\t")
    copies[(block, species)] += 1
    want = letters[(species, sequence)][int(start):int(end)]
    if strand == "-":
        want = want.translate(complement)[::-1]
    heading = f">block{block}.{species}.{copies[(block, species)]} {sequence}:{int(start) + 1}-{end}({strand})"
    with open(os.path.join(sys.argv[2], f"block{block}.fa")) as fasta:
        text = fasta.read()
    assert heading + "\n" in text, heading
    got = "".join(text.split(heading + "\n")[1].split(">")[0].split())
    assert got == want, (heading, len(got), len(want))
    records += 1
files = sum(1 for name in os.listdir(sys.argv[2]) if name.endswith(".fa"))
assert sum(open(os.path.join(sys.argv[2], n)).read().count(">") for n in os.listdir(sys.argv[2])) == records
assert files == len({b for b, _ in copies}), files
CHECK

# The summary: every genome almost wholly in core blocks.
"${view[@]}" blocks --multi --summary config.ini >summary.txt
expect_text summary.txt "Synteny blocks shared by all 4 species (the core):"
awk '$1 ~ /^sim/ { found++; if ($NF != "%" || $(NF - 1) + 0 < 90) exit 1 } END { exit found != 4 }' summary.txt ||
  { cat summary.txt >&2; fail "a genome under 90 % in core blocks"; }
# Blocks of at least two genomes hold at least what the core does.
"${view[@]}" blocks --multi --min-genomes 2 config.ini >two.tsv
[ "$(grep -vc '^#' two.tsv)" -ge "$(grep -vc '^#' multi.tsv)" ] || fail "--min-genomes 2 gives fewer occurrences"

# Refused command lines, and an unwritable output.
expect_status 1 "${view[@]}" blocks --multi --min-genomes 5 config.ini
expect_text "$WORK/console.txt" "--min-genomes needs a number from 2 to 4"
expect_status 1 "${view[@]}" blocks --multi --min-genomes 1 config.ini
expect_status 1 "${view[@]}" blocks --gff x- config.ini
expect_text "$WORK/console.txt" "are options of blocks --multi"
expect_status 1 "${view[@]}" blocks --multi --pair sim1,sim2 config.ini
expect_status 1 "${view[@]}" edges --multi config.ini
expect_status 1 "${view[@]}" blocks --multi --permutations --summary config.ini
expect_status 3 "${view[@]}" blocks --multi --gff "$WORK/no/such/folder/" config.ini
expect_text "$WORK/console.txt" "cannot be written"
# A sequence file that lost its letters: the FASTA is refused by name.
cp config.ini broken.ini
sed -i 's/sim4\.gb$/short.gb/' broken.ini
head -c 2000 sim4.gb >short.gb
expect_status 2 "${view[@]}" blocks --multi --fasta "$WORK/fasta2" broken.ini
expect_text "$WORK/console.txt" "short.gb"
echo "view_multi_blocks: all checks passed"
