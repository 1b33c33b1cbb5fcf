#pragma once

#include <expected>
#include <string>

#include "shell/context.h"

namespace kivo::config {

// Everything fixed at build time, handed to the shell once at start.
std::expected<shell::Context, std::string> make_context();

}  // namespace kivo::config
