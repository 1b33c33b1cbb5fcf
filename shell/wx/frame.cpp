#include "shell/wx/frame.h"

#include <wx/menu.h>
#include <wx/webview.h>

#include "shell/wx/engine.h"
#include "shell/wx/menu_bar.h"
#include "shell/page_origin.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::native {

namespace {

long frame_style(bool resizable) {
  return resizable ? wxDEFAULT_FRAME_STYLE
                   : wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
}

}  // namespace

ShellFrame::ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(spec.title), wxDefaultPosition, wxDefaultSize,
              frame_style(spec.resizable)),
      app_(app),
      label_(spec.label),
      own_pages_(own_pages),
      serial_(serial) {
  Bind(wxEVT_CLOSE_WINDOW, &ShellFrame::on_close, this);
  Bind(wxEVT_MENU, &ShellFrame::on_menu, this);
}

bool ShellFrame::create_webview() {
  webview_ = native::create_webview(this, app_.asset_server());
  if (webview_ == nullptr) return false;
  webview_->Bind(wxEVT_WEBVIEW_NAVIGATED, &ShellFrame::on_navigated, this);
  if (own_pages_) {
    // Script messages carry no origin and reach every frame: a window that may call native code
    // must never hold anybody else's page.
    restrict_navigation(*webview_, [dev_url = app_.context().dev_url](std::string_view url) {
      return navigation_allowed(url, dev_url);
    });
    attach_bridge(*webview_, label_,
                  [&app = app_, label = label_, serial = serial_](std::string message) {
                    app.page_message(label, serial, std::move(message));
                  });
  }
  return true;
}

void ShellFrame::load(const std::string& url) { webview_->LoadURL(wxString::FromUTF8(url)); }

void ShellFrame::eval(std::string script) {
  CallAfter([this, script = std::move(script)] {
    if (webview_ != nullptr) evaluate_script(*webview_, script);
  });
}

void ShellFrame::request_close() {
  CallAfter([this] { Close(); });
}

void ShellFrame::request_focus() {
  CallAfter([this] {
    Raise();
    focus_page();
  });
}

void ShellFrame::focus_page() {
  if (webview_ != nullptr) focus_webview(*webview_);
}

void ShellFrame::install_menu_bar(wxMenuBar* bar, const Menu& menu) {
  const wxSize content = GetClientSize();
  wxMenuBar* previous = GetMenuBar();
  SetMenuBar(bar);
  delete previous;
  apply_submenu_states(*bar, menu);
  if (IsShown()) SetClientSize(content);
}

void ShellFrame::on_close(wxCloseEvent&) {
  // Gone for the program from now on, even before wx deletes it.
  app_.frame_closing(*this);
  Destroy();
}

void ShellFrame::on_menu(wxCommandEvent& event) { app_.menu_command(event.GetId(), *this); }

void ShellFrame::on_navigated(wxWebViewEvent& event) {
  // A new document has none of the old one's event listeners.
  app_.listeners().forget_window(label_);
  event.Skip();
}

}  // namespace kivo::shell::native
