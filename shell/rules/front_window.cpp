#include "shell/rules/front_window.h"

#include <algorithm>

namespace kivo::shell::rules {

namespace {

int rank(const OpenWindow& window) {
  if (window.opened_by_page) return 2;
  return window.own_pages ? 1 : 0;
}

}  // namespace

std::optional<std::string> window_to_front(std::span<const OpenWindow> windows) {
  const auto best = std::ranges::min_element(windows, {}, rank);
  if (best == windows.end()) return std::nullopt;
  return best->label;
}

}  // namespace kivo::shell::rules
