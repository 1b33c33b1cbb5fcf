#include "server/server_address.h"

#include "server/white_space.h"
#include "url/url.h"

namespace kivo::server {

std::expected<std::string, std::string> normalize_url(std::string_view text) {
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::unexpected("Escribe la URL de tu KIVO.");

  // Only these exact lower-case prefixes count as a scheme; anything else ("HTTP://", "ftp://")
  // becomes part of an https address.
  std::string candidate;
  if (!trimmed.starts_with("http://") && !trimmed.starts_with("https://")) candidate = "https://";
  candidate += trimmed;

  const auto parsed = url::parse(candidate);
  if (!parsed) {
    std::string message = "La URL no es válida. Ejemplo: ";
    message += example_address;
    return std::unexpected(std::move(message));
  }
  std::string result = parsed->origin();
  std::string path = parsed->pathname();
  while (!path.empty() && path.back() == '/') path.pop_back();
  result += path;
  return result;
}

}  // namespace kivo::server
