// Whether a page that the engine reports as not answering is stuck, so that the user is asked
// what to do. The engine's own flag trips whenever its process is slow to reply, which a busy
// machine or a process still starting also causes; a page is taken for stuck only once a page has
// loaded in the view, and only after it has left our own heartbeats unanswered over several
// beats that our own clock kept on time.
#pragma once

#include <chrono>

namespace kivo::shell::rules {

inline constexpr std::chrono::milliseconds heartbeat_interval{1000};

class StuckPageWatch {
 public:
  struct Beat {
    bool send_heartbeat = false;
    bool ask = false;  // ask the user now, once until the page answers again
  };

  // A page loaded in the view: from now on it may be asked about.
  void page_loaded();
  // The page's process ended: a new one has loaded nothing yet.
  void page_gone();
  void engine_reports(bool responsive);
  // Whether heartbeats are worth sending now.
  bool watching() const { return loaded_ && !responsive_; }
  // Our heartbeat timer fired, `late` after it was due.
  Beat tick(std::chrono::milliseconds late);
  // The page ran the last heartbeat (or refused it: its process answered either way). True when
  // the user was asked and the question can go.
  bool heartbeat_answered();

 private:
  static constexpr int missed_to_ask = 4;
  static constexpr std::chrono::milliseconds slow_clock{500};

  bool loaded_ = false;
  bool responsive_ = true;
  bool outstanding_ = false;
  bool asked_ = false;
  int missed_ = 0;
};

}  // namespace kivo::shell::rules
