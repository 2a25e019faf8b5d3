#!/usr/bin/env bash
# One command from the bundled genome files to every result: trelvik-compare
# into examples/genomes/compare/. A rerun does only what is missing or stale.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cd "$root/examples/genomes"
echo
echo "== One command on the genome files: trelvik-compare *.fa.gz -o compare (in examples/genomes/) =="
"$build/trelvik-compare" sima.fa.gz simb.fa.gz simc.fa.gz simd.fa.gz -o compare
echo
if [ -e compare/report.html ]; then
  echo "The report: open examples/genomes/compare/report.html in a web browser."
fi
echo "Every result is under examples/genomes/compare/:"
echo "  config.ini                       the configuration it wrote (trelvik-view ... config.ini reads it, from any folder)"
echo "  summary.txt, blocks-summary.txt  the graph's figures and what each genome shares in synteny blocks"
echo "  blocks.tsv, blocks/<id>.bed      synteny blocks of every pair, and each genome's side as BED"
echo "  edges.bedpe, genomes/<id>.genome every edge as BEDPE, and the bedtools genome file of each genome"
echo "  heatmap.svg, synteny.svg, degrees.svg, dotplots/<a>_<b>.svg   the pictures"
echo "  pairs.tsv, tree.nwk              each pair's identity and aligned shares, and a neighbour-joining tree of the genomes"
echo "  hits/, graph/, logs/             the hits files, the graph's own files, each step's messages"
