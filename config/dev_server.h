// The development server that a development build loads the connection page from.
#pragma once

#include <optional>
#include <string_view>

namespace kivo::config {

// "http://localhost:1420/" in a build configured with KIVO_DEV_SERVER; nothing otherwise, so
// that a release build never contacts that port.
std::optional<std::string_view> dev_server_url();

}  // namespace kivo::config
