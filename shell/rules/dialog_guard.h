// How a page's own dialogs (alert, confirm, prompt) and print requests are let through, so that a
// page cannot trap the user in an endless chain of them: one at a time; one that comes soon
// after the last was dismissed offers to block the page's further dialogs; once blocked, the
// page's requests are ignored until it is loaded again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kivo::shell::rules {

class DialogGuard {
 public:
  using Time = std::chrono::steady_clock::time_point;
  // "Soon after", as browsers count it.
  static constexpr std::chrono::seconds repeat_window{3};

  enum class Verdict { show, show_offering_block, ignore };
  struct Admission {
    Verdict verdict;
    // Which loaded page asked: an answer that comes after the page was replaced is not its.
    std::uint64_t page;
  };

  // The page asks for a dialog now; unless ignored, it counts as showing until closed().
  Admission open(Time now);
  // The dialog was dismissed now; `block` when the user chose to block the page's dialogs.
  void closed(std::uint64_t page, Time now, bool block);
  // A new document replaced the page.
  void page_loaded();

 private:
  std::uint64_t page_ = 0;
  bool showing_ = false;
  bool blocked_ = false;
  std::optional<Time> last_closed_;
};

}  // namespace kivo::shell::rules
