#!/usr/bin/env bash
# URL benchmark: builds url_bench, then times it and Node.js's URL on the web-platform-tests URL
# cases that both accept, alternating the two for several rounds so that a change of load on the
# machine falls on both. Both sides report CPU time per pass, which other load disturbs less
# than wall time.
# Usage: bench/run.sh [build-dir]   (default: build/bench, configured here in Release)
# Cases: $KIVO_WPT_DIR/urltestdata.json, else tests/data/wpt-url/.
# Rounds: $KIVO_BENCH_ROUNDS (default 5), each 2 s of CPU time per side and benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
rounds="${KIVO_BENCH_ROUNDS:-5}"
wpt="${KIVO_WPT_DIR:-$root/tests/data/wpt-url}"
data="$wpt/urltestdata.json"
[ -f "$data" ] || { echo "no $data (set KIVO_WPT_DIR)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_BUILD_APP=OFF \
  -DKIVO_BUILD_TESTS=OFF -DKIVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target url_bench -j2 >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/url_bench" --accepted "$data" >"$work/ours_accepted.json"
node "$root/bench/node_url_bench.mjs" common "$data" "$work/ours_accepted.json" \
  "$work/common.json" >"$work/counts.json"
for _ in $(seq "$rounds"); do
  "$build/bench/url_bench" --benchmark_format=json --benchmark_min_time=2 "$work/common.json" |
    python3 -c 'import json, sys; print(json.dumps(json.load(sys.stdin)["benchmarks"]))' \
      >>"$work/ours.jsonl"
  node "$root/bench/node_url_bench.mjs" time "$work/common.json" 2 >>"$work/node.jsonl"
done

WORK="$work" python3 - <<'PY'
import json, os, statistics
work = os.environ["WORK"]
counts = json.load(open(f"{work}/counts.json"))
node = [json.loads(line) for line in open(f"{work}/node.jsonl")]
ours = [{b["name"]: b["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]] for b in
         json.loads(line)} for line in open(f"{work}/ours.jsonl")]
print(f"{counts['cases']} cases, {counts['expected_to_parse']} expected to parse; kivo::url "
      f"accepts {counts['ours_accepts']} (refuses {counts['ours_refuses_valid']} of those), "
      f"Node accepts {counts['node_accepts']} (refuses {counts['node_refuses_valid']}); "
      f"timed: the {counts['both']} that both accept; {len(node)} alternating rounds, medians")
theirs = [n["ns"] / 1e3 for n in node]
print(f"Node {node[0]['node']} URL (ada {node[0]['ada']}), parse + href: "
      f"{statistics.median(theirs):.1f} us per pass")
for label, name in [("parse + href", "BM_ParseHref"), ("parse only", "BM_Parse")]:
    mine = [o[name] for o in ours]
    ratios = sorted(t / m for t, m in zip(theirs, mine))
    print(f"kivo::url, {label}: {statistics.median(mine):.1f} us per pass; ratio Node/ours "
          f"{statistics.median(theirs) / statistics.median(mine):.2f} "
          f"(per round {ratios[0]:.2f} to {ratios[-1]:.2f})")
PY
