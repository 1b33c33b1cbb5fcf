#pragma once

#include "shell/context.h"

namespace kivo::config {

// Name, version and identifier of the application, as the shell reports them.
shell::PackageInfo package_info();

}  // namespace kivo::config
