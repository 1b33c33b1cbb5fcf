#!/usr/bin/env bash
# Fails when a C, C++ or Objective-C++ file of ours differs from what clang-format 14 makes of it
# with the repository's .clang-format. To fix: clang-format-14 -i <file>...
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-14}

# Tracked and new (not ignored) files, so a file not yet committed is checked too.
files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard -- \
           {app,windows,commands,config,server,shell,url,tests,bench,fuzz}/{'*.cpp','*.h','*.mm','*.c'})
((${#files[@]})) || { echo "format-check: no source files found" >&2; exit 1; }
"$clang_format" --dry-run --Werror "${files[@]}"
echo "format-check: ${#files[@]} files as clang-format writes them"
