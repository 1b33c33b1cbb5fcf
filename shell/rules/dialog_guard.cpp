#include "shell/rules/dialog_guard.h"

namespace kivo::shell::rules {

DialogGuard::Admission DialogGuard::open(Time now) {
  if (blocked_ || showing_) return {Verdict::ignore, page_};
  showing_ = true;
  const bool soon = last_closed_ && now - *last_closed_ < repeat_window;
  return {soon ? Verdict::show_offering_block : Verdict::show, page_};
}

void DialogGuard::closed(std::uint64_t page, Time now, bool block) {
  if (page != page_) return;
  showing_ = false;
  blocked_ = blocked_ || block;
  last_closed_ = now;
}

void DialogGuard::page_loaded() {
  ++page_;
  showing_ = false;
  blocked_ = false;
  last_closed_.reset();
}

}  // namespace kivo::shell::rules
