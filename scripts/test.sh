#!/usr/bin/env bash
# Sets up this machine, builds and runs every test (warnings as errors): the unit tests, the
# page's node tests and the end-to-end tests in real windows, built with AddressSanitizer and
# UBSan (`asan` preset); then the package test on the release build, the one users get. All under
# a private Xvfb. Arguments go to both ctest runs: scripts/test.sh -R Menu
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset asan
cmake --build --preset asan
cmake --preset release
cmake --build --preset release
# WebKit's accessibility bridge would look for a session bus that a headless run does not have.
export NO_AT_BRIDGE=1
bash scripts/with-xvfb.sh bash -c 'ctest --preset asan "$@" && ctest --preset release "$@"' \
  tests "$@"
