#!/usr/bin/env bash
# The macOS files of the shell, checked on Linux: every *_mac.mm and every *_mac.cpp that needs no
# wxWidgets is compiled by clang as Objective-C++ with ARC, for syntax and types only, against
# GNUstep's Foundation and AppKit and tests/macos/apple_api.h, which declares the WebKit, Security,
# Network, UserNotifications, CommonCrypto and Dispatch calls our files make, as Apple documents
# them. It cannot prove the macOS build; it catches what breaks most often: a shared C++ interface
# that changed while a macOS file did not, slips of syntax, missing includes.
# Files that include wx are left out and named: wx's macOS headers cannot be had here.
# An argument narrows the run to the files it matches as a regex: scripts/check-macos.sh find
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=${CLANG:-clang++-16}
here=tests/macos

# Apple's framework headers, by the names our files import: each is the one declarations header.
frameworks=$(mktemp -d)
trap 'rm -rf "$frameworks"' EXIT
for header in WebKit/WebKit.h Security/Security.h Network/Network.h \
              UserNotifications/UserNotifications.h CommonCrypto/CommonDigest.h; do
  mkdir -p "$frameworks/$(dirname "$header")"
  echo "#import \"$PWD/$here/apple_api.h\"" >"$frameworks/$header"
done

flags=(
  -fsyntax-only -x objective-c++ -std=c++2b -fobjc-arc -fblocks
  # GNUstep's own runtime, which clang knows, for ARC; Debian builds GNUstep against GCC's
  # runtime headers, which tests/macos/shim makes readable to clang.
  -fobjc-runtime=gnustep-2.0
  # As in CMakeLists.txt: libstdc++ 12 offers std::expected to clang 16 only with this.
  -D__cpp_concepts=202002L -Wno-macro-redefined
  # The warnings of our build, as errors; none from the system's headers.
  -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wno-missing-field-initializers
  -Werror
  -I. -isystem "$frameworks" -isystem "$here/shim" -isystem /usr/include/GNUstep
  -idirafter "$(gcc -print-file-name=include)"
  # Declarations that the C library of macOS has and glibc lacks (renamex_np, OPEN_MAX).
  -include "$here/apple_api.h"
)

# One deployment target: the bundle's minimum is the compiler's (deployment_target.cmake).
if ! grep -A1 '<key>LSMinimumSystemVersion</key>' packaging/macos/Info.plist.in |
     grep -qF '<string>${CMAKE_OSX_DEPLOYMENT_TARGET}</string>'; then
  echo "check-macos: Info.plist.in must take LSMinimumSystemVersion from CMAKE_OSX_DEPLOYMENT_TARGET" >&2
  exit 1
fi

checked=0
failed=0
left_out=()
while IFS= read -r file; do
  [[ $file =~ ${1:-.} ]] || continue
  if grep -q '^#include <wx/' "$file"; then
    left_out+=("$file")
    continue
  fi
  checked=$((checked + 1))
  if ! "$compiler" "${flags[@]}" "$file"; then
    failed=$((failed + 1))
    echo "check-macos: $file does not compile" >&2
  fi
done < <(git ls-files --cached --others --exclude-standard -- 'shell/*_mac.mm' 'shell/*_mac.cpp')

((${#left_out[@]} == 0)) || echo "check-macos: left out (wxWidgets): ${left_out[*]}"
echo "check-macos: $((checked - failed)) passed, $failed failed"
((checked > 0 && failed == 0))
