// The slim bar under the menu of a window whose page has left the site the program put it on (a
// plain link, an identity provider during sign-in): the host it shows now, and a button back to
// the window's home.
#pragma once

#include <functional>
#include <string>

#include <wx/panel.h>

class wxStaticText;

namespace kivo::shell::wx {

class SiteBar final : public wxPanel {
 public:
  SiteBar(wxWindow* parent, const std::string& back_label, std::function<void()> back);

  // Shows the bar naming `host`.
  void show_host(const std::string& host);
  // The host it names while shown; "" when hidden.
  std::string host() const;

 private:
  wxStaticText* host_ = nullptr;
};

}  // namespace kivo::shell::wx
