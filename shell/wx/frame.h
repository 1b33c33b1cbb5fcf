// A top-level window holding one webview, known to the program by its label.
#pragma once

#include <cstdint>
#include <string>

#include <wx/frame.h>

#include "shell/shell.h"

class wxWebView;
class wxWebViewEvent;

namespace kivo::shell::native {

class ShellApp;

class ShellFrame final : public wxFrame, public Window {
 public:
  // `own_pages`: the window shows only our packaged pages and gets the page-call bridge.
  ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial);

  // Creates the webview; false when the engine cannot make one.
  bool create_webview();
  void load(const std::string& url);

  std::string_view label() const override { return label_; }
  void eval(std::string script) override;
  void request_close() override;
  void request_focus() override;

  wxWebView* webview() const { return webview_; }
  bool own_pages() const { return own_pages_; }
  // Tells frames apart that carried the same label at different times.
  std::uint64_t serial() const { return serial_; }

  // Installs a menu bar, keeping the content area's size.
  void install_menu_bar(wxMenuBar* bar, const Menu& menu);
  void focus_page();

 private:
  void on_close(wxCloseEvent& event);
  void on_menu(wxCommandEvent& event);
  void on_navigated(wxWebViewEvent& event);

  ShellApp& app_;
  std::string label_;
  bool own_pages_;
  std::uint64_t serial_;
  wxWebView* webview_ = nullptr;
};

}  // namespace kivo::shell::native
