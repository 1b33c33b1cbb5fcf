// The menu bar where the platform keeps one for the whole application (macOS), shown whichever
// window is in front and while none is open. Elsewhere every window carries its own.
#pragma once

#include "shell/shell.h"

namespace kivo::shell::wx {

// Installs the bar built from `menu` for the whole application, replacing the earlier one.
void install_application_menu_bar(const Menu& menu, int first_id);

}  // namespace kivo::shell::wx
