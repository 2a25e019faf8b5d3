#!/usr/bin/env bash
# trelvik-align with pairs side by side and in shards: two pairs at a time
# give the same hits files, hits list and messages as one at a time; shards
# 1/2 and 2/2 write their pairs' hits files and no list, and a plain run
# after them aligns nothing and writes the list of a full run; a failing
# pair stops the pairs after it (their minimap2 killed), leaves no partial
# file, and gives the exit status of one pair at a time.
source "$(dirname "$0")/lib.sh"
: "${TRELVIK_ALIGN:?path of trelvik-align}"
command -v minimap2 >/dev/null || fail "minimap2 is not installed (make deps installs it)"

pairs="sima_simb sima_simc sima_simd simb_simc simb_simd simc_simd"

# Messages without the header (it names the jobs and threads) and the times,
# sorted, since pairs side by side end in any order.
messages() { grep -v '^trelvik-align: 4 species' "$1" | sed -E 's/ \([0-9.]+ s\)$//' | sort; }

# 1. One pair at a time and two: the same files, byte for byte, and messages.
for jobs in 1 2; do
  dir=$(genomes_copy "j$jobs")
  (cd "$dir" && expect_status 0 "$TRELVIK_ALIGN" --jobs "$jobs" config.ini)
  cp "$WORK/console.txt" "$WORK/j$jobs.txt"
  messages "$WORK/j$jobs.txt" > "$WORK/j$jobs.sorted"
done
expect_text "$WORK/j1.txt" "; 1 pair at a time, each by minimap2"
expect_text "$WORK/j2.txt" "; 2 pairs at a time, each by minimap2"
# One at a time, each pair's lines follow its start.
[ "$(grep -A1 -F '[2/6] sima x simc: aligning' "$WORK/j1.txt" | tail -1 | cut -c1-19)" = "[2/6] sima x simc: " ] ||
  fail "one pair at a time, another pair's lines came between a pair's start and its end"
diff -r "$WORK/j1/out" "$WORK/j2/out" || fail "one and two pairs at a time give other files"
cmp -s "$WORK/j1.sorted" "$WORK/j2.sorted" || { diff "$WORK/j1.sorted" "$WORK/j2.sorted" >&2; fail "other messages"; }
expect_text "$WORK/j2.txt" "6 pairs aligned, 0 kept; hits list out/hits/hits.lst names 6 hits files"
for pair in $pairs; do [ -s "$WORK/j1/out/hits/$pair.hits" ] || fail "no hits in $pair.hits"; done

# 2. Shards 1/2 and 2/2 take every other pair of the fixed order and write no
# list; a plain run then finds every hits file and writes the list.
sharded=$(genomes_copy sharded)
(cd "$sharded" && expect_status 0 "$TRELVIK_ALIGN" --shard 1/2 config.ini)
expect_text "$WORK/console.txt" "6 pairs, 3 of them in shard 1/2"
expect_text "$WORK/console.txt" "shard 1/2: 3 pairs aligned, 0 kept; no hits list written"
[ "$(cd "$sharded/out/hits" && ls)" = "$(printf '%s\n' hits.pairs.shard-1-of-2.tsv sima_simb.hits sima_simd.hits simb_simd.hits)" ] ||
  { ls "$sharded/out/hits" >&2; fail "shard 1/2 did not write pairs 1, 3 and 5 alone"; }
(cd "$sharded" && expect_status 0 "$TRELVIK_ALIGN" --shard 2/2 -j 1 config.ini)
expect_text "$WORK/console.txt" "[2/6] sima x simc: aligning"
expect_text "$WORK/console.txt" "[6/6] simc x simd: aligning"
grep -q '\[[135]/6\]' "$WORK/console.txt" && fail "shard 2/2 named a pair of shard 1/2"
[ -e "$sharded/out/hits/hits.lst" ] && fail "a shard wrote the hits list"
(cd "$sharded" && expect_status 0 "$TRELVIK_ALIGN" config.ini)
expect_text "$WORK/console.txt" "0 pairs aligned, 6 kept; hits list out/hits/hits.lst names 6 hits files"
grep -q 'aligning' "$WORK/console.txt" && fail "the run after the shards aligned again"
diff -r "$WORK/j1/out" "$sharded/out" || fail "shards and a full run give other files"
# The shards' tables of their pairs were taken into the one of the hits list.
[ -z "$(find "$sharded/out" -name '*.shard-*')" ] || fail "the shards' pairs tables were left"
# A shard whose pairs are made already aligns nothing.
(cd "$sharded" && expect_status 0 "$TRELVIK_ALIGN" --shard 2/2 config.ini)
expect_text "$WORK/console.txt" "shard 2/2: 0 pairs aligned, 3 kept"
for bad in 0/2 3/2 1/0 x/2 2; do
  (cd "$sharded" && expect_status 1 "$TRELVIK_ALIGN" --shard "$bad" config.ini)
  expect_text "$WORK/console.txt" "--shard takes K/N"
done

# 3. A failing pair. The fake minimap2 runs the real one, but fails for simc
# as query once the pair after it has started, and hangs for simd as query
# until it is killed.
fake="$WORK/fake"
mkdir -p "$fake"
cat > "$fake/minimap2" <<FAKE
#!/bin/sh
for last; do :; done
case "\$last" in
  simc.fa.gz) while [ ! -e "$fake/hanging" ]; do sleep 0.05; done
              echo "[ERROR] fake minimap2 failed" >&2; exit 1 ;;
  simd.fa.gz) touch "$fake/hanging"; echo \$\$ > "$fake/hanging.pid"; exec sleep 300 ;;
esac
exec minimap2 "\$@"
FAKE
chmod +x "$fake/minimap2"
# Two at a time, pairs 2 (sima x simc) and 3 (sima x simd) run together; 1 is kept.
for jobs in 1 2; do
  failing=$(genomes_copy "failing$jobs")
  mkdir -p "$failing/out/hits"
  cp "$WORK/j1/out/hits/sima_simb.hits" "$failing/out/hits/"
  rm -f "$fake/hanging" "$fake/hanging.pid"
  [ "$jobs" -eq 1 ] && touch "$fake/hanging"
  (cd "$failing" && expect_status 4 timeout 120 "$TRELVIK_ALIGN" --jobs "$jobs" --minimap2 "$fake/minimap2" config.ini)
  expect_text "$WORK/console.txt" "[2/6] sima x simc: minimap2 failed (exit status 1); no hits file written"
  expect_text "$WORK/console.txt" "fake minimap2 failed"
  [ "$(cd "$failing/out/hits" && ls -A)" = "sima_simb.hits" ] ||
    { ls -A "$failing/out/hits" >&2; fail "files left after a failing pair (--jobs $jobs)"; }
  [ -z "$(find "$failing" -name '.*.fa')" ] || fail "temporary files left (--jobs $jobs)"
done
# Side by side, the hanging pair after the failing one was stopped, and no
# pair started after the failure.
expect_text "$WORK/console.txt" "[3/6] sima x simd: stopped, as a pair before it failed; no hits file written"
grep -q '\[[456]/6\]' "$WORK/console.txt" && fail "pairs started after a failure"
kill -0 "$(cat "$fake/hanging.pid")" 2>/dev/null && fail "the stopped minimap2 still runs"

echo "align_jobs: all checks passed"
