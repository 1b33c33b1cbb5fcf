#include "shell/rules/site_names.h"

#include "shell/rules/same_site.h"
#include "shell/rules/web_origin.h"
#include "url/utf8.h"

namespace kivo::shell::rules {

namespace {

// Controls, and the marks that reorder text on screen.
bool hidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0 || c == 0x2028 ||
         c == 0x2029;
}

}  // namespace

std::optional<std::string> host_of(std::string_view url) {
  if (url.starts_with("blob:")) url.remove_prefix(5);
  const auto origin = origin_of(url);
  if (!origin) return std::nullopt;
  return origin->host;
}

std::optional<std::string> foreign_host(std::string_view home, std::string_view page) {
  if (home.empty()) return std::nullopt;
  auto host = host_of(page);
  if (!host || same_site(home, page)) return std::nullopt;
  return host;
}

std::string popup_title(std::string_view page_url, std::string_view opener_url,
                        std::string_view page_title) {
  auto host = host_of(page_url);
  if (!host) host = host_of(opener_url);
  auto title = plain_line(page_title);
  if (!host) return title;
  return title.empty() ? *host : *host + " \u2014 " + title;
}

std::string site_says(std::string_view host) { return std::string(host) + " dice"; }

std::string plain_line(std::string_view text) {
  std::string valid;
  url::detail::append_repaired_utf8(valid, text);
  std::string line;
  bool pending_space = false;
  for (std::size_t at = 0; at < valid.size();) {
    const std::size_t start = at;
    const char32_t c = url::detail::next_code_point(valid, at);
    if (space(c)) {
      pending_space = !line.empty();
    } else if (!hidden(c) && c != url::detail::kReplacementCharacter) {
      if (pending_space) line += ' ';
      pending_space = false;
      line.append(valid, start, at - start);
    }
  }
  return line;
}

}  // namespace kivo::shell::rules
