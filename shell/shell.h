// The desktop shell as the program sees it: windows found by label, a menu model, page calls,
// and the hooks through which the event loop drives the program. Nothing here knows wxWidgets
// or a web engine; the implementation lives in shell/wx/.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/context.h"

namespace kivo::shell {

using Json = nlohmann::json;

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// What a window shows first: one of our packaged pages ("index.html") or an external address.
struct Page {
  enum class Kind { packaged, external };
  Kind kind = Kind::packaged;
  std::string location;

  static Page packaged(std::string path) { return {Kind::packaged, std::move(path)}; }
  static Page external(std::string url) { return {Kind::external, std::move(url)}; }
  friend bool operator==(const Page&, const Page&) = default;
};

struct WindowSpec {
  std::string label;
  std::string title;
  Page page;
  Size inner;
  Size min_inner;
  bool resizable = true;
  bool centered = false;
};

// A window found by label. Valid only during the call that found it: never keep it.
class Window {
 public:
  virtual std::string_view label() const = 0;
  // Runs the script in the page shown now, through the engine's own call, so that a page's
  // Content-Security-Policy cannot block it. Posted; the outcome is never reported.
  virtual void eval(std::string script) = 0;
  // Handled later by the event loop as a click on the close button would be.
  virtual void request_close() = 0;
  virtual void request_focus() = 0;
  virtual ~Window() = default;
};

struct MenuItem {
  enum class Kind { own, separator, quit, undo, redo, cut, copy, paste, select_all };
  Kind kind = Kind::own;
  std::string id;  // own items only
  std::string text;
  bool enabled = true;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct Submenu {
  std::string title;
  bool enabled = true;
  std::vector<MenuItem> items;
  friend bool operator==(const Submenu&, const Submenu&) = default;
};

struct Menu {
  std::vector<Submenu> submenus;
  friend bool operator==(const Menu&, const Menu&) = default;
};

struct MenuEvent {
  std::string id;
};

// The application handle handed to every hook.
class App {
 public:
  virtual Window* window(std::string_view label) = 0;
  virtual std::expected<void, std::string> create_window(const WindowSpec& spec) = 0;
  // Installs the menu application-wide, replacing any earlier one.
  virtual std::expected<void, std::string> set_menu(const Menu& menu) = 0;
  // The per-user configuration directory of the application; not created here.
  virtual std::expected<std::filesystem::path, std::string> app_config_dir() = 0;
  virtual const PackageInfo& package_info() const = 0;
  virtual ~App() = default;
};

// The answer to a page call: a reply, or a rejection carrying a value (for the program's own
// commands always a plain string).
struct Answer {
  bool rejected = false;
  Json value;

  static Answer reply(Json v) { return {false, std::move(v)}; }
  static Answer reject(Json v) { return {true, std::move(v)}; }
  friend bool operator==(const Answer&, const Answer&) = default;
};

// Returns no answer when the command is not one of the handler's: the shell then rejects the
// call with its own message.
using PageCallHandler =
    std::function<std::optional<Answer>(App&, std::string_view command, const Json& args)>;
using SetupHook = std::function<void(App&)>;
using MenuHandler = std::function<void(App&, const MenuEvent&)>;

// The shell's rejection texts, shared with the program so that argument errors read alike.
std::string unknown_command_message(std::string_view command);
std::string argument_error_message(std::string_view command, std::string_view key,
                                   std::string_view why);
std::string refusal_message(std::string_view command);
// For a page call without a command name, or whose arguments are not an object.
std::string missing_command_message();
std::string arguments_not_object_message(std::string_view command);

struct Builder {
  PageCallHandler page_calls = [](App&, std::string_view, const Json&) {
    return std::optional<Answer>{};
  };
  SetupHook setup = [](App&) {};
  std::vector<MenuHandler> menu_handlers;
};

// Builds the application and runs its event loop on the calling thread. When the loop ends the
// process exits with status 0 from inside it; this returns only when the application cannot be
// built, with the reason.
std::string run(Builder builder, Context context);

}  // namespace kivo::shell
