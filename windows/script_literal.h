#pragma once

#include <string>
#include <string_view>

namespace kivo::windows {

// Writes text as a JSON string literal so that a script built around it stays one statement:
// quotation mark and reverse solidus escaped, short escapes for \b \t \n \f \r, \u00xx for the
// other control characters, everything else (solidus and non-ASCII included) unchanged.
std::string script_literal(std::string_view text);

}  // namespace kivo::windows
