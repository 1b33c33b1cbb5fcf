#include "config/identity.h"

namespace kivo::config {

shell::PackageInfo package_info() {
  return {
      .name = "KIVO",
      .version = "4.3.0",
      .identifier = "com.mareloworks.kivo",
      .package_name = "kivo-desktop",
      .description = "KIVO desktop client",
      .authors = "Marelo Works",
  };
}

}  // namespace kivo::config
