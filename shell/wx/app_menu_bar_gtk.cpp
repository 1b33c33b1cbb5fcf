#include "shell/wx/app_menu_bar.h"

namespace kivo::shell::wx {

// GTK has no application-wide bar: the windows carry theirs (see ShellApp::set_menu).
void install_application_menu_bar(const Menu&, int) {}

}  // namespace kivo::shell::wx
