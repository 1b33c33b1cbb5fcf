// libFuzzer target for the URL parser. Input: either a URL, or a base URL, a NUL byte and a URL
// to resolve against it. Beyond sanitizer reports it checks that a URL's serialisation parses
// back to the same serialisation, and that every getter runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/url.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void exercise_getters(const kivo::url::Url& url) {
  std::size_t total = 0;
  for (const std::string& part :
       {url.origin(), url.protocol(), url.username(), url.password(), url.host(), url.hostname(),
        url.port(), url.pathname(), url.search(), url.hash(), url.scheme()}) {
    total += part.size();
  }
  check(total <= url.href().size() * 3 + 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto separator = bytes.find('\0');
  std::string_view input = bytes;
  std::expected<kivo::url::Url, std::string> base = std::unexpected(std::string());
  if (separator != std::string_view::npos) {
    base = kivo::url::parse(bytes.substr(0, separator));
    input = bytes.substr(separator + 1);
  }
  const auto url = kivo::url::parse(input, base ? &*base : nullptr);
  if (!url) {
    check(!url.error().empty());
    return 0;
  }
  const std::string href = url->href();
  const auto again = kivo::url::parse(href);
  check(again.has_value());
  check(again->href() == href);
  check(again->origin() == url->origin());
  exercise_getters(*url);
  return 0;
}
