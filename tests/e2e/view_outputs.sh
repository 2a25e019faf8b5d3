#!/usr/bin/env bash
# trelvik-view on the bundled example: every node and edge of the dump comes
# out once with its coordinates converted on both strands, BEDPE columns are
# valid, the pictures render, and damaged files are refused with a message
# naming them.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing (Debian package librsvg2-bin)"

dir="$WORK/run"
example_copy "$dir"
cd "$dir"
expect_status 0 "$TRELVIK" config.ini
view=("$TRELVIK_VIEW")

"${view[@]}" --version | grep -qx "trelvik-view [0-9]*\.[0-9]*" || fail "--version"
for command in summary nodes edges genome plot; do
  "${view[@]}" "$command" --help | grep -q "^Example" || fail "$command --help has no example"
done

"${view[@]}" summary config.ini >summary.txt
"${view[@]}" nodes config.ini >nodes.tsv
"${view[@]}" edges config.ini >edges.bedpe
"${view[@]}" edges --elements config.ini >elements.bedpe
"${view[@]}" edges --pair hsa,mmu config.ini >pair.bedpe
"${view[@]}" edges --region chr1:1,001-2,000 config.ini >region.bedpe
"${view[@]}" genome config.ini >genome.txt

# The expected lines, from the dump text alone.
python3 - out/dump <<'PY' || fail "trelvik-view outputs differ from the dump"
import collections, sys
dump = sys.argv[1] + "/"
species = [l.split("\t") for l in open(dump + "species.txt").read().splitlines()[1:]]
ids = [s[2] for s in species]
# Sequences are named as their files spell them.
names = [[l[1:].split()[0] for l in open(f"sequences/{f}") if l.startswith(">")] for f in ("hsa.fa", "dre.fa")]
names.insert(1, ["MMU_DEMO1"])
nodes, edges = [], []
top, node_at = {}, {}
for s in range(len(species)):
    for line in open(f"{dump}t{s}.0.txt").read().splitlines()[1:]:
        f = line.split("\t")
        top[(s, int(f[0]))] = names[s][int(f[0])]
    number, current, lines = 0, None, []
    for line in open(f"{dump}{s}.0.txt").read().splitlines():
        f = line.split("\t")
        if f[0] in ("#", "no.") or len(f) == 6:
            continue
        if f[0] != "":
            t, anchor, begin, length = int(f[2]), int(f[3]), int(f[6]), int(f[7])
            current = (s, number, t, anchor, begin, begin + length)
            node_at[(s, t, anchor)] = current
            nodes.append(current + (int(f[8]),))
            number += 1
        else:
            regions = (int(f[6]), int(f[6]) + int(f[7]), int(f[4]), int(f[4]) + int(f[5]))
            edges.append((current, (int(f[1]), int(f[2]), int(f[3])), int(f[7]), regions))
strand = lambda anchor: "-" if anchor < 0 else "+"
want_nodes = collections.Counter(
    f"{ids[s]}\t{top[(s, t)]}\t{n}\t{a}\t{strand(a)}\t{b}\t{e}\t{c}" for s, n, t, a, b, e, c in nodes)
def bedpe(edge, elements):
    (s, n, t, a, b, e), target, length, regions = edge
    ts, tn, tt, ta, tb, te = node_at[target]
    if not elements:
        b, e, tb, te = regions
    return (f"{top[(s, t)]}\t{b}\t{e}\t{top[(ts, tt)]}\t{tb}\t{te}\t{ids[s]}:{n}->{ids[ts]}:{tn}\t{length}"
            f"\t{strand(a)}\t{strand(ta)}")
got_nodes = collections.Counter(open("nodes.tsv").read().splitlines()[1:])
assert got_nodes == want_nodes, f"nodes: {len(got_nodes)} vs {len(want_nodes)}"
# Lines come by species, sequence-file order, then start and end.
for file, elements in (("edges.bedpe", False), ("elements.bedpe", True)):
    lines = open(file).read().splitlines()
    want = collections.Counter(bedpe(e, elements) for e in edges)
    got = collections.Counter(lines)
    assert got == want, f"{file}: {(got - want).most_common(3)} {(want - got).most_common(3)}"
    keys = []
    for line in lines:
        f = line.split("\t")
        s = ids.index(f[6].split(":")[0])
        keys.append((s, names[s].index(f[0]), int(f[1]), int(f[2])))
    assert keys == sorted(keys), f"{file} is not sorted by its first range"
assert any(a < 0 for _, _, _, a, _, _, _ in nodes) and any(a > 0 for _, _, _, a, _, _, _ in nodes), "one strand only"
for line in open("edges.bedpe").read().splitlines():
    f = line.split("\t")
    assert len(f) == 10, line
    assert 0 <= int(f[1]) < int(f[2]) and 0 <= int(f[4]) < int(f[5]), line
    assert f[8] in "+-" and f[9] in "+-" and len(f[8]) == len(f[9]) == 1, line
pair = open("pair.bedpe").read().splitlines()
assert len(pair) == sum(1 for e in edges if e[0][0] == 0 and e[1][0] == 1) > 0
assert all(l.split("\t")[6].startswith("hsa:") and "->mmu:" in l for l in pair)
region = open("region.bedpe").read().splitlines()
assert region and all(l.startswith("chr1\t") and int(l.split("\t")[1]) < 2000 and int(l.split("\t")[2]) > 1000
                      for l in region)
genome = open("genome.txt").read().splitlines()
assert genome == [f"{n}\t{l}" for n, l in zip(names[0] + names[1] + names[2], (4000, 3000, 2500, 5000, 3600, 1800))], genome
summary = open("summary.txt").read()
assert f"  all " in summary and f"{len(nodes)}  " in summary and f"{len(edges)}  " in summary, summary
print(f"{len(nodes)} nodes and {len(edges)} edges agree with the dump")
PY

# The pictures render, written to a file or to standard output alike.
"${view[@]}" plot heatmap -o heatmap.svg config.ini
"${view[@]}" plot dotplot --pair hsa,dre -o dotplot.svg config.ini
"${view[@]}" plot degrees config.ini >degrees.svg
# Zoomed on a stretch of chr1 at a chosen resolution: the edges in view are
# those whose region on chr1 overlaps it, and the ticks are in kb.
"${view[@]}" plot dotplot --pair hsa,dre --x-region chr1:1,001-3,000 --resolution 20 -o zoom.svg config.ini
in_view=$("${view[@]}" edges --pair hsa,dre --region chr1:1,001-3,000 config.ini | wc -l)
all=$("${view[@]}" edges --pair hsa,dre config.ini | wc -l)
[ "$in_view" -gt 0 ] && [ "$in_view" -lt "$all" ] || fail "the window holds $in_view of $all edges: no test"
grep -q "dot plot: $in_view of $all edges in view" zoom.svg || fail "zoomed dot plot: not $in_view of $all edges in view"
grep -q "cells of 20 bases a side" zoom.svg || fail "zoomed dot plot: --resolution 20 not used"
grep -q ">2.0 kb</text>" zoom.svg || fail "zoomed dot plot: no tick labelled in kb"
grep -q "hsa (Homo_sapiens): chr1:1,001-3,000 (2 kb)" zoom.svg || fail "zoomed dot plot: no window in the axis title"
# The heatmap's shares run from 0 to 100 %, with the hits of the HCE counts.
grep -q ">100 %</text>" heatmap.svg && grep -q " hits</text>" heatmap.svg || fail "heatmap: no 0-100 % scale or hits"
for picture in heatmap dotplot degrees zoom; do
  rsvg-convert "$picture.svg" -o "$picture.png" || fail "$picture.svg does not render"
  [ "$(head -c 8 "$picture.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "$picture.png is no PNG"
done

# A dump written in two sections reads the same.
if have_mpi; then
  two="$WORK/two"
  mkdir -p "$two/out"
  cp -r config.ini sequences hits "$two/"
  (cd "$two" && "${MPIRUN[@]}" -np 2 "$TRELVIK_MPI" config.ini >/dev/null)
  [ -e "$two/out/dump/t0.1.txt" ] || fail "no second dump section"
  (cd "$two" && "${view[@]}" nodes config.ini) | cmp -s - nodes.tsv || fail "nodes of a two-section dump differ"
  (cd "$two" && "${view[@]}" edges config.ini) | cmp -s - edges.bedpe || fail "edges of a two-section dump differ"
fi

# refused MESSAGE COMMAND...: exit status 2, nothing on standard output, one
# line on standard error holding MESSAGE.
refused() {
  local message=$1 status=0
  shift
  "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || status=$?
  [ "$status" -eq 2 ] || { cat "$WORK/err.txt" >&2; fail "exit status $status, wanted 2: $*"; }
  [ ! -s "$WORK/out.txt" ] || fail "output written before the refusal: $*"
  # A dump without a manifest is read with a warning before the refusal.
  [ "$(grep -vc '^trelvik-view: warning: the dump has no manifest' "$WORK/err.txt")" -eq 1 ] ||
    { cat "$WORK/err.txt" >&2; fail "not one message: $*"; }
  grep -qF -- "$message" "$WORK/err.txt" || { cat "$WORK/err.txt" >&2; fail "no '$message': $*"; }
}

# poke FILE OFFSET VALUE SIZE: writes a little-endian integer into a file.
poke() {
  python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); f.write(int(sys.argv[3]).to_bytes(int(sys.argv[4]), "little", signed=True))' "$@"
}

mkdir bad
damage_star() { rm -f bad/*.stf; cp out/stars/*.stf bad/; }
damage_star; head -c 30 out/stars/mmu.stf >bad/mmu.stf
refused "bad/mmu.stf: the header gives a file size of $(stat -c %s out/stars/mmu.stf) bytes, the file has 30 (truncated)" \
  "${view[@]}" edges --stars 'bad/*.stf' config.ini
damage_star; poke bad/mmu.stf 0 1481589064 4
refused "bad/mmu.stf: not a star file" "${view[@]}" summary --stars 'bad/*.stf' config.ini
damage_star; poke bad/mmu.stf 32 99999999 8
refused "bad/mmu.stf: node 1: record offset 99999999 lies outside the records" \
  "${view[@]}" edges --stars 'bad/*.stf' config.ini
damage_star; cp out/stars/hsa.stf bad/mmu.stf
refused "bad/mmu.stf: is the star file of species 0, not of mmu" "${view[@]}" edges --stars 'bad/*.stf' config.ini

head -c 100 out/example.hub >bad/example.hub
refused "bad/example.hub: the header gives a file size of $(stat -c %s out/example.hub) bytes, the file has 100 (truncated)" \
  "${view[@]}" nodes --hub bad/example.hub config.ini
cp out/stars/hsa.stf bad/example.hub
refused "bad/example.hub: not a hub file" "${view[@]}" nodes --hub bad/example.hub config.ini
cp out/example.hub bad/example.hub; poke bad/example.hub 24 99999999 8
refused "bad/example.hub: species 1: block offset 99999999 lies outside the blocks" \
  "${view[@]}" edges --hub bad/example.hub config.ini

cp -r out/dump bad/dump
head -n 20 out/dump/1.0.txt >bad/dump/1.0.txt
refused "bad/dump/1.0.txt: does not match the manifest bad/dump/manifest.txt" \
  "${view[@]}" nodes --dump bad/dump/ config.ini
rm bad/dump/manifest.txt
refused "bad/dump/1.0.txt: line 21: Node 4 error" "${view[@]}" nodes --dump bad/dump/ config.ini
refused "nowhere/species.txt: cannot open" "${view[@]}" summary --dump nowhere/ config.ini

# The viewer refuses what a rebuild from the dump refuses, through the same
# readers, naming the file and line: a cut node file, a toplevel out of
# order, a node line of another species, an edge line lost with its count;
# first by the manifest, then (without one) by the readers' own checks.
sed -e 's|^dump .*|dump = bad/dump/|' -e 's|^hubname .*|hubname = bad/rebuilt.hub|' \
  -e 's|^starname .*|starname = bad/stars/*.stf|' -e 's|^logname .*|logname = bad/log|' config.ini >bad.ini
damages=(
  "1.0.txt|line 21: Node 4 error|head -n 20"
  "t0.0.txt|line 3: Sp.0, toplevel 2 out of order (1 expected).|sed 3s/^1\t/2\t/"
  "2.0.txt|line 4: Node line error|sed 4s/^1\t2\t/1\t1\t/"
  "0.0.txt|0.0.txt: Edge count error|sed -e 4s/\t3\$/\t2/ -e 7d"
)
for damage in "${damages[@]}"; do
  IFS='|' read -r file message edit <<<"$damage"
  rm -rf bad/dump; cp -r out/dump bad/dump
  # shellcheck disable=SC2086
  $edit out/dump/$file >bad/dump/$file
  expect_status 21 "$TRELVIK" -u 1 bad.ini
  refused "bad/dump/$file: does not match the manifest" "${view[@]}" nodes --dump bad/dump/ config.ini
  rm bad/dump/manifest.txt
  expect_status 21 "$TRELVIK" -u 1 bad.ini
  refused "bad/dump/$file" "${view[@]}" nodes --dump bad/dump/ config.ini
  refused "$message" "${view[@]}" edges --dump bad/dump/ config.ini
done
# An edge whose own length changed no longer pairs with its reciprocal.
rm -rf bad/dump; cp -r out/dump bad/dump; rm bad/dump/manifest.txt
sed '5s/^\(\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t\)78\t/\177\t/' out/dump/0.0.txt >bad/dump/0.0.txt
cmp -s out/dump/0.0.txt bad/dump/0.0.txt && fail "the edge line was not changed"
expect_status 21 "$TRELVIK" -u 1 bad.ini
refused "bad/dump/0.0.txt" "${view[@]}" edges --dump bad/dump/ config.ini
rm -rf bad/dump; cp -r out/dump bad/dump
expect_status 0 "$TRELVIK" -u 1 bad.ini
# A run stopped among its renames: the viewer waits for the next run to finish them.
touch bad/dump/commit.txt
refused "bad/dump/commit.txt: a run was stopped while its outputs took their names" \
  "${view[@]}" nodes --dump bad/dump/ config.ini
sed 's/^\tTOTAL\t\([0-9]*\)/\tTOTAL\t9\1/' out/hce_counts.txt >bad/hce.txt
refused "bad/hce.txt: line 6: TOTAL of column 1" "${view[@]}" plot heatmap --hce bad/hce.txt config.ini
refused "missing.ini: Cannot open configuration file missing.ini" "${view[@]}" summary missing.ini

expect_status 1 "${view[@]}" edges --pair hsa,xyz config.ini
expect_text "$WORK/console.txt" "no species 'xyz' in this run (it has hsa, mmu, dre)"
expect_status 1 "${view[@]}" edges --region chr1:9-5 config.ini
expect_status 1 "${view[@]}" plot pie config.ini
expect_status 3 "${view[@]}" edges -o /dev/full config.ini
expect_text "$WORK/console.txt" "/dev/full: write error"
expect_status 1 "${view[@]}" plot dotplot --x-region chrZ:1-10 config.ini
expect_text "$WORK/console.txt" "--x-region: no sequence 'chrZ' in hsa"
expect_status 1 "${view[@]}" plot dotplot --resolution 0 config.ini
expect_status 1 "${view[@]}" plot heatmap --file-order config.ini
echo "view outputs: all checks passed"
