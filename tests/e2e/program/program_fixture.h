// The real program (its hooks and its build-time context) run in the test's own process, with a
// private display, its own home and per-user directories, a recording browser opener first on
// PATH, and stand-in installations on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "config/version.h"
#include "http_server.h"
#include "private_display.h"
#include "shell/shell.h"

namespace kivo::e2e {

using namespace std::chrono_literals;

inline constexpr std::string_view connection_page = "kivo://localhost/";
inline constexpr std::string_view example_address = "https://kivo.miempresa.example";
inline constexpr std::string_view invalid_message =
    "La URL no es válida. Ejemplo: https://kivo.miempresa.example";
inline constexpr std::string_view empty_message = "Escribe la URL de tu KIVO.";
inline const std::string about_message =
    "KIVO Desktop " + std::string(config::application_version) + "\n© 2026 Marelo Works";

// A KIVO installation as the main window meets it: every path answers with a small page that
// names its path. Paths starting with "/csp" also send `Content-Security-Policy: script-src
// 'self'` (their inline script then never runs); "/attack" loads /attack.js, given here.
class StandIn {
 public:
  explicit StandIn(std::string attack_script = {});
  std::string origin() const { return server_->origin(); }
  std::string url(std::string_view path) const { return origin() + std::string(path); }
  std::size_t count(const std::string& path) const { return server_->count(path); }
  std::size_t total() const { return server_->requests().size(); }

 private:
  std::unique_ptr<HttpServer> server_;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program until `body` returns, then closes its windows; fails the test unless the
  // loop ended with status 0.
  void run_program(const std::function<void(shell::App&)>& body);

  std::filesystem::path config_dir() const;  // the program's own, below XDG_CONFIG_HOME
  std::filesystem::path settings_file() const { return config_dir() / "settings.json"; }
  // The settings file's bytes; nothing when it is absent or not a regular file.
  std::optional<std::string> settings_bytes() const;
  // The bytes the program writes for `address`.
  static std::string settings_text(std::string_view address);
  // Stores an address as an earlier run of the program would have.
  void store(std::string_view address) const;

  // One line "argc=N" per start of the opener, then one line per argument.
  std::string opener_log() const;
  // The opener goes: nothing named xdg-open is found on PATH any more.
  void remove_opener() const;

 private:
  std::filesystem::path root_;
  std::optional<PrivateDisplay> display_;
  std::string saved_path_;
};

// --- Acting on the connection page as a user would, and looking at it. ---

// JSON text literal for scripts.
std::string literal(std::string_view text);

// Waits until the page in a connection window has run its start-up (the field got the focus).
bool connection_page_ready(shell::App& app, std::string_view label);
// Focuses the address field, replaces its text and tells the page, as typing would.
void type_address(shell::App& app, std::string_view label, std::string_view text);
void click(shell::App& app, std::string_view label, std::string_view element_id);
// Clicks the submit button and reads its text and state right after, as JSON. The page's call
// reaches the native side a moment later, so that the answer is back before a successful save
// closes the window.
std::string submit_and_read_button(shell::App& app, std::string_view label);

// What the error paragraph shows now.
struct ErrorState {
  std::string text;
  bool hidden = true;
};
ErrorState error_state(shell::App& app, std::string_view label);
bool wait_for_error(shell::App& app, std::string_view label);

// The main window shows a page whose address starts with `prefix`, and "onboarding" is gone.
bool wait_for_switch(shell::App& app, std::string_view prefix);

// Saves a picture of the window's page as a test artifact, expecting it to be `size` large.
void keep_screenshot(shell::App& app, std::string_view label, const std::string& name,
                     shell::Size size);

// Lets the loop run long enough for a posted request, a page call or a child process to have
// shown any effect; for checks that something does not happen.
void settle();

}  // namespace kivo::e2e
