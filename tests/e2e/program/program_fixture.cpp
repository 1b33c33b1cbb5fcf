/*
 * Gives each test a throwaway directory tree under /tmp, points the per-user environment variables
 * at it, and runs the program's own builder inside the test process. SetUp has to succeed before
 * run_program, because the paths checked afterwards (settings.json, opener.log) all hang from
 * root_. Tests act on pages by sending JavaScript to a window chosen by label, and judge results
 * from the page or from those files. TearDown restores PATH and then hands the tree to a helper
 * process that deletes it again after the test process has ended.
 */
#include "program_fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/startup.h"
#include "config/build_context.h"
#include "fixture.h"
#include "shell/bridge/script_json.h"
#include "shell/testing/testing.h"

// POSIX leaves this declaration to the program; remove_after_exit passes it on so that the helper
// inherits PATH.
extern char** environ;

namespace kivo::e2e {

namespace {

// A file that cannot be opened gives an empty string, so callers that must tell absent from empty
// check for the file first.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The script is chosen by exact match on "/attack", the policy by prefix: "/csp/a" gets the inline
// script together with a policy that forbids it, so window.inlineRan stays undefined there, while
// "/attack" loads its script from the same origin.
HttpResponse stand_in_page(const HttpRequest& request, const std::string& attack_script) {
  if (request.path == "/attack.js") {
    HttpResponse script = html(attack_script);
    script.content_type = "text/javascript";
    return script;
  }
  if (request.path == "/favicon.ico") return {.status = 404, .body = "no"};
  const bool strict = request.path.starts_with("/csp");
  const std::string scripts = request.path == "/attack"
                                  ? "<script src=\"/attack.js\"></script>"
                                  : "<script>window.inlineRan = true;</script>";
  return html(
      "<!doctype html><meta charset=\"utf-8\"><title>KIVO instalación</title><p id=\"ruta\">" +
          request.path + "</p>" + scripts,
      strict ? std::vector<std::pair<std::string, std::string>>{{"Content-Security-Policy",
                                                                 "script-src 'self'"}}
             : std::vector<std::pair<std::string, std::string>>{});
}

// Width and height from a PNG file's header.
shell::Size png_size(const std::filesystem::path& png) {
  std::ifstream in(png, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type (4 bytes each),
  // so width sits at byte 16 and height at byte 20. A missing file leaves the zeros and yields 0
  // by 0.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // PNG integers are big-endian: bytes 00 00 02 1C give 2 * 256 + 28 = 540.
  const auto be32 = [&](int at) {
    return static_cast<int>(header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 |
                            header[at + 3]);
  };
  return {be32(16), be32(20)};
}

// WebKit's network process may still write its cache below the directory until this process
// has gone: remove it now, and once more from a helper that outlives us.
void remove_after_exit(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  // `kill -0` sends no signal and just tells whether the process still exists. The pid and the
  // directory arrive as $1 and $2 instead of being pasted into the text, so they need no shell
  // quoting.
  const std::string script =
      "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; sleep 2; rm -rf \"$2\"";
  const std::string pid = std::to_string(getpid());
  // After `-c` and the script, sh takes the next argument as $0; "cleanup" fills that place so
  // that the pid becomes $1.
  std::string sh = "sh", c = "-c", name = "cleanup", path = dir.string();
  char* argv[] = {sh.data(),
                  c.data(),
                  const_cast<char*>(script.c_str()),
                  name.data(),
                  const_cast<char*>(pid.c_str()),
                  path.data(),
                  nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The helper outlives the test process. Holding on to the inherited output would keep a runner
  // that reads a pipe to its end waiting for it.
  for (const int fd : {0, 1, 2})
    posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
  pid_t child = 0;
  // Not waited for: the helper itself waits for this process to end, so a waitpid here would never
  // return.
  posix_spawnp(&child, "sh", &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
}

}  // namespace

StandIn::StandIn(std::string attack_script)
    : server_(std::make_unique<HttpServer>(
          [script = std::move(attack_script)](const HttpRequest& request) {
            return stand_in_page(request, script);
          })) {}

void ProgramTest::SetUp() {
  // mkdtemp replaces the X's in place, so this must be a writable array, and root_ is taken from
  // it only afterwards.
  char pattern[] = "/tmp/kivo-program-e2e-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  for (const auto* dir : {"home", "config", "data", "cache", "bin"}) {
    std::filesystem::create_directories(root_ / dir);
  }
  setenv("HOME", (root_ / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);

  // The browser hand-off, recorded instead of opening a browser.
  const auto opener = root_ / "bin" / "xdg-open";
  write_file(
      opener,
      "#!/bin/sh\n{ printf 'argc=%s\\n' \"$#\"; for a; do printf '%s\\n' \"$a\"; done; } >> '" +
          (root_ / "opener.log").string() + "'\n");
  // Without the execute bit the PATH search would pass over this file and find the system's
  // xdg-open.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const char* path = getenv("PATH");
  // Copied into a string before the setenv below, which may invalidate the pointer getenv
  // returned.
  saved_path_ = path != nullptr ? path : "/usr/bin:/bin";
  setenv("PATH", ((root_ / "bin").string() + ":" + saved_path_).c_str(), 1);

  if (getenv("KIVO_E2E_KEEP_DISPLAY") == nullptr) {
    auto display = PrivateDisplay::start();
    ASSERT_TRUE(display.has_value()) << display.error();
    display_.emplace(std::move(*display));
  }
}

void ProgramTest::TearDown() {
  // Resetting an empty optional does nothing, which covers runs that kept the caller's display.
  display_.reset();
  // Has to come before remove_after_exit: after remove_opener, PATH holds just the test's bin
  // directory, where neither sh nor the sleep and rm of the cleanup script would be found.
  setenv("PATH", saved_path_.c_str(), 1);
  if (!root_.empty() && getenv("KIVO_E2E_KEEP_HOME") == nullptr) remove_after_exit(root_);
}

// Each call makes a new context and builder, so a second call in one test acts as a second start
// over the same directories. A failed ASSERT here leaves this function, not the calling test.
void ProgramTest::run_program(const std::function<void(shell::App&)>& body) {
  auto context = config::make_context();
  ASSERT_TRUE(context.has_value()) << context.error();
  const auto status = shell::testing::run_app(app::make_builder(), std::move(*context), body);
  ASSERT_TRUE(status.has_value()) << status.error();
  EXPECT_EQ(*status, 0);
}

std::filesystem::path ProgramTest::config_dir() const {
  return root_ / "config" / "com.mareloworks.kivo";
}

std::optional<std::string> ProgramTest::settings_bytes() const {
  if (!std::filesystem::is_regular_file(settings_file())) return std::nullopt;
  return read_file(settings_file());
}

std::string ProgramTest::settings_text(std::string_view address) {
  return "{\n  \"server_url\": " + literal(address) + "\n}";
}

void ProgramTest::store(std::string_view address) const {
  std::filesystem::create_directories(config_dir());
  write_file(settings_file(), settings_text(address));
}

std::string ProgramTest::opener_log() const {
  const auto log = root_ / "opener.log";
  return std::filesystem::exists(log) ? read_file(log) : std::string();
}

void ProgramTest::remove_opener() const {
  std::filesystem::remove(root_ / "bin" / "xdg-open");
  // PATH shrinks to the now emptied bin directory, since the system may have an xdg-open of its
  // own further along.
  setenv("PATH", (root_ / "bin").c_str(), 1);
}

std::string literal(std::string_view text) { return shell::bridge::script_literal(text); }

bool connection_page_ready(shell::App& app, std::string_view label) {
  return wait_js(app, label,
                 "return document.readyState === 'complete' && "
                 "document.activeElement?.id === 'url'",
                 20s);
}

void type_address(shell::App& app, std::string_view label, std::string_view text) {
  // Setting `value` from a script fires no event, so the input event is sent by hand; it bubbles
  // to reach listeners on ancestors too.
  js(app, label,
     "const field = document.getElementById('url'); field.focus(); field.value = " + literal(text) +
         "; field.dispatchEvent(new Event('input', {bubbles: true})); return true;");
}

void click(shell::App& app, std::string_view label, std::string_view element_id) {
  js(app, label, "document.getElementById(" + literal(element_id) + ").click(); return true;");
}

std::string submit_and_read_button(shell::App& app, std::string_view label) {
  // The delay of 300 ms is put in place before the click, and the button is read in the same turn
  // of the page's script. `bind` keeps the native method's receiver. The wrapper stays on the
  // page: a second submit there would wrap it again and wait 600 ms.
  return js(app, label,
            "const handler = window.webkit.messageHandlers.kivo;"
            "const post = handler.postMessage.bind(handler);"
            "handler.postMessage = (message) => setTimeout(() => post(message), 300);"
            "const button = document.getElementById('conectar'); button.click();"
            "return [button.textContent, button.disabled];");
}

ErrorState error_state(shell::App& app, std::string_view label) {
  const auto result = js(app, label,
                         "const e = document.getElementById('error');"
                         "return {text: e.textContent, hidden: e.hidden};");
  // With exceptions off, text that is not JSON parses to a discarded value, which is no object;
  // the raw text then shows up in the test's failure message.
  const auto json = nlohmann::json::parse(result, nullptr, false);
  if (!json.is_object()) return {"not an object: " + result, true};
  return {json.value("text", ""), json.value("hidden", true)};
}

bool wait_for_error(shell::App& app, std::string_view label) {
  return wait_js(app, label, "return !document.getElementById('error').hidden");
}

bool wait_for_switch(shell::App& app, std::string_view prefix) {
  // The second wait starts after the first has succeeded, so a switch may take up to 30 s in all,
  // and a page that never arrives fails after 20 s.
  return shell::testing::wait_for_page(app, "main", prefix, 20s) &&
         shell::testing::wait_until([&] { return app.window("onboarding") == nullptr; }, 10s);
}

// Where screenshots go: the build's artifacts, and a copy for whoever looks at them by hand.
void keep_screenshot(shell::App& app, std::string_view label, const std::string& name,
                     shell::Size size) {
  const std::filesystem::path artifacts = KIVO_E2E_ARTIFACTS_DIR;
  std::filesystem::create_directories(artifacts);
  const auto shot = artifacts / name;
  ASSERT_TRUE(shell::testing::save_screenshot(app, label, shot));
  // The picture is the page and nothing but the page.
  EXPECT_EQ(png_size(shot), size);
  // The second copy is best effort: its errors are swallowed so that they cannot fail a test.
  std::error_code ignored;
  std::filesystem::create_directories("/tmp/kivo-shots", ignored);
  std::filesystem::copy_file(shot, std::filesystem::path("/tmp/kivo-shots") / name,
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

// An absence cannot be waited for, so a fixed time has to do. A plain sleep would block the loop
// that delivers the effects.
void settle() { shell::testing::pump_for(1500ms); }

}  // namespace kivo::e2e
