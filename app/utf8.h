#pragma once

#include <string_view>

namespace kivo::app {

// Well-formed UTF-8 as Unicode defines it: no overlong forms, surrogates or values past U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace kivo::app
