/*
 * Fills in the application's identity from literals, except the version, which comes from a
 * constant in its own header.
 */
#include "config/identity.h"

#include "config/version.h"

namespace kivo::config {

shell::PackageInfo package_info() {
  return {
      .name = "KIVO",
      .version = std::string(application_version),
      .identifier = "com.mareloworks.kivo",
      .package_name = "kivo-desktop",
      .description = "KIVO desktop client",
      .authors = "Marelo Works",
  };
}

}  // namespace kivo::config
