// A top-level window holding one web view, known to the program by its label.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/frame.h>

#include "shell/engine/engine.h"
#include "shell/shell.h"
#include "shell/wx/popup_window.h"

class wxNativeWindow;

namespace kivo::shell::wx {

class ClosingGuard;
class FindBar;
class PageRecovery;
class PageRequests;
class PageTools;
class ShellApp;

class ShellFrame final : public wxFrame, public Window, private engine::ViewEvents {
 public:
  // `own_pages`: the window shows only our packaged pages and gets the page-call bridge.
  ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial,
             const wxSize& initial_size = wxDefaultSize);
  ~ShellFrame() override;

  // Creates the view on `url`; false when the engine cannot make one. A popup's view is made for
  // its opener's page, which loads it.
  bool create_view(const std::string& url, engine::View* opener = nullptr);
  // Makes this window a popup of `opener`: shown over it once its page is ready, titled after
  // its page.
  void make_popup(const ShellFrame& opener);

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
  // The find bar, once Ctrl+F has made it.
  FindBar* find_bar() const;

 private:
  // engine::ViewEvents
  void page_message(std::string message) override;
  void navigated() override;
  void loaded() override;
  void load_failed(const engine::LoadFailure& failure) override;
  void load_progressed(engine::LoadStage stage) override;
  void error_page_link(const std::string& url) override;
  void page_process_ended() override;
  void responsiveness_changed(bool responsive) override;
  engine::View* open_window() override;
  void ready_to_show(const engine::WindowFeatures& features) override;
  void page_closed() override;
  void title_changed(const std::string& title) override;
  void shortcut(rules::Shortcut shortcut) override;
  void found(std::optional<int> matches) override;
  void confirm_leave(std::function<void(bool leave)> leave) override;

  void on_close(wxCloseEvent& event);
  void on_menu(wxCommandEvent& event);

  ShellApp& app_;
  std::string label_;
  bool own_pages_;
  std::uint64_t serial_;
  // Set for a window that a page opened.
  std::optional<PopupOrigin> popup_;
  // Before the view, which uses it until it goes.
  std::unique_ptr<PageRequests> page_requests_;
  std::unique_ptr<engine::View> view_;
  // Only for windows that show remote pages; they go before the view they use.
  std::unique_ptr<PageRecovery> recovery_;
  std::unique_ptr<ClosingGuard> closing_;
  std::unique_ptr<PageTools> tools_;
  wxNativeWindow* holder_ = nullptr;
};

}  // namespace kivo::shell::wx
