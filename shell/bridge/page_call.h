// How page calls travel: a page posts {"id", "cmd", "args"} as a JSON string to the "kivo"
// message handler and is answered by a script that settles its pending promise.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/script_json.h"
#include "shell/shell.h"

namespace kivo::shell::bridge {

inline constexpr std::string_view message_handler_name = "kivo";

struct PageCall {
  Json id;  // a number, echoed back as it came
  std::string cmd;
  Json args;  // always an object
  // Set when the message carries a usable id but no call that can run (no command text, or
  // arguments that are not an object): the call is answered with this rejection, so that the
  // page's promise settles, and nothing runs.
  std::optional<std::string> shape_error;
};

// Nothing for a message that cannot be answered: not JSON, not an object, or no numeric id.
// Missing arguments read as an empty object.
std::optional<PageCall> parse_page_call(std::string_view message);

// window.__KIVO_SETTLE__(id, <true for a reply, false for a rejection>, value);
std::string settle_script(const Json& id, const Answer& answer);

// Defines window.__KIVO_SHELL__ = {label} as a frozen, non-writable, non-configurable property.
std::string shell_globals_script(std::string_view window_label);

// window.__KIVO_EVENT__(name, payload), when the page listens at all.
std::string event_script(std::string_view event, const Json& payload);

}  // namespace kivo::shell::bridge
