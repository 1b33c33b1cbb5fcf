#!/usr/bin/env bash
# Installs everything a Debian 12 machine needs to build, run and test KIVO Desktop.
# Safe to run again: apt-get and npm ci do nothing when all is in place.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-16 libclang-rt-16-dev
  libwxgtk3.2-dev libwebkit2gtk-4.1-dev
  libicu-dev nlohmann-json3-dev libbrotli-dev libpng-dev libpsl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core dbus-daemon
  clang-format-14 clang-tidy-16 appstream desktop-file-utils
  # The macOS files' compile check (scripts/check-macos.sh): Foundation and AppKit, the blocks
  # and Objective-C runtime headers.
  libgnustep-base-dev libgnustep-gui-dev libblocksruntime-dev libobjc-12-dev
  python3 nodejs
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Debian's nodejs package ships npm separately; a NodeSource build bundles it.
command -v npm >/dev/null || {
  sudo_cmd=(); [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends npm
}

if [ -f web/package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
