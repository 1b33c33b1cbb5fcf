// The settings file: the one value the application remembers between runs.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace kivo::server {

// Finds settings.json in the application's configuration directory, creating the directory.
std::expected<std::filesystem::path, std::string> settings_path(shell::App& app);

// The stored server address, trimmed; nothing on any problem.
std::optional<std::string> read_server(shell::App& app);

// Replaces the file with one holding the address. The old file stays intact until the new one
// is complete on disk.
std::expected<void, std::string> store_server(shell::App& app, std::string_view address);

// The strict reader behind read_server: the server_url member of one JSON object, untrimmed.
std::optional<std::string> parse_settings(std::string_view text);
// The exact bytes written for an address.
std::string serialize_settings(std::string_view address);

// strerror text and the number, the way every operating-system error is described.
std::string os_error_description(int error_number);

}  // namespace kivo::server
