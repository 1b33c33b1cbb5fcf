/*
 * Builds the Spanish error texts for calls that are refused or malformed, copying the names it is
 * given unchanged into a new string that doesn't depend on the caller's views.
 */
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace kivo::shell {

std::string unknown_command_message(std::string_view command) {
  return "Comando desconocido: " + std::string(command);
}

// No full stop is added after the reason: key "url", command "abrir" and reason "vacío" give
// "Argumento «url» no válido para abrir: vacío".
std::string argument_error_message(std::string_view command, std::string_view key,
                                   std::string_view why) {
  return "Argumento «" + std::string(key) + "» no válido para " + std::string(command) + ": " +
         std::string(why);
}

std::string refusal_message(std::string_view command) {
  return "Permiso denegado: esta página no puede llamar a " + std::string(command);
}

std::string missing_command_message() { return "Llamada no válida: falta el nombre del comando"; }

std::string arguments_not_object_message(std::string_view command) {
  return "Llamada no válida: los argumentos de " + std::string(command) + " no son un objeto";
}

}  // namespace kivo::shell
