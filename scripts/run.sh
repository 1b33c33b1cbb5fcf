#!/usr/bin/env bash
# Sets up this machine, builds KIVO Desktop (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kivo-desktop
exec ./build/release/kivo-desktop
