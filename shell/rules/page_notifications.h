// What the user sees of a page's own notifications: each names the site that sent it, and those
// that come faster than a person can read them are gathered into one, so that a page cannot
// flood the desktop.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

struct NotificationText {
  std::string title;
  std::string body;
};

// The page's title and body under the name of its site ("kivo.miempresa.example"); `more`
// notifications of the same page were gathered into this one.
NotificationText page_notification_text(std::string_view site, std::string_view title,
                                        std::string_view body, int more = 0);

// One page's notifications: the first is shown at once, and any that come within `reading_time`
// of the last one shown wait, to be shown as one when that time is up.
class NotificationPacer {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds reading_time{3};

  // A notification arrives now: true to show it at once; false when it waits for due().
  bool offer(Time now);
  // When the waiting ones are to be shown; nothing when none wait.
  std::optional<Time> due() const;
  // The waiting ones are shown now, as one: how many they were.
  int release(Time now);

 private:
  std::optional<Time> last_shown_;
  int waiting_ = 0;
};

}  // namespace kivo::shell::rules
