/*
 * Prepares raw bytes for the URL parser by narrowing a view step by step, copying only when bytes
 * must change. Repair comes first so that removing a tab cannot join broken bytes into a valid
 * character.
 */
#include "url/input.h"

#include "url/utf8.h"

namespace kivo::url::detail {
namespace {

constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
constexpr bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string_view prepare_input(std::string_view input, std::string& storage) {
  // Bytes become text first (as a UTF-8 decoder would), then the parser's own clean-up runs.
  bool ascii = true;
  for (char c : input) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (!ascii && !is_valid_utf8(input)) {
    std::string repaired;
    append_repaired_utf8(repaired, input);
    // From here the view points into storage, no longer at the caller's bytes.
    storage = std::move(repaired);
    input = storage;
  }

  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);

  bool has_tab_or_newline = false;
  for (char c : input) has_tab_or_newline |= is_tab_or_newline(c);
  if (!has_tab_or_newline) return input;

  // Built in a separate string because input may already be a view of storage, which must stay
  // intact while it is read.
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (!is_tab_or_newline(c)) cleaned.push_back(c);
  }
  storage = std::move(cleaned);
  return storage;
}

}  // namespace kivo::url::detail
