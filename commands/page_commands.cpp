/*
 * Turns a command name and its JSON arguments into a call on the settings or window code, and the
 * outcome into an answer. Error text becomes a rejection, and success without a value becomes
 * null. An unknown name gives nullopt, which the caller can tell from a refusal.
 */
#include "commands/page_commands.h"

#include <expected>

#include "server/settings.h"
#include "windows/browser_handoff.h"
#include "windows/connection_windows.h"
#include "windows/server_switching.h"

namespace kivo::commands {
namespace {

using shell::Answer;
using shell::Json;

// Arguments that are not an object count as a missing url. {"url":5} is refused with the type name
// "number", so get() below meets only strings.
std::expected<std::string, std::string> url_argument(std::string_view command, const Json& args) {
  if (!args.is_object() || !args.contains("url"))
    return std::unexpected(shell::argument_error_message(command, "url", "falta el argumento"));
  const auto& value = args.at("url");
  if (!value.is_string())
    return std::unexpected(shell::argument_error_message(
        command, "url", "se esperaba un texto, llegó " + std::string(value.type_name())));
  return value.get<std::string>();
}

Answer answer(const std::expected<void, std::string>& outcome) {
  return outcome ? Answer::reply(nullptr) : Answer::reject(outcome.error());
}

}  // namespace

std::optional<Answer> handle_page_call(shell::App& app, std::string_view command,
                                       const Json& args) {
  if (command == "get_server") {
    auto address = server::read_server(app);
    // Having no address is a normal reply of null, not a rejection.
    return Answer::reply(address ? Json(*address) : Json(nullptr));
  }
  if (command == "open_settings") {
    (void)windows::open_settings_window(app);
    // Null is sent whatever the outcome of opening the window.
    return Answer::reply(nullptr);
  }
  if (command == "open_external") {
    auto url = url_argument(command, args);
    if (!url) return Answer::reject(url.error());
    return answer(windows::open_external(*url));
  }
  if (command == "save_server") {
    auto url = url_argument(command, args);
    if (!url) return Answer::reject(url.error());
    auto saved = windows::save_server(app, *url);
    return saved ? Answer::reply(*saved) : Answer::reject(saved.error());
  }
  return std::nullopt;
}

}  // namespace kivo::commands
