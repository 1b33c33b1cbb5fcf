// Events between pages: which window listens to which event name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kivo::shell::bridge {

// Letters, digits and "-", "/", ":", "_"; never empty.
bool valid_event_name(std::string_view name);

class EventListeners {
 public:
  // Returns the listener's id, unique for the life of the application.
  std::uint64_t listen(std::string_view window_label, std::string_view event);
  // Removes one listener by id, or every listener of the window for the event without one.
  void unlisten(std::string_view window_label, std::string_view event,
                std::optional<std::uint64_t> id);
  // The windows that listen to the event, in label order; only `target` when one is given.
  std::vector<std::string> targets(std::string_view event,
                                   std::optional<std::string_view> target = std::nullopt) const;
  // A window that closes or loads another page listens to nothing any more.
  void forget_window(std::string_view window_label);

 private:
  struct Listener {
    std::string window;
    std::string event;
  };
  std::map<std::uint64_t, Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace kivo::shell::bridge
