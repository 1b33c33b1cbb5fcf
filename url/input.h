// The clean-up the parser does before its state machine: trimming, dropping tabs and newlines,
// and turning ill-formed UTF-8 into U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace kivo::url::detail {

// Returns a view of `input` when nothing had to change (the usual case), otherwise a view of
// `storage`, which then holds the cleaned text.
std::string_view prepare_input(std::string_view input, std::string& storage);

}  // namespace kivo::url::detail
