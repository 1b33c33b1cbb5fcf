// Which window comes to the front when the application is launched again while it runs: the main
// window (remote pages, opened by no page), else a connection window (our own pages), else a
// window that a page opened.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace kivo::shell::rules {

struct OpenWindow {
  std::string label;
  bool own_pages = false;
  bool opened_by_page = false;
};

// The first of the best kind, in the order given; nothing without windows.
std::optional<std::string> window_to_front(std::span<const OpenWindow> windows);

}  // namespace kivo::shell::rules
