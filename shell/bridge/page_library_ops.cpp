/*
 * Answers the named operations a page can ask for: application facts, events, windows, monitors
 * and paths. run_operation finds the key in one static table and passes the handler a Call, which
 * carries the host, the caller and the arguments and reads them with type checks. A handler
 * returns either Json or an error text, which run_operation turns into a reply or a rejection.
 * Sizes and positions arrive from the host in logical units and are multiplied by a scale factor
 * on their way to the page. The table keeps no state between calls; listeners and window facts are
 * reached through the host.
 */
#include "shell/bridge/page_library_ops.h"

#include <cmath>
#include <expected>
#include <functional>
#include <utility>

#include "shell/bridge/page_call.h"
#include "shell/bridge/path_ops.h"

namespace kivo::shell::bridge {

namespace {

using Result = std::expected<Json, std::string>;

// g++ 12's std::expected has no transform().
template <typename T, typename F>
Result then(std::expected<T, std::string> value, F f) {
  // On an error f is not called and the text moves on unchanged; otherwise f receives the moved
  // value and its result is converted to Json.
  if (!value) return std::unexpected(std::move(value.error()));
  return Json(f(std::move(*value)));
}

// What a handler sees of one operation. It holds references and a view, so it must not outlive the
// run_operation call that builds it; a handler that needs something later has to copy it.
struct Call {
  OperationHost& host;
  const Caller& caller;
  std::string_view key;
  const Json& args;

  // Puts the operation's key into the message along with the argument's name, so the readers below
  // pass just the name and the reason.
  std::string bad(std::string_view name, std::string_view why) const {
    return argument_error_message(key, name, why);
  }

  // A missing argument and an explicit null give the same error, while a value of another type
  // gets its own. Numbers are not converted to text.
  std::expected<std::string, std::string> text(std::string_view name) const {
    const auto found = args.find(name);
    if (found == args.end() || found->is_null()) return std::unexpected(bad(name, "falta"));
    if (!found->is_string()) return std::unexpected(bad(name, "debe ser un texto"));
    return found->get<std::string>();
  }

  // There are three outcomes: an error for a value of the wrong type, an empty optional for a
  // missing or null argument, and the text otherwise. Callers must test the outer result before
  // looking at the inner one.
  std::expected<std::optional<std::string>, std::string> optional_text(
      std::string_view name) const {
    if (const auto found = args.find(name); found == args.end() || found->is_null()) {
      return std::optional<std::string>{};
    }
    // Absence is already ruled out here, so text() can fail only on the type.
    auto value = text(name);
    if (!value) return std::unexpected(value.error());
    return std::optional(std::move(*value));
  }

  // One item that is not a string rejects the whole list, so a caller never gets part of it. An
  // empty array is accepted and gives an empty vector.
  std::expected<std::vector<std::string>, std::string> texts(std::string_view name) const {
    const auto found = args.find(name);
    if (found == args.end() || found->is_null()) return std::unexpected(bad(name, "falta"));
    const auto not_texts = bad(name, "debe ser una lista de textos");
    if (!found->is_array()) return std::unexpected(not_texts);
    std::vector<std::string> out;
    for (const auto& item : *found) {
      if (!item.is_string()) return std::unexpected(not_texts);
      out.push_back(item.get<std::string>());
    }
    return out;
  }

  // Integers and fractions both pass and come back as double; a caller that needs a whole number
  // converts it itself.
  std::expected<double, std::string> number(std::string_view name) const {
    const auto found = args.find(name);
    if (found == args.end() || found->is_null()) return std::unexpected(bad(name, "falta"));
    if (!found->is_number()) return std::unexpected(bad(name, "debe ser un número"));
    return found->get<double>();
  }

  // The window the operation is about: "label" when given, else the caller's own.
  std::expected<std::pair<std::string, WindowFacts>, std::string> window() const {
    auto label = optional_text("label");
    if (!label) return std::unexpected(label.error());
    std::string name = label->value_or(std::string(caller.window_label));
    // The lookup also covers the caller's own label, so a window the host no longer knows gives an
    // error instead of stale facts.
    auto facts = host.window_facts(name);
    if (!facts) return std::unexpected("No existe la ventana «" + name + "»");
    return std::pair{std::move(name), std::move(*facts)};
  }
};

// Rounds to the nearest pixel, with halves away from zero: 101 at scale 1.5 is 151.5 and becomes
// 152, and -101 becomes -152.
int physical(int logical, double scale) {
  return static_cast<int>(std::lround(static_cast<double>(logical) * scale));
}

// Width and height are rounded separately from any position, so a physical position plus a size
// can differ by a pixel from the rounded far edge.
Json size_json(Size size, double scale) {
  return {{"width", physical(size.width, scale)}, {"height", physical(size.height, scale)}};
}

Json point_json(Point point, double scale) {
  return {{"x", physical(point.x, scale)}, {"y", physical(point.y, scale)}};
}

// Each monitor is converted with its own factor. A monitor at logical x 1920 with scale 2 is
// reported at 3840, whatever the scale of its neighbors.
Json monitor_json(const MonitorFacts& m) {
  return {{"name", m.name},
          {"position", point_json(m.area.position, m.scale_factor)},
          {"size", size_json(m.area.size, m.scale_factor)},
          {"workArea",
           {{"position", point_json(m.work_area.position, m.scale_factor)},
            {"size", size_json(m.work_area.size, m.scale_factor)}}},
          {"scaleFactor", m.scale_factor}};
}

// No index, or one past the end of the current list, becomes null. The bounds test is needed
// because the index may have been obtained separately from the list fetched here.
Json monitor_or_null(const OperationHost& host, std::optional<std::size_t> index) {
  const auto all = host.monitors();
  if (!index || *index >= all.size()) return nullptr;
  return monitor_json(all[*index]);
}

// Reads one fact of the target window.
template <typename F>
std::function<Result(const Call&)> window_fact(F read) {
  // read is captured by value because the returned function is stored in the static table and runs
  // long after window_fact has returned. Window lookup and its error are handled here, so the
  // readers in the table deal with valid facts alone.
  return [read](const Call& call) -> Result {
    auto window = call.window();
    if (!window) return std::unexpected(window.error());
    return Json(read(window->second));
  };
}

// Translates a directory name from the page into a path. The general folders come from the
// environment or the system, while the app_ names also take the package identifier. An unknown
// name is reported as a bad "directory" argument.
std::expected<std::filesystem::path, std::string> known_directory(const Call& call,
                                                                  std::string_view name) {
  const auto env = call.host.environment();
  const auto& id = call.host.package().identifier;
  using Base = std::optional<std::filesystem::path>;
  // The base lookups return an optional without a reason, so an empty one is given an error text
  // here. The app_ lookups further down are returned directly, without this step.
  auto need = [](Base base) -> std::expected<std::filesystem::path, std::string> {
    if (!base) return std::unexpected("unknown path");
    return *base;
  };
  constexpr Platform platform = this_platform;
  if (name == "home") return need(store::home_dir(env));
  if (name == "config") return need(store::config_base(platform, env));
  // Both names lead to the same folder, as app_data and app_local_data do below.
  if (name == "data" || name == "local_data") return need(store::data_base(platform, env));
  if (name == "cache") return need(store::cache_base(platform, env));
  if (name == "temp") return std::filesystem::temp_directory_path();
  if (name == "app_config") return store::app_config_dir(platform, env, id);
  if (name == "app_data" || name == "app_local_data") return store::app_data_dir(platform, env, id);
  if (name == "app_cache") return store::app_cache_dir(platform, env, id);
  if (name == "app_log") return store::app_log_dir(platform, env, id);
  return std::unexpected(call.bad("directory", "directorio desconocido"));
}

// Sends an event to the windows listening for it, or just to the target when one is given. It
// succeeds with null even if nobody listens, so a page cannot tell from the reply whether the
// event was delivered.
Result emit(const Call& call, std::optional<std::string_view> target) {
  auto event = call.text("event");
  if (!event) return std::unexpected(event.error());
  if (!valid_event_name(*event)) return std::unexpected(call.bad("event", "nombre no válido"));
  // A missing payload is sent as null, so the receiving function always gets two arguments.
  const auto payload = call.args.contains("payload") ? call.args.at("payload") : Json(nullptr);
  // targets returns its own list of labels, each one once, so a window with several listeners gets
  // a single script and the loop does not depend on the listener table staying unchanged.
  for (const auto& label : call.host.listeners().targets(*event, target)) {
    // Having a listener is not enough: a window for which the host denies showing own pages is
    // skipped, and the payload is not posted to it.
    if (call.host.shows_own_pages(label)) {
      call.host.post_script(label, event_script(*event, payload));
    }
  }
  return Json(nullptr);
}

using Handler = std::function<Result(const Call&)>;

const std::vector<std::pair<std::string_view, Handler>>& handlers() {
  // Built on the first call and kept for the life of the process. The keys are views of string
  // literals, so they stay valid. Handlers must not capture anything belonging to a single call;
  // what they need comes in through Call.
  static const std::vector<std::pair<std::string_view, Handler>> table = {
      {"app.name", [](const Call& c) -> Result { return c.host.package().name; }},
      {"app.version", [](const Call& c) -> Result { return c.host.package().version; }},
      {"app.identifier", [](const Call& c) -> Result { return c.host.package().identifier; }},
      {"app.shell_version", [](const Call& c) -> Result { return c.host.shell_version(); }},
      {"app.bundle_type",
       [](const Call&) -> Result {
         // A platform without a bundle type answers null, which is a reply and not an error.
         if (const auto type = bundle_type(this_platform)) return std::string(*type);
         return nullptr;
       }},
      {"app.supports_multiple_windows", [](const Call&) -> Result { return true; }},

      {"event.listen",
       [](const Call& c) -> Result {
         auto event = c.text("event");
         if (!event) return std::unexpected(event.error());
         if (!valid_event_name(*event)) return std::unexpected(c.bad("event", "nombre no válido"));
         // The listener is registered under the caller's own label, never one taken from the
         // arguments. The returned id is what the page passes to event.unlisten.
         return c.host.listeners().listen(c.caller.window_label, *event);
       }},
      {"event.unlisten",
       [](const Call& c) -> Result {
         auto event = c.text("event");
         if (!event) return std::unexpected(event.error());
         std::optional<std::uint64_t> id;
         // With id missing or null, the optional stays empty and unlisten removes each listener
         // the calling window has for this event.
         if (c.args.contains("id") && !c.args.at("id").is_null()) {
           auto number = c.number("id");
           if (!number) return std::unexpected(number.error());
           // Checked before the cast, because converting a double of -1 or below to an unsigned
           // integer is undefined.
           if (*number < 0) return std::unexpected(c.bad("id", "debe ser un número"));
           id = static_cast<std::uint64_t>(*number);
         }
         c.host.listeners().unlisten(c.caller.window_label, *event, id);
         return nullptr;
       }},
      {"event.emit", [](const Call& c) { return emit(c, std::nullopt); }},
      {"event.emit_to",
       [](const Call& c) -> Result {
         auto target = c.text("target");
         if (!target) return std::unexpected(target.error());
         // The view refers to the local target string, which stays alive until emit has returned.
         return emit(c, std::string_view(*target));
       }},

      {"window.list", [](const Call& c) -> Result { return Json(c.host.window_labels()); }},
      {"window.title", window_fact([](const WindowFacts& w) { return w.title; })},
      {"window.theme",
       [](const Call& c) -> Result { return c.host.dark_theme() ? "dark" : "light"; }},
      {"window.scale_factor", window_fact([](const WindowFacts& w) { return w.scale_factor; })},
      {"window.inner_size",
       window_fact([](const WindowFacts& w) { return size_json(w.inner, w.scale_factor); })},
      {"window.outer_size",
       window_fact([](const WindowFacts& w) { return size_json(w.outer, w.scale_factor); })},
      {"window.inner_position", window_fact([](const WindowFacts& w) {
         return point_json(w.inner_position, w.scale_factor);
       })},
      {"window.outer_position", window_fact([](const WindowFacts& w) {
         return point_json(w.outer_position, w.scale_factor);
       })},
      {"window.is_focused", window_fact([](const WindowFacts& w) { return w.focused; })},
      {"window.is_visible", window_fact([](const WindowFacts& w) { return w.visible; })},
      {"window.is_resizable", window_fact([](const WindowFacts& w) { return w.resizable; })},
      {"window.is_maximized", window_fact([](const WindowFacts& w) { return w.maximized; })},
      {"window.is_minimized", window_fact([](const WindowFacts& w) { return w.minimized; })},
      {"window.is_fullscreen", window_fact([](const WindowFacts& w) { return w.fullscreen; })},
      {"window.is_decorated", window_fact([](const WindowFacts& w) { return w.decorated; })},
      {"window.is_closable", window_fact([](const WindowFacts& w) { return w.closable; })},
      {"window.is_maximizable", window_fact([](const WindowFacts& w) { return w.maximizable; })},
      {"window.is_minimizable", window_fact([](const WindowFacts& w) { return w.minimizable; })},
      {"window.is_enabled", window_fact([](const WindowFacts& w) { return w.enabled; })},
      {"window.is_always_on_top",
       window_fact([](const WindowFacts& w) { return w.always_on_top; })},
      {"window.cursor_position",
       [](const Call& c) -> Result {
         // The cursor position is logical, so the monitor under it supplies the scale: (100, 50)
         // on a monitor with scale 2 is reported as (200, 100). When no listed monitor matches, a
         // scale of 1.0 leaves the numbers as they are.
         const auto monitors = c.host.monitors();
         const auto point = c.host.cursor_position();
         const auto index = c.host.monitor_at(point);
         const double scale =
             index && *index < monitors.size() ? monitors[*index].scale_factor : 1.0;
         return point_json(point, scale);
       }},
      {"window.current_monitor",
       [](const Call& c) -> Result {
         auto window = c.window();
         if (!window) return std::unexpected(window.error());
         return monitor_or_null(c.host, window->second.monitor);
       }},
      {"window.primary_monitor",
       [](const Call& c) -> Result { return monitor_or_null(c.host, std::size_t{0}); }},
      {"window.available_monitors",
       [](const Call& c) -> Result {
         // Starting from an explicit array makes the answer [] when there are no monitors; a
         // default Json would be null.
         Json all = Json::array();
         for (const auto& m : c.host.monitors()) all.push_back(monitor_json(m));
         return all;
       }},
      {"window.monitor_from_point",
       [](const Call& c) -> Result {
         auto x = c.number("x");
         if (!x) return std::unexpected(x.error());
         auto y = c.number("y");
         if (!y) return std::unexpected(y.error());
         // The point comes in physical pixels; monitors are found by logical position.
         for (std::size_t i = 0; const auto& m : c.host.monitors()) {
           // The scale depends on the monitor being looked for, so each monitor is tried with its
           // own factor. Physical x 3000 is logical 1500 for a monitor with scale 2 and 3000 for
           // one with scale 1.
           const Point logical{static_cast<int>(std::lround(*x / m.scale_factor)),
                               static_cast<int>(std::lround(*y / m.scale_factor))};
           // The candidate counts only if the host finds this same monitor at the converted point;
           // a hit on another index came from the wrong scale. i follows the list order, so the
           // monitor list and monitor_at must number monitors alike.
           if (c.host.monitor_at(logical) == i) return monitor_json(m);
           ++i;
         }
         return nullptr;
       }},
      {"window.internal_toggle_maximize",
       [](const Call& c) -> Result {
         auto window = c.window();
         if (!window) return std::unexpected(window.error());
         // A window that cannot be resized is left alone, and the page still gets the same null
         // reply.
         if (window->second.resizable) c.host.toggle_maximize(window->first);
         return nullptr;
       }},

      {"webview.list",
       [](const Call& c) -> Result {
         Json all = Json::array();
         for (const auto& label : c.host.window_labels()) {
           // Each window is listed as one webview that shares its label.
           all.push_back({{"label", label}, {"windowLabel", label}});
         }
         return all;
       }},
      {"webview.position", window_fact([](const WindowFacts& w) {
         return point_json(w.webview.position, w.scale_factor);
       })},
      {"webview.size",
       window_fact([](const WindowFacts& w) { return size_json(w.webview.size, w.scale_factor); })},

      {"path.basename",
       [](const Call& c) -> Result {
         auto path = c.text("path");
         if (!path) return std::unexpected(path.error());
         auto ext = c.optional_text("ext");
         if (!ext) return std::unexpected(ext.error());
         return path_basename(*path, ext->value_or(""));
       }},
      {"path.dirname", [](const Call& c) -> Result { return then(c.text("path"), path_dirname); }},
      {"path.extname", [](const Call& c) -> Result { return then(c.text("path"), path_extname); }},
      {"path.is_absolute",
       [](const Call& c) -> Result { return then(c.text("path"), path_is_absolute); }},
      {"path.normalize",
       [](const Call& c) -> Result { return then(c.text("path"), path_normalize); }},
      {"path.join", [](const Call& c) -> Result { return then(c.texts("paths"), path_join); }},
      {"path.resolve",
       [](const Call& c) -> Result {
         // This cannot go through then() as path.join does, because resolving also needs the
         // host's working directory.
         auto parts = c.texts("paths");
         if (!parts) return std::unexpected(parts.error());
         return path_resolve(*parts, c.host.working_directory());
       }},
      {"path.resolve_directory",
       [](const Call& c) -> Result {
         auto directory = c.text("directory");
         if (!directory) return std::unexpected(directory.error());
         auto path = c.optional_text("path");
         if (!path) return std::unexpected(path.error());
         // Looked up after both arguments have been read, so a wrongly typed path is reported
         // before an unknown directory.
         auto base = known_directory(c, *directory);
         if (!base) return std::unexpected(base.error());
         // Without a path the directory itself is normalized and returned.
         return path_normalize((*path ? *base / **path : *base).string());
       }},
  };
  return table;
}

}  // namespace

std::string unavailable_message(std::string_view key) {
  return "Operación no disponible en esta plataforma: " + std::string(key);
}

// Runs one operation to its end and always returns an answer for a key, known or not. The key must
// match a table entry exactly, including case, and the scan stops at the first match, so a second
// entry with the same key would never run.
Answer run_operation(OperationHost& host, const Caller& caller, std::string_view key,
                     const Json& args) {
  for (const auto& [name, handler] : handlers()) {
    if (name != key) continue;
    // The Call is a temporary that lasts until the handler returns, which is long enough because
    // the result owns its data.
    auto result = handler(Call{host, caller, key, args});
    if (!result) return Answer::reject(result.error());
    return Answer::reply(std::move(*result));
  }
  // Reached when no entry matched, so a misspelled key gets this same message.
  return Answer::reject(unavailable_message(key));
}

}  // namespace kivo::shell::bridge
