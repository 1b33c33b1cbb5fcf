#!/usr/bin/env bash
# Runs clang-tidy 16 with the repository's .clang-tidy over every translation unit of ours, two
# at a time (LINT_JOBS); any finding fails (WarningsAsErrors). The compile database comes from
# the `lint` preset: clang 16 (so the command lines are the ones clang-tidy understands) with the
# benchmarks and fuzz targets on, configured only, never built.
# A unit found clean before, with the same preprocessed text, command line, .clang-tidy and
# clang-tidy, is not checked again: that memory is kept in LINT_CACHE (default
# ~/.cache/kivo-lint; LINT_CACHE= checks everything).
# An argument narrows the run to the files it matches as a regex: scripts/lint.sh 'url/.*'
set -euo pipefail
cd "$(dirname "$0")/.."
# Configuring again is quick and picks up files added since the last run.
cmake --preset lint >/dev/null

# Our folders only: the generated packaged-asset table and all system headers stay out.
ours="^$PWD/(app|windows|commands|config|server|shell|url|tests|bench|fuzz)/"
export LINT_CACHE="${LINT_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/kivo-lint}"
exec python3 scripts/lint_files.py build/lint "$ours" "${1:-$ours}"
