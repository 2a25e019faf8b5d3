#!/usr/bin/env bash
# From genome files to a graph on the bundled simulated genomes: trelvik-align
# (minimap2) makes the hits, trelvik builds the graph. Hits files made by an
# earlier run from the same genomes and options are kept.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cd "$root/examples/genomes"
# The hits stay; the graph is made anew.
rm -rf out/dump out/stars out/genomes.hub out/hce_counts.txt out/trvk_log.txt out/trvk_err.log
echo
echo "== From genomes to a graph: examples/genomes (four simulated species) =="
"$build/trelvik-align" config.ini
status=0
"$build/trelvik" config.ini || status=$?
echo
if [ "$status" -ne 0 ]; then
  echo "The genomes run failed with exit code $status; see examples/genomes/out/trvk_log.txt." >&2
  exit "$status"
fi
echo "Outputs of the genomes run, under examples/genomes/out/:"
echo "  hits/<species>_<species>.hits  one hits file per species pair (trelvik-align), hits/hits.lst lists them"
echo "  hits/hits.pairs.tsv            how each hits file was made, and each pair's identity and aligned shares"
echo "  trvk_log.txt, trvk_err.log     the trelvik run's log"
echo "  dump/, stars/, genomes.hub     the graph: text dump, star files, hub file"
echo "  hce_counts.txt                 hits and edges counted per species pair"
