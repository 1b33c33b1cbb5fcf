/*
 * The choice is made at compile time, so no run-time setting changes it.
 */
#include "config/dev_server.h"

namespace kivo::config {

std::optional<std::string_view> dev_server_url() {
#ifdef KIVO_DEV_SERVER
  return "http://localhost:1420/";
#else
  return std::nullopt;
#endif
}

}  // namespace kivo::config
