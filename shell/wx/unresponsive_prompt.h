// Asks the user what to do with a page that has stopped answering: wait, or load it again. It
// stays out of the way (not modal), so the menu and the other windows keep working, and it goes
// by itself when the page answers again.
#pragma once

#include <functional>

#include <wx/dialog.h>

namespace kivo::shell::wx {

class UnresponsivePrompt final : public wxDialog {
 public:
  // `reload` runs when the user chooses to load the page again; closing or "Esperar" does
  // nothing.
  UnresponsivePrompt(wxWindow* parent, std::function<void()> reload);

 private:
  std::function<void()> reload_;
};

}  // namespace kivo::shell::wx
