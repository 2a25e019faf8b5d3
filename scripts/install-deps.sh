#!/usr/bin/env bash
# Installs what the build, the tests and the demo need from Debian's packages
# (minimap2, LAST and lastz for trelvik-align, zlib for compressed inputs,
# xxhash for the dump's checksums, bedtools to check BEDPE output, chromium
# for the report's browser test), once; given package names, installs those
# instead. Then the browser test's driver (playwright-core, from npm, locked
# by tests/browser/package-lock.json; it drives the chromium installed here
# and downloads no browser of its own).
set -euo pipefail
packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
  packages=(g++ cmake make libgtest-dev libopenmpi-dev openmpi-bin python3 time librsvg2-bin fonts-dejavu-core
            minimap2 last-align lastz zlib1g-dev libxxhash-dev pkg-config bedtools
            chromium)
fi
need=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages (${need[*]}); run as root or install them first." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ $# -eq 0 ] && [ ! -d "$(dirname "$0")/../tests/browser/node_modules/playwright-core" ]; then
  command -v npm >/dev/null || { echo "npm is missing: the browser test needs Node.js 20 or later with npm (playwright-core asks for it)." >&2; exit 1; }
  echo "Installing the browser test's driver (npm ci in tests/browser)"
  (cd "$(dirname "$0")/../tests/browser" && npm ci --no-audit --no-fund --loglevel=error)
fi
