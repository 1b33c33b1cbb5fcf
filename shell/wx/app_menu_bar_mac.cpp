#include <wx/menu.h>

#include "shell/wx/app_menu_bar.h"
#include "shell/wx/menu_bar.h"

namespace kivo::shell::wx {

void install_application_menu_bar(const Menu& menu, int first_id) {
  // The common bar stays when no window is open.
  wxMenuBar* previous = wxMenuBar::MacGetCommonMenuBar();
  auto* bar = build_menu_bar(menu, first_id);
  wxMenuBar::MacSetCommonMenuBar(bar);
  apply_submenu_states(*bar, menu);
  delete previous;
}

}  // namespace kivo::shell::wx
