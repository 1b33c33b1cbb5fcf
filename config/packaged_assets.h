// The connection page's built files, compiled in at build time.
#pragma once

#include <span>
#include <string_view>

#include "shell/context.h"

namespace kivo::config {

std::span<const shell::Asset> packaged_assets();
// "'sha256-<base64>'" of the page script, in the form of a content-security-policy source.
std::string_view script_csp_hash();
// The 32 × 32 icon, decoded to RGBA: every window's icon.
shell::Image window_icon();

}  // namespace kivo::config
