// The shell's own page-library operations ("window.title", "path.join", ...), answered from facts
// that the running shell supplies. Sizes and positions are reported in physical pixels: logical
// values times the scale factor, which is reported on its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge/events.h"
#include "shell/shell.h"
#include "shell/store/user_dirs.h"

namespace kivo::shell::bridge {

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  Point position;
  Size size;
};

struct MonitorFacts {
  std::string name;
  Rect area;       // logical
  Rect work_area;  // logical
  double scale_factor = 1.0;
};

struct WindowFacts {
  std::string title;
  Size inner;            // logical
  Size outer;            // logical
  Point inner_position;  // logical, on the screen
  Point outer_position;  // logical, on the screen
  Rect webview;          // logical, within the content area
  double scale_factor = 1.0;
  std::optional<std::size_t> monitor;  // index into OperationHost::monitors()
  bool focused = false;
  bool visible = false;
  bool resizable = false;
  bool maximized = false;
  bool minimized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool closable = true;
  bool maximizable = false;
  bool minimizable = true;
  bool enabled = true;
  bool always_on_top = false;
};

// What the operations need of the running shell.
class OperationHost {
 public:
  virtual const PackageInfo& package() const = 0;
  virtual std::string shell_version() const = 0;
  virtual std::vector<std::string> window_labels() const = 0;  // every window holds one webview
  virtual std::optional<WindowFacts> window_facts(std::string_view label) const = 0;
  virtual bool dark_theme() const = 0;
  virtual Point cursor_position() const = 0;               // logical
  virtual std::vector<MonitorFacts> monitors() const = 0;  // the primary one first
  virtual std::optional<std::size_t> monitor_at(Point logical) const = 0;
  virtual void toggle_maximize(std::string_view label) = 0;
  // Runs the script in the page of the window, later, from the event loop.
  virtual void post_script(std::string_view label, std::string script) = 0;
  // Only windows that show our own pages receive events.
  virtual bool shows_own_pages(std::string_view label) const = 0;
  virtual EventListeners& listeners() = 0;
  virtual store::UserEnvironment environment() const = 0;
  virtual std::filesystem::path working_directory() const = 0;
  virtual ~OperationHost() = default;
};

struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
};

// "Operación no disponible en esta plataforma: <key>"
std::string unavailable_message(std::string_view key);

// Runs one granted operation. Argument errors and unserved operations are rejections with a
// plain string.
Answer run_operation(OperationHost& host, const Caller& caller, std::string_view key,
                     const Json& args);

}  // namespace kivo::shell::bridge
