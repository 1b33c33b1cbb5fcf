// What a page may start on the strength of one click or key of the user's: one download, one new
// window and one hand-off to another application (the browser included). A download that follows
// no click or key is held, and so is whatever goes beyond one of each per gesture, so that a page
// cannot bury the user in files, windows or other applications.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kivo::shell::rules {

enum class PageBurst { downloads, windows, other_apps };

class GestureBudget {
 public:
  // A real click or key press of the user's on the page: a new gesture.
  void user_input();
  // The page starts one of these now: true when the gesture allows it, which spends its share.
  // New windows and hand-offs reach us only when the engine says that a gesture is under way,
  // one of ours included; a download may come at any time, and needs a click or key before it.
  bool spend(PageBurst what);

 private:
  // Real gestures so far; 0 before the first.
  std::uint64_t gesture_ = 0;
  // For each kind, the gesture (plus one) whose share was spent last; 0 for none.
  std::array<std::uint64_t, 3> spent_{};
};

// What the window says of the first one held on a page: "Esta página intentó abrir varias
// ventanas" and its kin.
std::string_view held_notice(PageBurst what);

}  // namespace kivo::shell::rules
