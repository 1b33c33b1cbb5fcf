// Why the parser refused a text; each reason has a short Spanish description for the user.
#pragma once

#include <string_view>

namespace kivo::url::detail {

enum class ParseError {
  missing_scheme,
  relative_to_opaque_base,
  missing_host,
  invalid_host,
  invalid_ipv4,
  invalid_ipv6,
  invalid_port,
};

constexpr std::string_view describe(ParseError error) {
  switch (error) {
    case ParseError::missing_scheme:
      return "falta el esquema";
    case ParseError::relative_to_opaque_base:
      return "la URL base no admite direcciones relativas";
    case ParseError::missing_host:
      return "falta el host";
    case ParseError::invalid_host:
      return "host no válido";
    case ParseError::invalid_ipv4:
      return "dirección IPv4 no válida";
    case ParseError::invalid_ipv6:
      return "dirección IPv6 no válida";
    case ParseError::invalid_port:
      return "puerto no válido";
  }
  return "URL no válida";
}

}  // namespace kivo::url::detail
