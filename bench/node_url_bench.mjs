// The Node.js side of the URL benchmark (see run.sh).
//
//   node node_url_bench.mjs common WPT.json OURS_ACCEPTED.json OUT.json
//     writes to OUT.json the cases of WPT.json that both Node's URL and our parser accept
//     (OURS_ACCEPTED.json: the indexes from `url_bench --accepted`) and prints the counts;
//   node node_url_bench.mjs time CASES.json [seconds]
//     prints the CPU time of one pass of `new URL` over every case (after `seconds` of passes).
import { readFileSync, writeFileSync } from "node:fs";

const casesOf = (file) =>
  JSON.parse(readFileSync(file, "utf8")).filter((c) => typeof c === "object");

function parse(c) {
  return c.base === null || c.base === undefined ? new URL(c.input) : new URL(c.input, c.base);
}

function accepts(c) {
  try {
    parse(c);
    return true;
  } catch {
    return false;
  }
}

function common(wptFile, oursFile, outFile) {
  const cases = casesOf(wptFile);
  const ours = new Set(JSON.parse(readFileSync(oursFile, "utf8")));
  const node = new Set(cases.flatMap((c, i) => (accepts(c) ? [i] : [])));
  const both = cases.filter((_, i) => ours.has(i) && node.has(i));
  writeFileSync(outFile, JSON.stringify(both.map(({ input, base }) => ({ input, base }))));
  const expected = cases.filter((c) => !c.failure).length;
  console.log(
    JSON.stringify({
      cases: cases.length,
      expected_to_parse: expected,
      ours_accepts: ours.size,
      node_accepts: node.size,
      // Inputs expected to parse that one side refuses.
      ours_refuses_valid: cases.filter((c, i) => !c.failure && !ours.has(i)).length,
      node_refuses_valid: cases.filter((c, i) => !c.failure && !node.has(i)).length,
      both: both.length,
    }),
  );
}

// Node builds `href` while parsing; reading it here costs a field load.
function pass(cases) {
  let sink = 0;
  for (const c of cases) sink += parse(c).href.length;
  return sink;
}

// CPU time (user + system) in nanoseconds: steadier than wall time on a shared machine, and what
// url_bench's cpu_time reports.
function cpuNs() {
  const { user, system } = process.cpuUsage();
  return (user + system) * 1000;
}

// Runs passes for `seconds` of CPU time after a warm-up; returns nanoseconds per pass.
function measure(cases, seconds) {
  let sink = 0;
  for (let i = 0; i < 200; i++) sink += pass(cases);
  let passes = 0;
  const start = cpuNs();
  while (cpuNs() - start < seconds * 1e9) {
    for (let i = 0; i < 50; i++) sink += pass(cases);
    passes += 50;
  }
  const ns = (cpuNs() - start) / passes;
  if (sink === 0) console.error("nothing parsed");
  return ns;
}

const [mode, ...args] = process.argv.slice(2);
if (mode === "common" && args.length === 3) {
  common(...args);
} else if (mode === "time" && args.length >= 1) {
  const cases = casesOf(args[0]);
  const ns = measure(cases, Number(args[1] ?? 2));
  console.log(JSON.stringify({ node: process.version, ada: process.versions.ada, ns, urls: cases.length }));
} else {
  console.error("usage: node_url_bench.mjs common WPT OURS_ACCEPTED OUT | time CASES [seconds]");
  process.exit(2);
}
