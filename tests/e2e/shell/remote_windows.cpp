/*
 * Drives a window from outside the program with command-line X tools, and keeps a log of what is
 * passed to the system opener. The window helpers turn a label into an X11 window id, stop if
 * there is none, and build it into a shell command. The opener log works through PATH alone, so
 * only lookups made during the object's life find the script.
 */
#include "remote_windows.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "shell/testing/testing.h"

namespace kivo::e2e {

namespace {

// A failed assertion returns only from this function, so the caller carries on after a failed
// command.
void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::string window_id(shell::App& app, std::string_view label) {
  const auto id = shell::testing::x11_window(app, label);
  return id ? std::to_string(*id) : std::string();
}

}  // namespace

RecordingOpener::RecordingOpener() {
  char pattern[] = "/tmp/kivo-opener-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  root_ = pattern;
  std::filesystem::create_directories(root_ / "bin");
  const auto script = root_ / "bin" / "xdg-open";
  // Running it with arguments a and b appends the lines call, a and b. The temporary stream closes
  // at the end of this statement, so the script is complete before it becomes executable.
  std::ofstream(script)
      << "#!/bin/sh\n{ printf 'call\\n'; for a; do printf '%s\\n' \"$a\"; done; } >> '"
      << (root_ / "calls.log").string() << "'\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const char* path = getenv("PATH");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  saved_path_ = path != nullptr ? path : "/usr/bin:/bin";
  setenv("PATH", ((root_ / "bin").string() + ":" + saved_path_).c_str(), 1);
}

RecordingOpener::~RecordingOpener() {
  setenv("PATH", saved_path_.c_str(), 1);
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

std::vector<std::vector<std::string>> RecordingOpener::calls() const {
  std::vector<std::vector<std::string>> calls;
  // Until the first call there is no log; the stream then fails to open and the result is empty.
  std::ifstream log(root_ / "calls.log");
  std::string line;
  while (std::getline(log, line)) {
    if (line == "call") {
      calls.emplace_back();
    } else if (!calls.empty()) {
      calls.back().push_back(line);
    }
  }
  return calls;
}

void press(shell::App& app, std::string_view label, std::string_view keys) {
  const auto id = window_id(app, label);
  ASSERT_FALSE(id.empty()) << label;
  // With --sync the keys wait until the focus has really moved.
  run("xdotool windowfocus --sync " + id + " key --clearmodifiers " + std::string(keys));
}

void click(shell::App& app, std::string_view label, int button) {
  const auto id = window_id(app, label);
  ASSERT_FALSE(id.empty()) << label;
  // The client size gives the centre, relative to the window: 1280 by 820 is clicked at 640, 410.
  const auto state = shell::testing::window_state(app, label);
  ASSERT_TRUE(state);
  // Below any menu or find bar, well inside the page.
  run("xdotool mousemove --window " + id + " " + std::to_string(state->client.width / 2) + " " +
      std::to_string(state->client.height / 2) + " click " + std::to_string(button));
}

void keep_window_picture(shell::App& app, std::string_view label, const std::string& name) {
  const auto id = window_id(app, label);
  ASSERT_FALSE(id.empty()) << label;
  // The page has drawn a frame since it last changed, and the window has put it on screen.
  shell::testing::eval_js(app, label,
                          "await new Promise(r => requestAnimationFrame(() => "
                          "requestAnimationFrame(r)))");
  shell::testing::pump_for(shell::testing::scaled(std::chrono::milliseconds(300)));
  const std::filesystem::path artifacts = KIVO_E2E_ARTIFACTS_DIR;
  std::filesystem::create_directories(artifacts);
  run("import -window " + id + " " + (artifacts / name).string());
  // The second copy is best effort: its errors are dropped, while a failed capture fails the test.
  std::error_code ignored;
  std::filesystem::create_directories("/tmp/kivo-shots", ignored);
  std::filesystem::copy_file(artifacts / name, std::filesystem::path("/tmp/kivo-shots") / name,
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace kivo::e2e
