// Values written into scripts that the shell runs: JSON text is also a well-formed script
// expression, so a value can never end the statement it sits in.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace kivo::shell::bridge {

// JSON text for `value`; invalid UTF-8 is replaced by U+FFFD rather than copied into the script.
std::string script_json(const Json& value);

// `text` as a JSON string literal: quotation mark and reverse solidus escaped, short escapes for
// \b \t \n \f \r, \u00xx for the other control characters, everything else unchanged.
std::string script_literal(std::string_view text);

}  // namespace kivo::shell::bridge
