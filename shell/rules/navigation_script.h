// The two scripts with which the program moves a window's page: a replace of its location and a
// reload. Recognised so that the shell can reach their goal natively when the page cannot run
// them (crashed or stuck page process, scripts disabled by the page's policy).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

struct NavigationIntent {
  enum class Kind { replace, reload };
  Kind kind = Kind::reload;
  std::string url;  // for replace: the address, decoded from its JSON literal
  friend bool operator==(const NavigationIntent&, const NavigationIntent&) = default;
};

// `window.location.replace("<address>");` or `window.location.reload()`, exactly (a final ";" is
// optional); nothing for any other script.
std::optional<NavigationIntent> navigation_intent(std::string_view script);

}  // namespace kivo::shell::rules
