/*
 * Records which window listens to which event and answers who should receive one. listen hands out
 * ids, unlisten and forget_window remove entries, and targets reads them without changing
 * anything.
 */
#include "shell/bridge/events.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace kivo::shell::bridge {

bool valid_event_name(std::string_view name) {
  // The parameter is unsigned char because isalnum has undefined behavior for negative values,
  // which a plain char may hold for non-ASCII bytes.
  return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

std::uint64_t EventListeners::listen(std::string_view window_label, std::string_view event) {
  const auto id = next_id_++;
  listeners_.emplace(id, Listener{std::string(window_label), std::string(event)});
  return id;
}

void EventListeners::unlisten(std::string_view window_label, std::string_view event,
                              std::optional<std::uint64_t> id) {
  // An id alone is not enough: window and event must match too, so a window cannot remove another
  // window's listener.
  std::erase_if(listeners_, [&](const auto& entry) {
    const auto& [key, listener] = entry;
    return listener.window == window_label && listener.event == event && (!id || key == *id);
  });
}

std::vector<std::string> EventListeners::targets(std::string_view event,
                                                 std::optional<std::string_view> target) const {
  // The set merges repeats, so a window with three listeners for one event is returned once.
  std::set<std::string> windows;
  for (const auto& [id, listener] : listeners_) {
    if (listener.event == event && (!target || listener.window == *target)) {
      windows.insert(listener.window);
    }
  }
  return {windows.begin(), windows.end()};
}

void EventListeners::forget_window(std::string_view window_label) {
  std::erase_if(listeners_, [&](const auto& entry) { return entry.second.window == window_label; });
}

}  // namespace kivo::shell::bridge
