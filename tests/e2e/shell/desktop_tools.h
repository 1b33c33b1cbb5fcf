// Real input and whole-display pictures for the shell's end-to-end tests: xdotool for keys,
// ImageMagick's import for screenshots, run as child processes while the event loop goes on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {

using namespace std::chrono_literals;

// A program started without a shell, on the test's display. Killed, if still running, when it
// goes.
class Tool {
 public:
  static std::optional<Tool> start(const std::vector<std::string>& argv);
  Tool(Tool&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  Tool& operator=(Tool&&) = delete;
  ~Tool();
  // Lets the event loop run until the program ends: its exit status, or nothing on time-out.
  std::optional<int> wait(std::chrono::milliseconds timeout = 10s);

 private:
  explicit Tool(pid_t pid) : pid_(pid) {}
  pid_t pid_ = -1;
};

// Runs the program to its end while the event loop goes on; true when it exits with 0.
bool run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 10s);
// Real keys ("Return", "alt+p", "ctrl+q") to whatever window has the keyboard.
bool press(const std::string& keys);
bool type_text(const std::string& text);

// Asks the X window to close as a window manager does for a click on its close button
// (WM_DELETE_WINDOW); there is no window manager on the test's display.
bool close_like_the_window_manager(unsigned long x11_window);

// The whole display, dialogs and bars included, into the build's artifacts (and a copy in
// /tmp/kivo-shots for people to look at).
bool screenshot(const std::string& name);

// Waits until a window that is none of the program's shows all of `texts` among its own.
std::optional<shell::testing::ShownWindow> wait_for_shown(shell::App& app,
                                                          const std::vector<std::string>& texts,
                                                          std::chrono::milliseconds timeout = 10s);

// A folder of its own under the test's temporary home, made as the download folder through
// user-dirs.dirs (XDG_CONFIG_HOME), not yet created.
std::filesystem::path use_download_folder();

// The engine's web processes that this process started.
std::vector<pid_t> web_processes();

}  // namespace kivo::e2e
