#include "shell/rules/stuck_page.h"

#include <utility>

namespace kivo::shell::rules {

void StuckPageWatch::page_loaded() { loaded_ = true; }

void StuckPageWatch::page_gone() { *this = StuckPageWatch{}; }

void StuckPageWatch::engine_reports(bool responsive) {
  responsive_ = responsive;
  missed_ = 0;
  if (responsive) asked_ = false;
}

StuckPageWatch::Beat StuckPageWatch::tick(std::chrono::milliseconds late) {
  if (!watching()) return {};
  if (!outstanding_) {
    outstanding_ = true;
    return {.send_heartbeat = true};
  }
  // A late tick means that this process did not get to run either: the machine is busy, and the
  // page's silence says nothing about the page.
  if (late < slow_clock) ++missed_;
  if (missed_ < missed_to_ask || asked_) return {};
  asked_ = true;
  return {.ask = true};
}

bool StuckPageWatch::heartbeat_answered() {
  outstanding_ = false;
  missed_ = 0;
  return std::exchange(asked_, false);
}

}  // namespace kivo::shell::rules
