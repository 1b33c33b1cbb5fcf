/*
 * Turns a page's JSON message into a PageCall and builds the scripts that travel back to the page.
 * Values placed in those scripts pass through script_json, so they are never pasted in as raw
 * text.
 */
#include "shell/bridge/page_call.h"

#include <cmath>

namespace kivo::shell::bridge {

std::optional<PageCall> parse_page_call(std::string_view message) {
  // Without exceptions, malformed text yields a discarded value, which fails the object test
  // below.
  Json parsed = Json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return std::nullopt;

  const auto id = parsed.find("id");
  if (id == parsed.end() || !id->is_number()) return std::nullopt;
  // JSON cannot write infinity or NaN, so such an id could not be echoed back.
  if (id->is_number_float() && !std::isfinite(id->get<double>())) return std::nullopt;

  // The id is stored before the other members are checked, so that a shape error can still be
  // answered.
  PageCall call{.id = *id, .cmd = {}, .args = Json::object(), .shape_error = {}};
  const auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
    call.shape_error = missing_command_message();
    return call;
  }
  call.cmd = cmd->get<std::string>();
  if (const auto found = parsed.find("args"); found != parsed.end()) {
    if (!found->is_object()) {
      call.shape_error = arguments_not_object_message(call.cmd);
      return call;
    }
    call.args = *found;
  }
  return call;
}

std::string settle_script(const Json& id, const Answer& answer) {
  return "window.__KIVO_SETTLE__(" + script_json(id) + ", " + (answer.rejected ? "false" : "true") +
         ", " + script_json(answer.value) + ");";
}

std::string shell_globals_script(std::string_view window_label) {
  // The property is not configurable, so defining it a second time in the same page with a new
  // object throws.
  return "Object.defineProperty(window, \"__KIVO_SHELL__\", {value: Object.freeze({label: " +
         script_json(Json(std::string(window_label))) +
         "}), writable: false, configurable: false, enumerable: false});";
}

std::string event_script(std::string_view event, const Json& payload) {
  return "if (typeof window.__KIVO_EVENT__ === \"function\") window.__KIVO_EVENT__(" +
         script_json(Json(std::string(event))) + ", " + script_json(payload) + ");";
}

}  // namespace kivo::shell::bridge
