/*
 * Turns locale names into language tags, keeping their order. tag_of() answers with an empty
 * string for a name it rejects, and preferred_languages() skips those and falls back to Spanish
 * when nothing is left.
 */
#include "shell/rules/preferred_languages.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kivo::shell::rules {

namespace {

bool letters(std::string_view text, std::size_t least, std::size_t most) {
  return text.size() >= least && text.size() <= most && std::ranges::all_of(text, [](char c) {
           // The cast is needed because a byte above 0x7F can be a negative char, which
           // std::isalpha does not accept.
           return std::isalpha(static_cast<unsigned char>(c));
         });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  return out;
}

// "es_ES.UTF-8@euro" → "es-ES"; nothing for C, POSIX and anything that is no language.
std::string tag_of(std::string_view name) {
  // Without a "." or "@" the search gives npos, and substr then keeps the whole name; the same
  // holds for the underscore below.
  name = name.substr(0, name.find_first_of(".@"));
  const auto underscore = name.find('_');
  const std::string_view language = name.substr(0, underscore);
  // The length bounds already turn away "C" (too short) and "POSIX" (too long).
  if (!letters(language, 2, 3) || lower(language) == "c") return {};
  std::string tag = lower(language);
  if (underscore != std::string_view::npos) {
    const std::string_view region = name.substr(underscore + 1);
    // An unfit region drops the whole name, not just the region: "es_419" gives nothing, not "es".
    if (!letters(region, 2, 2)) return {};
    tag += "-" + upper(region);
  }
  return tag;
}

}  // namespace

std::vector<std::string> preferred_languages(std::span<const std::string> locale_names) {
  std::vector<std::string> tags;
  for (const auto& name : locale_names) {
    auto tag = tag_of(name);
    // Compared after conversion, so "es_ES.UTF-8" and "es_ES" leave a single "es-ES" at the place
    // of the first.
    if (!tag.empty() && std::ranges::find(tags, tag) == tags.end()) tags.push_back(std::move(tag));
  }
  if (tags.empty()) tags.emplace_back("es");
  return tags;
}

}  // namespace kivo::shell::rules
