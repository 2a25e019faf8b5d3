#!/usr/bin/env bash
# Runs that end "Completed OK" write what their own readers read: hits used
# as the hits reader uses them (past a toplevel's end, before its start, on
# a record without letters, long reverse-strand hits whose nodes could merge
# past a 16-bit offset), common 0 and minlen 0, strands distinct or not.
# Each run is read back by `trelvik -u 1` and every trelvik-view command;
# the BEDPE lines lie on their sequences (bedtools checks them against the
# genome file), and the lines left out are counted on standard error.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_VIEW:?path of trelvik-view}"
command -v bedtools >/dev/null || fail "bedtools is missing (Debian package bedtools)"
view=("$TRELVIK_VIEW")

# The tiny fixture: species 1 holds s1 (20 letters) and s2 (900), species 7
# one sequence of 1200. Hits are written in forward coordinates below.
hit() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t0\t1.0\n' "$@"; }

# case NAME SETTINGS EDGES_LEFT_OUT NODES_LEFT_OUT: hits on stdin; SETTINGS
# are lines added to [trelvik]. Every case is complete and read back.
case_run() {
  local name=$1 settings=$2 edges_out=$3 nodes_out=$4
  local dir
  echo "case: $name" >&2
  dir=$(fresh_copy tiny)
  cat >"$dir/hits/a.hits"
  [ -z "${SEQUENCE_CHANGE:-}" ] || (cd "$dir" && eval "$SEQUENCE_CHANGE")
  printf '%s\n' "$settings" | sed '/^$/d' >"$dir/extra.ini"
  sed -i "/^dump = /r $dir/extra.ini" "$dir/config.ini"
  sed -i 's|^hubname = .*|hubname = out/tiny.hub\nhcecount = out/hce.txt|' "$dir/config.ini"
  cd "$dir"
  "$TRELVIK" config.ini >run.txt 2>&1 || { cat run.txt >&2; fail "$name: the run failed"; }
  grep -q "Completed OK" run.txt || fail "$name: not Completed OK"
  "$TRELVIK" -u 1 config.ini >again.txt 2>&1 || { cat again.txt >&2; fail "$name: trelvik -u 1 refused the run"; }
  for command in summary nodes edges "edges --elements" genome blocks "blocks --summary" \
    "blocks --bed-prefix out/bed-" "plot heatmap" "plot dotplot" "plot degrees" "plot synteny"; do
    # shellcheck disable=SC2086
    "${view[@]}" $command config.ini >"out/view.txt" 2>"out/view.err" ||
      { cat out/view.err >&2; fail "$name: trelvik-view $command refused the run"; }
  done
  "${view[@]}" genome config.ini >genome.txt
  "${view[@]}" edges config.ini >edges.bedpe 2>edges.err
  "${view[@]}" nodes config.ini >nodes.tsv 2>nodes.err
  # bedtools: every range of every BEDPE and node line lies on its sequence.
  awk -v OFS='\t' '$2 > 0 { print $1, 0, $2 }' genome.txt >sequences.bed
  for side in "1,2,3" "4,5,6"; do
    cut -f"$side" edges.bedpe | bedtools intersect -a - -b sequences.bed -f 1.0 -u >inside.bed
    [ "$(wc -l <inside.bed)" -eq "$(wc -l <edges.bedpe)" ] || { cat edges.bedpe >&2; fail "$name: a BEDPE range off its sequence"; }
  done
  if [ "$edges_out" -eq 0 ]; then
    [ ! -s edges.err ] || { cat edges.err >&2; fail "$name: edges warned"; }
  else
    expect_line edges.err "trelvik-view: left out $edges_out edges whose regions lie outside their sequences (bedtools would refuse them)"
  fi
  if [ "$nodes_out" -eq 0 ]; then
    [ ! -s nodes.err ] || { cat nodes.err >&2; fail "$name: nodes warned"; }
  else
    expect_text nodes.err "trelvik-view: left out $nodes_out node"
  fi
  cd - >/dev/null
}

# Forward side 1 at letters 1701-1800 of s2, 900 letters long.
hit 1 2 3501 100 7 1 501 100 1 | case_run "past the end" "" 2 1
# Side 1 at position -1 (letters -50 to 49), reverse side 2 past the end of
# its 1200 letters (forward letters -250 to -151), both used as given.
hit 1 2 -1 100 7 1 501 100 1 | case_run "position -1" "" 2 1
hit 1 2 301 100 7 1 2801 100 -1 | case_run "reverse strand past the end" "" 2 1
hit 1 2 -19 100 7 1 2801 100 -1 | case_run "before the start, strands not distinct" "distinct = no" 2 2
# Two regions before and after the start of s2 merge into one node, its
# anchor below 0, while strands are not told apart: the edges to the second
# still find their records.
{ hit 1 2 -19 100 7 1 501 100 1; hit 1 2 61 100 7 1 901 100 1; } |
  case_run "before and after the start merged" "distinct = no" 4 1
# A forward and a reverse-strand region with one key, -99: letters -149 to
# -50 of s2, before its start, and reverse-strand letters 0 to 199. The
# node's element range is empty by 51 letters.
{ hit 1 2 -197 100 7 1 501 100 1; hit 7 1 901 200 1 2 1601 200 -1; } |
  case_run "one key on both sides of the start" "" 2 1
# A last record without letters, and a hit on it.
SEQUENCE_CHANGE="printf '>s3 none\n' >>seq/one.fa" \
  case_run "record without letters" "" 2 1 < <(hit 1 3 201 100 7 1 501 100 1; hit 1 2 301 100 7 1 501 100 1)
# common 0: regions 100-199 and 200-299 of s2 just touch and merge, so the
# node's element range holds no letter.
{ hit 1 2 301 100 7 1 501 100 1; hit 1 2 501 100 7 1 1001 100 1; } | case_run "common 0" "common = 0" 0 0
# minlen 0: a hit of no letters.
{ hit 1 2 301 0 7 1 501 0 1; hit 1 2 601 100 7 1 901 100 1; } | case_run "minlen 0" "minlen = 0" 0 0
# Two long reverse-strand hits within a toplevel of 70,000 letters, their
# reverse sides at forward letters 33,618-66,384 and 968-33,667,
# overlapping by 50 letters: the second's start lies 49,033 letters before the first's
# centre, past what an edge's offset holds, so the two stay apart.
SEQUENCE_CHANGE="python3 -c \"print('>long'); print('A' * 70000)\" >seq/two.fa" \
  case_run "long reverse-strand hits" "" 0 0 < <(
    hit 7 1 32768 32767 7 1 40000 32767 -1
    hit 7 1 32901 32700 7 1 105367 32700 -1)

# A region so far before its toplevel's start that its offset would wrap is
# refused with the line, before anything is written.
dir=$(fresh_copy tiny)
hit 1 2 -40001 100 7 1 501 100 1 >"$dir/hits/a.hits"
cd "$dir"
expect_status 3 "$TRELVIK" config.ini
expect_text "$WORK/console.txt" "Hit past the limits in hits file hits/a.hits, line=1: side 1 starts at -20051"
[ ! -e out/tiny.hub ] || fail "a refused run wrote its hub"

# The same on 2 and 3 processes: a node before the start that absorbs the
# next one is relinked, the dump of N sections is read back, and the limit
# stops every process at the same line.
if have_mpi; then
  for n in 2 3; do
    dir=$(fresh_copy tiny)
    { hit 1 2 -19 100 7 1 501 100 1; hit 1 2 61 100 7 1 901 100 1; hit 1 2 -1 100 7 1 2801 100 -1; } >"$dir/hits/a.hits"
    sed -i 's/^dump = .*/&\ndistinct = no/' "$dir/config.ini"
    cd "$dir"
    expect_status 0 "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI" config.ini
    expect_status 0 "$TRELVIK" -u "$n" config.ini
    expect_status 0 "${view[@]}" edges config.ini
    expect_text "$WORK/console.txt" "left out 6 edges whose regions lie outside their sequences"
    hit 1 2 -40001 100 7 1 501 100 1 >>hits/a.hits
    expect_status 3 "${MPIRUN[@]}" -np "$n" "$TRELVIK_MPI" config.ini
    expect_text "$WORK/console.txt" "Hit past the limits in hits file hits/a.hits, line=4: side 1 starts at -20051"
  done
fi
