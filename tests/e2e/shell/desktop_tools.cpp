/*
 * Acts on the desktop from a test process. Child programs inherit the test's environment and are
 * polled inside wait_until, so the event loop keeps turning while they work. Keys, typed text and
 * screenshots go through run_tool, which starts a Tool, waits for it, and leaves a program that
 * outlasts the time-out to the Tool's destructor. The remaining helpers use Xlib, the toolkit's
 * shown windows, /proc and the XDG configuration directly.
 */
#include "desktop_tools.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "shell/testing/testing.h"

// Last: Xlib defines names (None, Status, Bool) that other headers use.
#include <X11/Xlib.h>

extern char** environ;

namespace kivo::e2e {

// The spawn call wants mutable, null-terminated arguments, so args points into a private copy of
// argv. argv must name at least the program.
std::optional<Tool> Tool::start(const std::vector<std::string>& argv) {
  std::vector<std::string> storage = argv;
  std::vector<char*> args;
  args.reserve(storage.size() + 1);
  for (auto& arg : storage) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return std::nullopt;
  return Tool(pid);
}

Tool::~Tool() {
  // A moved-from or already reaped Tool holds -1; signalling its old number could hit an unrelated
  // process that has since received it.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be caught, so this blocking wait only collects the child and leaves no zombie.
  waitpid(pid_, nullptr, 0);
}

std::optional<int> Tool::wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  bool ended = false;
  // Reaped once: the predicate is asked again after it held.
  shell::testing::wait_until(
      [&] { return ended = ended || waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
  if (!ended) return std::nullopt;
  // Ownership ends here: a second wait returns nothing. After a time-out pid_ is kept, so the
  // caller may wait again.
  pid_ = -1;
  // An exit with 3 gives 3; death by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool run_tool(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  auto tool = Tool::start(argv);
  // An empty optional never equals 0, so a time-out counts as failure, like a non-zero exit.
  return tool && tool->wait(timeout) == 0;
}

bool press(const std::string& keys) {
  const bool sent = run_tool({"xdotool", "key", "--clearmodifiers", keys});
  // The keys reach the toolkit through the display: let it handle them.
  shell::testing::pump_for(shell::testing::scaled(200ms));
  return sent;
}

bool type_text(const std::string& text) {
  const bool sent = run_tool({"xdotool", "type", "--delay", "20", text});
  shell::testing::pump_for(200ms);
  return sent;
}

bool close_like_the_window_manager(unsigned long x11_window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = x11_window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, x11_window, False, NoEventMask, &event) != 0;
  // XSendEvent only queues the request; closing the connection flushes it to the server.
  XCloseDisplay(display);
  return sent;
}

bool screenshot(const std::string& name) {
  const std::filesystem::path artifacts = KIVO_E2E_ARTIFACTS_DIR;
  std::error_code ignored;
  std::filesystem::create_directories(artifacts, ignored);
  const auto shot = artifacts / (name + ".png");
  // What was asked last must be on screen first.
  shell::testing::pump_for(shell::testing::scaled(300ms));
  if (!run_tool({"import", "-window", "root", shot.string()})) return false;
  std::filesystem::create_directories("/tmp/kivo-shots", ignored);
  std::filesystem::copy_file(shot, std::filesystem::path("/tmp/kivo-shots") / shot.filename(),
                             std::filesystem::copy_options::overwrite_existing, ignored);
  return true;
}

std::optional<shell::testing::ShownWindow> wait_for_shown(shell::App& app,
                                                          const std::vector<std::string>& texts,
                                                          std::chrono::milliseconds timeout) {
  std::optional<shell::testing::ShownWindow> found;
  shell::testing::wait_until(
      [&] {
        for (auto& window : shell::testing::shown_windows(app)) {
          if (std::ranges::all_of(texts, [&](const std::string& text) {
                // Each text must equal a whole entry of the window, in whatever order; part of a
                // longer sentence does not match.
                return std::ranges::find(window.texts, text) != window.texts.end();
              })) {
            found = std::move(window);
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

std::filesystem::path use_download_folder() {
  // XDG_CONFIG_HOME must be set. With /tmp/t/config the folder becomes /tmp/t/Descargas de prueba,
  // beside the configuration.
  const std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
  auto folder = config.parent_path() / "Descargas de prueba";
  std::filesystem::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << folder.string() << "\"\n";
  return folder;
}

std::vector<pid_t> web_processes() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process may end during the scan: its file then yields no lines, parent stays 0 and it is
    // passed over.
    std::ifstream status(entry.path() / "status");
    std::string line, comm;
    pid_t parent = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) comm = line.substr(line.find_first_not_of(" \t", 5));
      if (line.starts_with("PPid:")) parent = std::stoi(line.substr(5));
    }
    // The kernel keeps 15 characters of a process name, so the 16 of WebKitWebProcess arrive
    // without the last "s".
    if (parent == getpid() && comm.starts_with("WebKitWebProces")) found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace kivo::e2e
