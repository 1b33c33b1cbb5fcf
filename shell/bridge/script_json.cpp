/*
 * Serialises JSON compactly; string literals take the same path, so they get the same UTF-8
 * replacement.
 */
#include "shell/bridge/script_json.h"

namespace kivo::shell::bridge {

std::string script_json(const Json& value) {
  return value.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::string script_literal(std::string_view text) { return script_json(Json(std::string(text))); }

}  // namespace kivo::shell::bridge
