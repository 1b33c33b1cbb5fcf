// The menu model as wx menus. Own items get wx ids in model order from a fixed first id, so that
// every frame's bar built from the same model carries the same ids.
#pragma once

#include <map>
#include <string>

#include "shell/shell.h"

class wxMenuBar;

namespace kivo::shell::wx {

// wx id → own item id.
std::map<int, std::string> own_item_ids(const Menu& menu, int first_id);

// Standard items carry their platform shortcut (Ctrl is Command on macOS); own items none.
wxMenuBar* build_menu_bar(const Menu& menu, int first_id);

// Disables the submenus that the model disables; wx can do this only once the bar is attached.
void apply_submenu_states(wxMenuBar& bar, const Menu& menu);

// The wx id and the shortcut of a standard item kind; 0 and "" for own items and separators.
int standard_item_id(MenuItem::Kind kind);
const char* standard_item_shortcut(MenuItem::Kind kind);

}  // namespace kivo::shell::wx
