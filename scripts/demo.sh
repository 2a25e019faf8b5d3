#!/usr/bin/env bash
# Runs the serial program on the bundled example and says where the outputs are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cd "$root/examples"
rm -rf out
mkdir -p out
status=0
"$build/trelvik" config.ini || status=$?
echo
if [ "$status" -ne 0 ]; then
  echo "The example run failed with exit code $status; see examples/out/trvk_log.txt." >&2
  exit "$status"
fi
echo "Outputs of the example run, under examples/out/:"
echo "  trvk_log.txt, trvk_err.log   the run's log (progress lines and measurements)"
echo "  dump/                        the graph as text: species.txt, t<species>.<section>.txt, <species>.<section>.txt"
echo "  stars/<organism>.stf         one binary star file (adjacency list) per species"
echo "  example.hub                  the binary hub file (every node of every species)"
echo "  hce_counts.txt               hits and edges counted per species pair"

# The whole path from genome files: trelvik-align, then trelvik.
bash "$root/scripts/demo-genomes.sh" "$build"

# Pictures of the genomes' graph next to its outputs, and its summary.
cd "$root/examples/genomes"
view="$build/trelvik-view"
"$view" plot heatmap -o out/heatmap.svg config.ini
"$view" plot dotplot --pair sima,simb -o out/dotplot.svg config.ini
"$view" plot degrees -o out/degrees.svg config.ini
"$view" plot synteny -o out/synteny.svg config.ini
"$view" edges -o out/edges.bedpe config.ini
"$view" blocks -o out/blocks.tsv config.ini
"$view" report -o out/report.html config.ini
echo "  heatmap.svg, dotplot.svg, degrees.svg, synteny.svg   pictures of the graph (trelvik-view plot)"
echo "  edges.bedpe                    every edge as a BEDPE line (trelvik-view edges; for bedtools pairtobed)"
echo "  blocks.tsv                     synteny blocks of every species pair (trelvik-view blocks)"
echo "  report.html                    all of it in one page: open it in a web browser (trelvik-view report)"
echo
echo "Summary of the graph (trelvik-view summary config.ini, run in examples/genomes/):"
echo
"$view" summary config.ini
echo
echo "Synteny blocks of the genomes (trelvik-view blocks --summary config.ini):"
echo
"$view" blocks --summary config.ini

# The same path in one command, with every result in one folder.
bash "$root/scripts/demo-compare.sh" "$build"
