#!/usr/bin/env bash
# The report of the bundled genomes opened from the disk in headless
# chromium (tests/browser/report_check.mjs): each view drawn with no console
# error and no request leaving the file, a box dragged on the dot plot, a
# block clicked, the matrix shaded by identity and by share, and without the
# pairs table by share alone. Screenshots stay in report-screenshots/ beside the programs.
source "$(dirname "$0")/lib.sh"

driver="$TRELVIK_ROOT/tests/browser"
[ -d "$driver/node_modules/playwright-core" ] || fail "no playwright-core in $driver (make deps installs it)"
command -v node >/dev/null || fail "no node on PATH (make deps)"
command -v chromium >/dev/null || fail "no chromium on PATH (make deps installs it)"

node --check "$TRELVIK_ROOT/src/report/page/report.js" || fail "the page's script does not parse"

dir="$(genomes_copy report)"
cd "$dir"
expect_status 0 "$TRELVIK_ALIGN" --jobs 2 config.ini
expect_status 0 "$TRELVIK" config.ini
expect_status 0 "$TRELVIK_VIEW" pairs -o out/pairs.tsv config.ini
expect_status 0 "$TRELVIK_VIEW" tree -o out/tree.nwk config.ini
expect_status 0 "$TRELVIK_VIEW" report -o out/report.html config.ini
expect_status 1 "$TRELVIK_VIEW" report --species sima -o out/refused.html config.ini
expect_text "$WORK/console.txt" "report takes no filters"
[ ! -e out/refused.html ] || fail "a refused report left a file"
# Nothing in the page names a place on the network.
if grep -Eq '(https?:)?//[a-z0-9.-]+\.[a-z]{2,}/' out/report.html; then
  grep -Eo '(https?:)?//[a-z0-9.-]+\.[a-z]{2,}/[^"]*' out/report.html | head -3 >&2
  fail "the report names a network address"
fi

node "$driver/report_check.mjs" out/report.html "$WORK/shots" >"$WORK/browser.txt" 2>&1 ||
  { cat "$WORK/browser.txt" >&2; fail "the report in chromium"; }
cat "$WORK/browser.txt"
# Without trelvik-align's pairs table: no identities, the tree of the shares.
mv out/hits/hits.pairs.tsv "$WORK/"
expect_status 0 "$TRELVIK_VIEW" report -o out/report-no-table.html config.ini
node "$driver/report_check.mjs" out/report-no-table.html "$WORK/shots" --no-table >"$WORK/browser.txt" 2>&1 ||
  { cat "$WORK/browser.txt" >&2; fail "the report without a pairs table in chromium"; }
cat "$WORK/browser.txt"
keep="$(dirname "$TRELVIK")/report-screenshots"
mkdir -p "$keep"
cp "$WORK/shots/"*.png "$keep/"
