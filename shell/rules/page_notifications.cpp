/*
 * Words a page's notification and paces how often one appears. When offer() returns false the
 * notification is only counted, and the caller is to wait until due() and then call release(),
 * which empties the count and starts a new reading time.
 */
#include "shell/rules/page_notifications.h"

#include <string>

namespace kivo::shell::rules {

NotificationText page_notification_text(std::string_view site, std::string_view title,
                                        std::string_view body, int more) {
  // The site leads the body, where a page's own text cannot take its place.
  std::string text(site);
  if (!body.empty()) text += "\n" + std::string(body);
  if (more == 1) text += "\n(y 1 notificación más)";
  if (more > 1) text += "\n(y " + std::to_string(more) + " notificaciones más)";
  return {.title = title.empty() ? std::string(site) : std::string(title), .body = text};
}

bool NotificationPacer::offer(Time now) {
  // Once one waits, later ones join it even after the time is up: shown at 0 s, arrivals at 1 s
  // and 4 s both wait, and release() then returns 2.
  if (waiting_ == 0 && (!last_shown_ || now - *last_shown_ >= reading_time)) {
    last_shown_ = now;
    return true;
  }
  ++waiting_;
  return false;
}

std::optional<NotificationPacer::Time> NotificationPacer::due() const {
  if (waiting_ == 0) return std::nullopt;
  // Counted from the last one shown, not the last arrival, so a steady stream cannot put it off.
  return last_shown_ ? *last_shown_ + reading_time : Time{};
}

int NotificationPacer::release(Time now) {
  last_shown_ = now;
  const int released = waiting_;
  waiting_ = 0;
  return released;
}

}  // namespace kivo::shell::rules
