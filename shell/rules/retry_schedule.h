// When a window tries a failing page again. Failures are counted per window, whatever address
// fails (a redirect loop that changes its address at every hop backs off too), and only a page
// that really loads starts the count again. Between attempts a bare connection probes a server
// that could not be reached, so that one that comes back is shown at once.
#pragma once

#include <chrono>
#include <optional>

#include "shell/rules/load_error.h"

namespace kivo::shell::rules {

// How often a server that could not be reached is probed between attempts.
inline constexpr std::chrono::seconds probe_interval{3};

class RetrySchedule {
 public:
  // A load failed with `kind`: the wait before the next attempt, or nothing when trying again
  // cannot help.
  std::optional<std::chrono::seconds> failed(LoadErrorKind kind);
  // A page loaded: the next failure waits the shortest time again.
  void loaded();
  // Whether to probe the server until the next attempt.
  bool probing() const { return probing_; }
  // A probe's outcome; true when the server is back and the window should try at once. A server
  // that answers a probe but fails the attempt it triggered is tried early again only after a
  // probe has found it gone in between.
  bool probe_answered(bool reachable);
  // Failures since the last page that loaded.
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
  bool probing_ = false;
  bool seen_down_ = false;
  bool early_ = false;  // the last attempt came from a probe
};

}  // namespace kivo::shell::rules
