#!/usr/bin/env bash
# Sets up this machine, builds everything (release, warnings as errors) and runs every test:
# unit tests, the page's node tests and the end-to-end tests in real windows under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
# WebKit's accessibility bridge would look for a session bus that a headless run does not have.
export NO_AT_BRIDGE=1
bash scripts/with-xvfb.sh ctest --preset release --timeout 180 "$@"
