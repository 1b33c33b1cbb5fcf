/*
 * Keeps a single server address in a JSON file between runs. Both directions start at
 * settings_path, which also creates the folder; store_server then serializes and replaces the
 * file, while read_server hands the text to parse_settings and trims the result. Storing reports
 * each failure as a message, whereas reading turns a failure into no value.
 */
#include "server/settings.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "server/white_space.h"
#include "shell/store/atomic_file.h"

namespace kivo::server {
namespace {

constexpr std::string_view file_name = "settings.json";
constexpr std::string_view server_key = "server_url";

}  // namespace

std::string os_error_description(int error_number) {
  return std::generic_category().message(error_number) + " (os error " +
         std::to_string(error_number) + ")";
}

std::expected<std::filesystem::path, std::string> settings_path(shell::App& app) {
  auto dir = app.app_config_dir();
  if (!dir)
    return std::unexpected("No se pudo resolver la carpeta de configuración: " + dir.error());
  // With the error_code overload a failure is returned instead of thrown, and a directory that
  // already exists is not an error.
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec)
    return std::unexpected("No se pudo crear la carpeta de configuración: " +
                           os_error_description(ec.value()));
  return *dir / file_name;
}

std::optional<std::string> read_server(shell::App& app) {
  auto path = settings_path(app);
  if (!path) return std::nullopt;
  auto text = shell::store::read_regular_file(*path);
  if (!text) return std::nullopt;
  auto url = parse_settings(*text);
  if (!url) return std::nullopt;
  // The view points into url, so the address is copied into its own string before url goes away.
  const auto trimmed = trim_white_space(*url);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string serialize_settings(std::string_view address) {
  // dump() adds the quotes and escapes, and throws on invalid UTF-8, which store_server catches
  // and reports.
  const nlohmann::json value = std::string(address);
  return "{\n  \"" + std::string(server_key) + "\": " + value.dump() + "\n}";
}

std::expected<void, std::string> store_server(shell::App& app, std::string_view address) {
  auto path = settings_path(app);
  if (!path) return std::unexpected(path.error());
  std::string bytes;
  try {
    bytes = serialize_settings(address);
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string("No se pudo serializar la configuración: ") + e.what());
  }
  if (auto written = shell::store::replace_file(*path, bytes); !written)
    return std::unexpected("No se pudo guardar la configuración: " +
                           os_error_description(written.error()));
  return {};
}

}  // namespace kivo::server
