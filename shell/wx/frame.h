// A top-level window holding one web view, known to the program by its label.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/frame.h>
#include <wx/weakref.h>

#include "shell/engine/engine.h"
#include "shell/shell.h"
#include "shell/wx/page_dialogs.h"
#include "shell/wx/popup_window.h"

class wxNativeWindow;

namespace kivo::shell::wx {

class ClosingGuard;
class FindBar;
class PageRecovery;
class PageRequests;
class PageTools;
class ShellApp;
class SiteBar;

// Whether a window's page is waiting for the user, for whatever would act behind the user's back
// (the native fallback of a navigation that the page does not start).
struct PageWait {
  // A dialog of the page's own (alert, confirm, prompt, ours through it), or its question before
  // leaving, is on screen: the page is not stuck, it waits for an answer.
  bool waiting = false;
  // How many times the page has asked before leaving, so far: a question that came and went
  // while a navigation was awaited means the user has answered it.
  std::uint64_t leave_questions = 0;
};

class ShellFrame final : public wxFrame,
                         public Window,
                         public QuestionHost,
                         private engine::ViewEvents {
 public:
  // `own_pages`: the window shows only our packaged pages and gets the page-call bridge.
  ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial,
             const wxSize& initial_size = wxDefaultSize);
  ~ShellFrame() override;

  // Creates the view on `url`; false when the engine cannot make one. A popup's view is made for
  // its opener's page, which loads it.
  bool create_view(const std::string& url, engine::View* opener = nullptr);
  // Makes this window a popup of `opener`: shown over it once its page is ready, titled after
  // the site it comes from.
  void make_popup(const ShellFrame& opener);

  std::string_view label() const override { return label_; }
  void eval(std::string script) override;
  void request_close() override;
  void request_focus() override;

  engine::View* view() const { return view_.get(); }
  // The wx window that holds the view.
  wxWindow* view_window() const;
  bool own_pages() const { return own_pages_; }
  // A window that a page opened (window.open, a link to a new window).
  bool opened_by_page() const { return popup_.has_value(); }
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
  // The bar of a window that has left the site the program put it on; nothing until it has.
  SiteBar* site_bar() const { return site_bar_; }

  // Quitting asks this window's page first; `answer(true)` when it may go.
  void ask_before_quit(std::function<void(bool go)> answer);
  PageWait page_wait() const;
  // The host of the page shown now when it lies on another site than the window's home (the
  // address the program gave it, or its opener's for a popup); nothing for our own pages.
  std::optional<std::string> foreign_host() const;

  // Keeps the page area at least as large as the window's minimum inner size, whatever the
  // menu bar and the bars above the page take; after a bar came or went, for one.
  void keep_page_minimum();

  // QuestionHost
  wxWindow& question_parent() override { return *this; }
  void question_shown() override;
  void question_closed() override;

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
  void nothing_to_show() override;

  void on_close(wxCloseEvent& event);
  void on_menu(wxCommandEvent& event);
  void on_activate(wxActivateEvent& event);
  void show_popup_title();
  void show_site_bar();
  // The window's minimum from the page's and what lies around the page now.
  void fit_minimum();

  ShellApp& app_;
  std::string label_;
  bool own_pages_;
  std::uint64_t serial_;
  wxSize page_minimum_;
  // Where the program put the window; a popup's is its opener's.
  std::string home_;
  // Set for a window that a page opened.
  std::optional<PopupOrigin> popup_;
  std::string opener_url_;
  std::string page_title_;
  // Before the view, which uses it until it goes.
  std::unique_ptr<PageRequests> page_requests_;
  std::unique_ptr<engine::View> view_;
  // Only for windows that show remote pages; they go before the view they use.
  std::unique_ptr<PageRecovery> recovery_;
  std::unique_ptr<ClosingGuard> closing_;
  std::unique_ptr<PageTools> tools_;
  wxNativeWindow* holder_ = nullptr;
  SiteBar* site_bar_ = nullptr;
  bool minimum_pending_ = false;
  // Questions over the page now, and where the keyboard was before the first.
  int questions_ = 0;
  wxWeakRef<wxWindow> focus_before_questions_;
};

}  // namespace kivo::shell::wx
