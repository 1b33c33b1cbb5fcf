#!/usr/bin/env bash
# Start-up benchmark: builds kivo-desktop (release) when it is missing, then runs startup.py,
# which starts it, surf and Chromium's app mode in turn on a private Xvfb display.
# Usage: bench/startup.sh [--rounds N] [--apps ours,surf,chromium] [--json FILE] ...
#        (bench/startup.py --help lists every option)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# The peers are large and only the benchmark needs them: installed here, not by the test command.
bash "$root/scripts/setup.sh"
for peer in surf chromium; do
  dpkg-query -W -f='${Status}' "$peer" 2>/dev/null | grep -q "ok installed" || {
    sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$peer"
  }
done
if [ ! -x "$root/build/release/kivo-desktop" ]; then
  (cd "$root" && cmake --preset release >/dev/null &&
    cmake --build --preset release --target kivo-desktop -j2 >/dev/null)
fi
exec python3 "$root/bench/startup.py" "$@"
