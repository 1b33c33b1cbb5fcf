#pragma once

#include <string_view>

namespace kivo::server {

// Removes every character with the Unicode White_Space property from both ends of UTF-8 text.
std::string_view trim_white_space(std::string_view text);

}  // namespace kivo::server
