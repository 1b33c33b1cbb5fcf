#include "shell/rules/retry_schedule.h"

namespace kivo::shell::rules {

std::optional<std::chrono::seconds> RetrySchedule::failed(LoadErrorKind kind) {
  const bool retry = worth_retrying(kind);
  probing_ = retry && worth_probing(kind);
  // The failure itself shows the server down, unless it came right after a probe that found it
  // up: then only a probe that fails again does.
  seen_down_ = probing_ && !early_;
  early_ = false;
  if (!retry) return std::nullopt;
  return retry_delay(failures_++);
}

void RetrySchedule::loaded() { *this = RetrySchedule{}; }

bool RetrySchedule::probe_answered(bool reachable) {
  if (!probing_) return false;
  if (!reachable) {
    seen_down_ = true;
    return false;
  }
  if (!seen_down_) return false;
  seen_down_ = false;
  probing_ = false;
  early_ = true;
  return true;
}

}  // namespace kivo::shell::rules
