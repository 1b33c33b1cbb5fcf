/*
 * Builds a one-element list by value, so each caller gets a copy of its own.
 */
#include "config/capability.h"

namespace kivo::config {

std::vector<shell::bridge::Capability> capabilities() {
  return {{
      .identifier = "connection-windows",
      .windows = {"onboarding", "settings"},
      .context = shell::Origin::local,
      .permissions = {"core.default"},
  }};
}

}  // namespace kivo::config
