// The same inputs as url_bench.cpp through Node.js's built-in URL. Prints one JSON line with the
// CPU time of one pass over all inputs, and over the inputs that parse.
import { readFileSync } from "node:fs";

const file = process.argv[2];
const cases = JSON.parse(readFileSync(file, "utf8")).filter((c) => typeof c === "object");
const successful = cases.filter((c) => !c.failure);

function pass(list) {
  let sink = 0;
  for (const c of list) {
    try {
      const url = c.base === null ? new URL(c.input) : new URL(c.input, c.base);
      if (url) sink += 1;
    } catch {
      sink += 1;
    }
  }
  return sink;
}

// CPU time (user + system) in nanoseconds: steadier than wall time on a shared machine, and what
// url_bench's cpu_time reports.
function cpuNs() {
  const { user, system } = process.cpuUsage();
  return (user + system) * 1000;
}

// Runs passes for `seconds` of CPU time after a warm-up; returns nanoseconds per pass, the median
// of three repetitions.
function measure(list, seconds) {
  for (let i = 0; i < 200; i++) pass(list);
  const results = [];
  let sink = 0;
  for (let repetition = 0; repetition < 3; repetition++) {
    let passes = 0;
    const start = cpuNs();
    while (cpuNs() - start < seconds * 1e9) {
      for (let i = 0; i < 50; i++) sink += pass(list);
      passes += 50;
    }
    results.push((cpuNs() - start) / passes);
  }
  if (sink === 0) console.error("nothing parsed");
  return results.sort((a, b) => a - b)[1];
}

const seconds = Number(process.argv[3] ?? 3);
console.log(
  JSON.stringify({
    node: process.version,
    all_ns: measure(cases, seconds),
    all_urls: cases.length,
    successful_ns: measure(successful, seconds),
    successful_urls: successful.length,
  }),
);
