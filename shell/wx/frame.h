// A top-level window holding one web view, known to the program by its label.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <wx/frame.h>

#include "shell/engine/engine.h"
#include "shell/shell.h"

class wxNativeWindow;

namespace kivo::shell::native {

class PageRecovery;
class ShellApp;
class PageRequests;

class ShellFrame final : public wxFrame, public Window, private engine::ViewEvents {
 public:
  // `own_pages`: the window shows only our packaged pages and gets the page-call bridge.
  ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial);
  ~ShellFrame() override;

  // Creates the view on `url`; false when the engine cannot make one.
  bool create_view(const std::string& url);

  std::string_view label() const override { return label_; }
  void eval(std::string script) override;
  void request_close() override;
  void request_focus() override;

  engine::View* view() const { return view_.get(); }
  // The wx window that holds the view.
  wxWindow* view_window() const;
  bool own_pages() const { return own_pages_; }
  // Tells frames apart that carried the same label at different times.
  std::uint64_t serial() const { return serial_; }

  // Runs a script of the page bridge (answers, events) in the page's own world, where our own
  // page's promises and listeners live. Posted, like eval.
  void eval_in_page(std::string script);
  // The network changed: a window that shows our error page tries again at once.
  void network_changed();

  // Installs a menu bar, keeping the content area's size.
  void install_menu_bar(wxMenuBar* bar, const Menu& menu);
  void focus_page();

 private:
  // engine::ViewEvents
  void page_message(std::string message) override;
  void navigated() override;
  void loaded() override;
  void load_failed(const engine::LoadFailure& failure) override;
  void error_page_link(const std::string& url) override;
  void page_process_ended() override;
  void responsiveness_changed(bool responsive) override;

  void on_close(wxCloseEvent& event);
  void on_menu(wxCommandEvent& event);

  ShellApp& app_;
  std::string label_;
  bool own_pages_;
  std::uint64_t serial_;
  // Before the view, which uses it until it goes.
  std::unique_ptr<PageRequests> page_requests_;
  std::unique_ptr<engine::View> view_;
  // Only for windows that show remote pages.
  std::unique_ptr<PageRecovery> recovery_;
  wxNativeWindow* holder_ = nullptr;
};

}  // namespace kivo::shell::native
