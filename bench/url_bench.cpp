// Parsing speed over the web-platform-tests inputs. Each iteration parses every input, and its
// base URL from text first, as `new URL(input, base)` does in node_url_bench.mjs.
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "url/url.h"

namespace {

struct Case {
  std::string input;
  std::string base;  // empty: none
  bool failure = false;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> loaded = [] {
    std::ifstream file(KIVO_URLTESTDATA);
    std::vector<Case> out;
    for (const auto& entry : nlohmann::json::parse(file)) {
      if (!entry.is_object()) continue;
      Case c;
      c.input = entry["input"].get<std::string>();
      if (!entry["base"].is_null()) c.base = entry["base"].get<std::string>();
      c.failure = entry.value("failure", false);
      out.push_back(std::move(c));
    }
    return out;
  }();
  return loaded;
}

void parse_cases(benchmark::State& state, bool successful_only) {
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (const Case& c : cases()) {
      if (successful_only && c.failure) continue;
      ++count;
      if (c.base.empty()) {
        auto url = kivo::url::parse(c.input);
        benchmark::DoNotOptimize(url);
      } else {
        const auto base = kivo::url::parse(c.base);
        auto url = kivo::url::parse(c.input, &*base);
        benchmark::DoNotOptimize(url);
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
  state.counters["urls"] = static_cast<double>(count);
}

void BM_ParseAll(benchmark::State& state) { parse_cases(state, false); }
void BM_ParseSuccessful(benchmark::State& state) { parse_cases(state, true); }

// Parsing plus serialising, as reading `href` after `new URL` does.
void BM_ParseSuccessfulHref(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Case& c : cases()) {
      if (c.failure) continue;
      const auto base = c.base.empty() ? std::nullopt : std::optional(*kivo::url::parse(c.base));
      const auto url = kivo::url::parse(c.input, base ? &*base : nullptr);
      bytes += url->href().size();
    }
  }
  benchmark::DoNotOptimize(bytes);
}

BENCHMARK(BM_ParseAll);
BENCHMARK(BM_ParseSuccessful);
BENCHMARK(BM_ParseSuccessfulHref);

}  // namespace

BENCHMARK_MAIN();
