#!/usr/bin/env bash
# Builds url_bench and times it and Node.js's URL on the web-platform-tests URL cases that both
# accept, and prints both figures and the ratio. Both sides report CPU time per pass (median of
# three), which other load on the machine disturbs less than wall time.
# Usage: bench/run.sh [build-dir]   (default: build/bench, configured here in Release)
# The cases: $KIVO_WPT_DIR/urltestdata.json, else tests/data/wpt-url/, else ../shared/testdata/wpt-url/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
if [ -n "${KIVO_WPT_DIR:-}" ]; then
  wpt="$KIVO_WPT_DIR"
elif [ -d "$root/tests/data/wpt-url" ]; then
  wpt="$root/tests/data/wpt-url"
else
  wpt="$root/../shared/testdata/wpt-url"
fi
data="$wpt/urltestdata.json"
[ -f "$data" ] || { echo "no $data (set KIVO_WPT_DIR)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_BUILD_APP=OFF \
  -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target url_bench -j2 >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/url_bench" --accepted "$data" >"$work/ours_accepted.json"
counts="$(node "$root/bench/node_url_bench.mjs" common "$data" "$work/ours_accepted.json" \
  "$work/common.json")"
ours="$("$build/bench/url_bench" --benchmark_format=json --benchmark_min_time=3 \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$work/common.json")"
node_line="$(node "$root/bench/node_url_bench.mjs" time "$work/common.json" 3)"

COUNTS="$counts" OURS="$ours" NODE="$node_line" python3 - <<'PY'
import json, os
counts = json.loads(os.environ["COUNTS"])
ours = {b["name"]: b for b in json.loads(os.environ["OURS"])["benchmarks"]}
node = json.loads(os.environ["NODE"])
def us(name):
    b = ours[name + "_median"]
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[b["time_unit"]]
    return b["cpu_time"] * scale
print(f"{counts['cases']} cases, {counts['expected_to_parse']} expected to parse; "
      f"kivo::url accepts {counts['ours_accepts']} (refuses {counts['ours_refuses_valid']} of those "
      f"expected), Node accepts {counts['node_accepts']} (refuses "
      f"{counts['node_refuses_valid']}); timed: the {counts['both']} that both accept")
theirs = node["ns"] / 1e3
print(f"Node {node['node']} URL (ada {node['ada']}), parse + href: {theirs:.1f} us per pass")
for label, name in [("parse + href", "BM_ParseHref"), ("parse only", "BM_Parse")]:
    mine = us(name)
    print(f"kivo::url, {label}: {mine:.1f} us per pass, ratio Node/ours {theirs / mine:.2f}")
PY
