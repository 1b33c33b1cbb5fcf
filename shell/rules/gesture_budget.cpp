#include "shell/rules/gesture_budget.h"

namespace kivo::shell::rules {

void GestureBudget::user_input() { ++gesture_; }

bool GestureBudget::spend(PageBurst what) {
  if (what == PageBurst::downloads && gesture_ == 0) return false;
  auto& spent = spent_.at(static_cast<std::size_t>(what));
  if (spent == gesture_ + 1) return false;
  spent = gesture_ + 1;
  return true;
}

std::string_view held_notice(PageBurst what) {
  switch (what) {
    case PageBurst::downloads:
      return "Esta página intentó descargar varios archivos";
    case PageBurst::windows:
      return "Esta página intentó abrir varias ventanas";
    case PageBurst::other_apps:
      return "Esta página intentó abrir otra aplicación";
  }
  return "Esta página intentó abrir otra aplicación";
}

}  // namespace kivo::shell::rules
