#!/usr/bin/env bash
# The bundled genomes are what scripts/simulate_genomes.py makes, byte for
# byte: the script is their source, and a change to it must not move them
# unnoticed.
source "$(dirname "$0")/lib.sh"

python3 "$TRELVIK_ROOT/scripts/simulate_genomes.py" "$WORK/genomes" > /dev/null
for file in config.ini sima.fa.gz simb.fa.gz simc.fa.gz simd.fa.gz; do
  cmp -s "$WORK/genomes/$file" "$TRELVIK_ROOT/examples/genomes/$file" ||
    fail "examples/genomes/$file differs from what scripts/simulate_genomes.py makes"
done
[ "$(cd "$WORK/genomes" && ls | sort | tr '\n' ' ')" = "config.ini sima.fa.gz simb.fa.gz simc.fa.gz simd.fa.gz " ] ||
  fail "scripts/simulate_genomes.py made other files: $(ls "$WORK/genomes")"
echo "bundled genomes: as the simulation makes them"
