#include "shell/rules/link_routes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "shell/rules/same_site.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::rules {

namespace {

// What the engine shows or refuses by itself. file: is here so that it is never handed to another
// application: the engine keeps refusing it to remote pages as before.
constexpr std::array<std::string_view, 8> engine_schemes = {
    "http", "https", "about", "data", "blob", "file", "javascript", "webkit-pdfjs-viewer"};
// Addresses that belong to the user's other applications.
constexpr std::array<std::string_view, 4> other_app_schemes = {"mailto", "tel", "sms", "webcal"};

// The lower-cased scheme, or nothing when the address does not start with one.
std::string scheme_of(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(url.substr(0, colon));
  const bool valid = std::isalpha(static_cast<unsigned char>(scheme.front())) &&
                     std::ranges::all_of(scheme, [](unsigned char c) {
                       return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                     });
  if (!valid) return {};
  std::ranges::transform(scheme, scheme.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

bool one_of(std::string_view scheme, const auto& schemes) {
  return std::ranges::find(schemes, scheme) != schemes.end();
}

}  // namespace

NavigationRoute navigation_route(std::string_view url, bool user_gesture) {
  const auto scheme = scheme_of(url);
  // Our own pages are never a remote page's to show, in any frame or window, however it spells
  // the scheme: it could pass them off as ours.
  if (scheme == app_scheme) return NavigationRoute::ignore;
  // Relative or malformed addresses are the engine's to resolve or refuse.
  if (scheme.empty() || one_of(scheme, engine_schemes)) return NavigationRoute::engine;
  if (one_of(scheme, other_app_schemes)) {
    return user_gesture ? NavigationRoute::other_app : NavigationRoute::ignore;
  }
  // The engine could only turn the page into an error.
  return NavigationRoute::ignore;
}

NewWindowRoute new_window_route(const NewWindowRequest& request) {
  const auto scheme = scheme_of(request.target_url);
  switch (navigation_route(request.target_url, request.user_gesture)) {
    case NavigationRoute::other_app:
      return NewWindowRoute::other_app;
    case NavigationRoute::ignore:
      return NewWindowRoute::ignore;
    case NavigationRoute::engine:
      break;
  }
  // Never a window of their own for a remote page, as before.
  if (scheme == "file") return NewWindowRoute::ignore;
  if (scheme != "http" && scheme != "https") return NewWindowRoute::popup;
  if (!request.link || same_site(request.page_url, request.target_url)) {
    return NewWindowRoute::popup;
  }
  return request.user_gesture ? NewWindowRoute::browser : NewWindowRoute::ignore;
}

}  // namespace kivo::shell::rules
