// Shared pieces of the shell's end-to-end tests: a small packaged site, a build-time context and
// waiting helpers.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/shell.h"
#include "shell/testing/testing.h"

namespace kivo::e2e {

using namespace std::chrono_literals;

// Files compressed with Brotli now, as the build does for the real pages.
class PackagedFiles {
 public:
  void add(std::string key, std::string content_type, std::string_view text);
  // Valid while this object lives and nothing more is added.
  std::span<const shell::Asset> table();

 private:
  struct File {
    std::string key;
    std::string content_type;
    std::vector<std::uint8_t> brotli;
  };
  std::deque<File> files_;
  std::vector<shell::Asset> assets_;
};

// index.html (with its module script and style sheet) and frame.html. The script carries a tiny
// page library: invoke(cmd, args), window.received for events, window.appLoaded when done.
PackagedFiles standard_site();

// Package "KIVO" 4.3.0, identifier "com.example.kivo-e2e", a 2 × 2 icon, the connection
// windows ("onboarding", "settings") granted the default set for local pages.
shell::Context test_context(std::span<const shell::Asset> assets);

shell::WindowSpec packaged_window(std::string label, std::string title = "KIVO");
shell::WindowSpec external_window(std::string label, std::string url);

// Polls `condition` (the body of an async function returning a boolean) until it holds.
bool wait_js(shell::App& app, std::string_view label, std::string_view condition,
             std::chrono::milliseconds timeout = 10s);

// eval_js, or the error text as the value, for assertions that print what came back.
std::string js(shell::App& app, std::string_view label, std::string_view body);

// Runs this test program again as a process of its own, on the parent's display and directories,
// with only the tests that `gtest_filter` names and `environment` ("NAME=value") added to the
// parent's. Its exit status, or -1 when it could not start or did not exit.
int run_this_program(std::string_view gtest_filter, const std::vector<std::string>& environment);

}  // namespace kivo::e2e
