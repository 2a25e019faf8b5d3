#!/usr/bin/env bash
# Installs clang and libFuzzer from Debian's packages, once; only fuzzing
# needs them.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" clang libclang-rt-14-dev
