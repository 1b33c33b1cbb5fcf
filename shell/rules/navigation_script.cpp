/*
 * Compares a script with two fixed shapes as plain text, and leaves the argument of a replace to
 * the JSON parser, which both checks and decodes it.
 */
#include "shell/rules/navigation_script.h"

#include <nlohmann/json.hpp>

namespace kivo::shell::rules {

namespace {

// Takes off one semicolon at most, so "window.location.reload();;" matches nothing.
std::string_view without_final_semicolon(std::string_view script) {
  if (script.ends_with(';')) script.remove_suffix(1);
  return script;
}

}  // namespace

std::optional<NavigationIntent> navigation_intent(std::string_view script) {
  script = without_final_semicolon(script);
  if (script == "window.location.reload()") return NavigationIntent{};

  constexpr std::string_view open = "window.location.replace(";
  if (!script.starts_with(open) || !script.ends_with(')')) return std::nullopt;
  const auto literal = script.substr(open.size(), script.size() - open.size() - 1);
  const auto parsed = nlohmann::json::parse(literal, nullptr, /*allow_exceptions=*/false);
  // A literal that does not parse, such as `"a" + b`, gives a discarded value rather than an
  // exception, and that is no string either.
  if (!parsed.is_string()) return std::nullopt;
  return NavigationIntent{NavigationIntent::Kind::replace, parsed.get<std::string>()};
}

}  // namespace kivo::shell::rules
