#!/usr/bin/env bash
# Builds url_bench, runs it and Node.js's URL on the same inputs, and prints both and the ratio.
# Both sides report CPU time per pass (median of three), which other load on the machine disturbs
# less than wall time.
# Usage: bench/run.sh [build-dir]   (default: build/bench, configured here in Release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
data="${KIVO_WPT_DIR:-$root/tests/data/wpt-url}/urltestdata.json"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_BUILD_APP=OFF \
  -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=ON -DKIVO_WPT_DIR="$(dirname "$data")" >/dev/null
cmake --build "$build" --target url_bench -j2 >/dev/null

ours="$("$build/bench/url_bench" --benchmark_format=json --benchmark_min_time=3 \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true)"
node_line="$(node "$root/bench/node_url_bench.mjs" "$data" 2)"

OURS="$ours" NODE="$node_line" python3 - <<'PY'
import json, os
ours = {b["name"]: b for b in json.loads(os.environ["OURS"])["benchmarks"]}
node = json.loads(os.environ["NODE"])
def ns(name):
    b = ours[name + "_median"]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["cpu_time"] * scale
for label, name, key, urls in [
    ("all inputs", "BM_ParseAll", "all_ns", node["all_urls"]),
    ("inputs that parse", "BM_ParseSuccessful", "successful_ns", node["successful_urls"]),
]:
    mine, theirs = ns(name), node[key]
    print(f"{label} ({urls} URLs per pass): kivo::url {mine / 1e3:.1f} us, "
          f"Node {node['node']} URL {theirs / 1e3:.1f} us, "
          f"ratio Node/ours {theirs / mine:.2f}")
PY
