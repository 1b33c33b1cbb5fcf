// Parsing speed over URL cases in the shape of the web-platform-tests' urltestdata.json. Each
// iteration parses every case, and its base URL from text first, as `new URL(input, base)` does in
// node_url_bench.mjs.
//
//   url_bench --accepted CASES.json            prints the indexes of the cases this parser accepts
//   url_bench [benchmark flags] CASES.json     times parsing, and parsing plus `href`
//
// run.sh times both sides only on the cases that both accept, so that neither side's figure holds
// the cost of a refusal.
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "url/url.h"

namespace {

struct Case {
  std::string input;
  std::optional<std::string> base;
};

// Every object of the file, in order; the strings between them are comments.
std::vector<Case> load(const char* path) {
  std::ifstream file(path);
  std::vector<Case> out;
  for (const auto& entry : nlohmann::json::parse(file)) {
    if (!entry.is_object()) continue;
    Case c{.input = entry["input"].get<std::string>()};
    if (entry.contains("base") && !entry["base"].is_null())
      c.base = entry["base"].get<std::string>();
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<kivo::url::Url> parse(const Case& c) {
  if (!c.base) {
    auto url = kivo::url::parse(c.input);
    return url ? std::optional(std::move(*url)) : std::nullopt;
  }
  const auto base = kivo::url::parse(*c.base);
  if (!base) return std::nullopt;
  auto url = kivo::url::parse(c.input, &*base);
  return url ? std::optional(std::move(*url)) : std::nullopt;
}

void print_accepted(const std::vector<Case>& cases) {
  auto accepted = nlohmann::json::array();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (parse(cases[i])) accepted.push_back(i);
  }
  std::cout << accepted.dump() << '\n';
}

void parse_only(benchmark::State& state, const std::vector<Case>& cases) {
  for (auto _ : state) {
    for (const Case& c : cases) {
      auto url = parse(c);
      benchmark::DoNotOptimize(url);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cases.size()));
  state.counters["urls"] = static_cast<double>(cases.size());
}

// Node's URL serialises `href` as part of parsing; this is the figure to set beside it.
void parse_and_href(benchmark::State& state, const std::vector<Case>& cases) {
  for (auto _ : state) {
    for (const Case& c : cases) {
      const auto url = parse(c);
      auto href = url ? url->href() : std::string();
      benchmark::DoNotOptimize(href);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * cases.size()));
  state.counters["urls"] = static_cast<double>(cases.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--accepted") == 0) {
    print_accepted(load(argv[2]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::cerr
        << "usage: url_bench --accepted CASES.json | url_bench [benchmark flags] CASES.json\n";
    return 2;
  }
  const std::vector<Case> cases = load(argv[1]);
  benchmark::RegisterBenchmark("BM_Parse", [&](benchmark::State& s) { parse_only(s, cases); });
  benchmark::RegisterBenchmark("BM_ParseHref",
                               [&](benchmark::State& s) { parse_and_href(s, cases); });
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
