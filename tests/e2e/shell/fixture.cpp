/*
 * Builds what the end-to-end tests run against: a small brotli-compressed site, a context that
 * serves it, window specs, and ways to run JavaScript in a window. A test keeps the PackagedFiles
 * from standard_site in a variable and hands its table to test_context, since the table is a view
 * into that object. wait_js and js evaluate scripts in a window found by label, while
 * run_this_program runs chosen tests of the same binary in a separate process.
 */
#include "fixture.h"

#include <brotli/encode.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>

#include "shell/bridge/permissions.h"

extern char** environ;

namespace kivo::e2e {

void PackagedFiles::add(std::string key, std::string content_type, std::string_view text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // Goes in as the buffer's capacity and comes back as the compressed length, to which the buffer
  // is then cut.
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                        text.size(), reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  files_.push_back({std::move(key), std::move(content_type), std::move(out)});
}

// Rebuilds assets_ on each call, so a later call, or the end of this object, invalidates the span
// returned earlier.
std::span<const shell::Asset> PackagedFiles::table() {
  assets_.clear();
  for (const auto& file : files_) assets_.push_back({file.key, file.content_type, file.brotli});
  return assets_;
}

PackagedFiles standard_site() {
  PackagedFiles site;
  // The inline script runs while the head is parsed, before the deferred module, so labelInHead
  // records whether __KIVO_SHELL__ was already there at that point, and null if not.
  site.add("/index.html", "text/html", R"(<!doctype html>
<html lang="es"><head><meta charset="utf-8"><title>Conexión</title>
<link rel="stylesheet" href="/assets/app.css">
<script>window.labelInHead = window.__KIVO_SHELL__ ? window.__KIVO_SHELL__.label : null;</script>
<script type="module" crossorigin src="/assets/app.js"></script>
</head><body><p id="mensaje">Conectar</p><input id="direccion"></body></html>)");
  // The page's half of the bridge. The first invoke takes id 1, parks its resolve and reject in
  // pending and posts the id with the command; __KIVO_SETTLE__(1, true, value) then resolves that
  // promise. The entry is removed first, so a second answer for the same id does nothing.
  // appLoaded is set last: once it is true, the functions above exist.
  site.add("/assets/app.js", "text/javascript", R"(
const pending = new Map();
let next = 1;
window.__KIVO_SETTLE__ = (id, ok, value) => {
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  (ok ? call.resolve : call.reject)(value);
};
window.invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
  const id = next++;
  pending.set(id, { resolve, reject });
  window.webkit.messageHandlers.kivo.postMessage(JSON.stringify({ id, cmd, args }));
});
window.received = [];
window.__KIVO_EVENT__ = (name, payload) => window.received.push([name, payload]);
window.appLoaded = true;
)");
  site.add("/assets/app.css", "text/css", "#mensaje { color: rgb(1, 2, 3); }\n");
  site.add("/frame.html", "text/html",
           "<!doctype html><meta charset=\"utf-8\"><title>marco</title><p>marco</p>");
  return site;
}

shell::Context test_context(std::span<const shell::Asset> assets) {
  // Two by two pixels of four bytes make the 16. Static storage keeps them valid after the
  // function returns.
  static constexpr std::array<std::uint8_t, 16> icon = {255, 0, 0,   255, 0,   255, 0,   255,
                                                        0,   0, 255, 255, 255, 255, 255, 128};
  // The grant names two window labels and the local origin; a window labelled "main" is not among
  // them.
  const std::vector<shell::bridge::Capability> grant = {{.identifier = "default",
                                                         .windows = {"onboarding", "settings"},
                                                         .context = shell::Origin::local,
                                                         .permissions = {"core.default"}}};
  shell::Context context;
  context.package = {.name = "KIVO",
                     .version = "4.3.0",
                     .identifier = "com.example.kivo-e2e",
                     .package_name = "kivo-e2e",
                     .description = "KIVO desktop client",
                     .authors = "Marelo Works"};
  context.assets = assets;
  context.window_icon = {.width = 2, .height = 2, .rgba = icon};
  context.permissions = shell::bridge::resolve_permissions(grant);
  return context;
}

shell::WindowSpec packaged_window(std::string label, std::string title) {
  return {.label = std::move(label),
          .title = std::move(title),
          .page = shell::Page::packaged("index.html"),
          .inner = {540, 700},
          .min_inner = {440, 620},
          .resizable = false,
          .centered = true};
}

shell::WindowSpec external_window(std::string label, std::string url) {
  return {.label = std::move(label),
          .title = "KIVO",
          .page = shell::Page::external(std::move(url)),
          .inner = {800, 600},
          .min_inner = {400, 300},
          .resizable = true,
          .centered = false};
}

bool wait_js(shell::App& app, std::string_view label, std::string_view condition,
             std::chrono::milliseconds timeout) {
  // Polled from here rather than from wait_until's predicate: eval_js itself waits.
  const auto deadline = std::chrono::steady_clock::now() + shell::testing::scaled(timeout);
  // The deadline is checked only before each try, so a slow evaluation can end after it.
  while (std::chrono::steady_clock::now() < deadline) {
    const auto result = shell::testing::eval_js(app, label, condition, 2s);
    // Only the text "true" counts: a condition must return a boolean, as a truthy 1 would come
    // back as "1". An evaluation error means not yet, so polling goes on.
    if (result && *result == "true") return true;
    shell::testing::pump_for(50ms);
  }
  return false;
}

// Results are JSON text: a string keeps its quotes ("\"abc\"") and a script that returns nothing
// gives "null". A failure becomes "error: …", so a failed comparison in a test prints the reason.
std::string js(shell::App& app, std::string_view label, std::string_view body) {
  auto result = shell::testing::eval_js(app, label, body);
  return result ? *result : "error: " + result.error();
}

int run_this_program(std::string_view gtest_filter, const std::vector<std::string>& environment) {
  // The link leads to the running binary whatever the working directory or the name it was started
  // by.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string filter = "--gtest_filter=" + std::string(gtest_filter);
  std::vector<std::string> env_storage;
  for (char** e = environ; *e != nullptr; ++e) env_storage.emplace_back(*e);
  env_storage.insert(env_storage.end(), environment.begin(), environment.end());
  env_storage.emplace_back("KIVO_E2E_KEEP_DISPLAY=1");
  env_storage.emplace_back("KIVO_E2E_KEEP_XDG=1");
  std::vector<char*> env;
  env.reserve(env_storage.size() + 1);
  // Pointers are taken only once env_storage is complete; adding an entry later could move the
  // strings and leave them dangling.
  for (auto& entry : env_storage) env.push_back(entry.data());
  env.push_back(nullptr);
  std::string arg0 = self;
  char* argv[] = {arg0.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  // This wait blocks without running the event loop. A failed spawn or wait, and a child ended by
  // a signal, all give -1.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kivo::e2e
