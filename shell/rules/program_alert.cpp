/*
 * Strips the fixed text of the call and lets the JSON parser decide whether what remains is one
 * string, which it also decodes.
 */
#include "shell/rules/program_alert.h"

#include <nlohmann/json.hpp>

namespace kivo::shell::rules {

std::optional<std::string> program_alert(std::string_view script) {
  if (script.ends_with(';')) script.remove_suffix(1);
  constexpr std::string_view open = "alert(";
  if (!script.starts_with(open) || !script.ends_with(')')) return std::nullopt;
  const auto literal = script.substr(open.size(), script.size() - open.size() - 1);
  const auto parsed = nlohmann::json::parse(literal, nullptr, /*allow_exceptions=*/false);
  // Turns away both alert(1), valid JSON but a number, and alert('x'), which fails to parse.
  if (!parsed.is_string()) return std::nullopt;
  return parsed.get<std::string>();
}

}  // namespace kivo::shell::rules
