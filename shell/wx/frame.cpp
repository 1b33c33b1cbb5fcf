#include "shell/wx/frame.h"

#include <wx/menu.h>
#include <wx/nativewin.h>
#include <wx/sizer.h>

#include <utility>
#include <vector>

#include "shell/bridge/page_origin.h"
#include "shell/rules/navigation_script.h"
#include "shell/rules/program_alert.h"
#include "shell/rules/site_names.h"
#include "shell/wx/attention.h"
#include "shell/wx/closing.h"
#include "shell/wx/menu_bar.h"
#include "shell/wx/page_recovery.h"
#include "shell/wx/page_requests.h"
#include "shell/wx/page_services.h"
#include "shell/wx/page_tools.h"
#include "shell/wx/shell_app.h"
#include "shell/wx/site_bar.h"
#include "shell/wx/site_credentials.h"

namespace kivo::shell::wx {

namespace {

// Our own pages' ink from the first frame; a neutral white under the server's pages.
constexpr engine::Colour ink{0x11, 0x10, 0x14};
constexpr engine::Colour neutral{0xff, 0xff, 0xff};

long frame_style(bool resizable) {
  return resizable ? wxDEFAULT_FRAME_STYLE
                   : wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
}

bool inside(const wxWindow* window, const wxWindow* top) {
  return window != nullptr && wxGetTopLevelParent(const_cast<wxWindow*>(window)) == top;
}

}  // namespace

ShellFrame::ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial,
                       const wxSize& initial_size)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(spec.title), wxDefaultPosition, initial_size,
              frame_style(spec.resizable)),
      app_(app),
      label_(spec.label),
      own_pages_(own_pages),
      serial_(serial),
      page_minimum_(spec.min_inner.width, spec.min_inner.height),
      home_(own_pages ? std::string() : spec.page.location) {
  const engine::Colour background = own_pages ? ink : neutral;
  SetBackgroundColour(wxColour(background.red, background.green, background.blue));
  Bind(wxEVT_CLOSE_WINDOW, &ShellFrame::on_close, this);
  Bind(wxEVT_MENU, &ShellFrame::on_menu, this);
  Bind(wxEVT_ACTIVATE, &ShellFrame::on_activate, this);
}

ShellFrame::~ShellFrame() {
  // The questions over the page go before the view and the page's requests that they answer.
  std::vector<wxWindow*> questions;
  for (wxWindow* child : GetChildren()) {
    // Those already destroyed are wx's to delete, with this window.
    if (child->IsTopLevel() && !wxPendingDelete.Member(child)) questions.push_back(child);
  }
  for (wxWindow* question : questions) delete question;
}

bool ShellFrame::create_view(const std::string& url, engine::View* opener) {
  engine::ViewSetup setup{.first_url = url,
                          .background = own_pages_ ? ink : neutral,
                          .own_pages = own_pages_,
                          .window_label = label_,
                          .opener = opener};
  if (own_pages_) {
    setup.allowed = [dev_url = app_.context().dev_url](std::string_view target) {
      return bridge::navigation_allowed(target, dev_url);
    };
  }
  page_requests_ = std::make_unique<PageRequests>(app_, *this);
  setup.page_events = page_requests_.get();
  view_ = app_.engine().create_view(setup, *this);
  if (!view_) return false;
  if (!own_pages_) {
    recovery_ = std::make_unique<PageRecovery>(app_, *this, *view_);
    closing_ = std::make_unique<ClosingGuard>(*this, *this, *view_, popup_.has_value(),
                                              [this] { return page_requests_->dialog_open(); });
    tools_ = std::make_unique<PageTools>(*this, *view_, app_.page_services());
  }
  holder_ =
      new wxNativeWindow(this, wxID_ANY, static_cast<wxNativeWindowHandle>(view_->native_handle()));
  // The view fills the content area; its own natural size must not decide the frame's.
  holder_->SetMinSize(wxSize(1, 1));
  // Whatever changed the page's size (the window, its menu bar, a bar above the page), the
  // window's minimum follows once the window system has laid it out.
  holder_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (std::exchange(minimum_pending_, true)) return;
    CallAfter([this] {
      minimum_pending_ = false;
      fit_minimum();
    });
  });
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(holder_, 1, wxEXPAND);
  SetSizer(sizer);
  return true;
}

wxWindow* ShellFrame::view_window() const { return holder_; }

void ShellFrame::make_popup(const ShellFrame& opener) {
  popup_ = popup_origin(opener);
  opener_url_ = opener.view() != nullptr ? opener.view()->url() : std::string();
  home_ = opener.home_;
  show_popup_title();
}

FindBar* ShellFrame::find_bar() const { return tools_ ? tools_->find_bar() : nullptr; }

void ShellFrame::eval(std::string script) {
  // Ours, not the page's: never counted or blocked with the page's own dialogs.
  if (auto message = rules::program_alert(script); message && page_requests_) {
    page_requests_->expect_program_alert(std::move(*message));
  }
  // The program sends the window to its new home.
  if (const auto intent = rules::navigation_intent(script);
      intent && intent->kind == rules::NavigationIntent::Kind::replace && !own_pages_ && !popup_) {
    home_ = intent->url;
  }
  CallAfter([this, script = std::move(script)] {
    if (recovery_) {
      recovery_->run_program_script(script);
    } else if (view_) {
      view_->run_script(script, {});
    }
  });
}

void ShellFrame::eval_in_page(std::string script) {
  CallAfter([this, script = std::move(script)] {
    if (view_) view_->run_page_script(script);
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
  if (view_) view_->focus();
}

void ShellFrame::install_menu_bar(wxMenuBar* bar, const Menu& menu) {
  const wxSize content = GetClientSize();
  wxMenuBar* previous = GetMenuBar();
  SetMenuBar(bar);
  delete previous;
  apply_submenu_states(*bar, menu);
  if (IsShown()) SetClientSize(content);
  keep_page_minimum();
}

void ShellFrame::keep_page_minimum() {
  Layout();
  fit_minimum();
}

void ShellFrame::fit_minimum() {
  if (holder_ == nullptr || (page_minimum_.x <= 0 && page_minimum_.y <= 0)) return;
  // Everything around the page as it is laid out now: menu bar, bars, the window's borders.
  const wxSize around = GetSize() - holder_->GetSize();
  const wxSize minimum(page_minimum_.x > 0 ? page_minimum_.x + around.x : -1,
                       page_minimum_.y > 0 ? page_minimum_.y + around.y : -1);
  if (minimum != GetMinSize()) SetMinSize(minimum);
}

void ShellFrame::question_shown() {
  if (questions_++ > 0) return;
  wxWindow* focus = FindFocus();
  focus_before_questions_ = inside(focus, this) ? focus : nullptr;
  // The page takes no input while it is being asked about; the menu and the window do.
  if (holder_ != nullptr) holder_->Disable();
}

void ShellFrame::question_closed() {
  if (questions_ == 0 || --questions_ > 0) return;
  if (holder_ != nullptr) holder_->Enable();
  Raise();
  // Back where the keyboard was: the page itself brings back its own focused field.
  wxWindow* focus = focus_before_questions_;
  if (focus != nullptr && focus != holder_ && focus->IsShown()) {
    focus->SetFocus();
  } else {
    focus_page();
  }
}

void ShellFrame::on_activate(wxActivateEvent& event) {
  event.Skip();
  if (!event.GetActive()) return;
  attention_given(*this);
  // Back from a window of anybody's (another dialog, another application): the keyboard goes
  // to the page unless it already is somewhere in this window.
  CallAfter([this] {
    if (questions_ == 0 && IsActive() && !inside(FindFocus(), this)) focus_page();
  });
}

void ShellFrame::ask_before_quit(std::function<void(bool go)> answer) {
  if (closing_) {
    closing_->ask_before_quit(std::move(answer));
  } else {
    answer(true);
  }
}

PageWait ShellFrame::page_wait() const {
  return {.waiting = (page_requests_ && page_requests_->dialog_open()) ||
                     (closing_ && closing_->leave_question_open()),
          .leave_questions = closing_ ? closing_->leave_questions() : 0};
}

std::optional<std::string> ShellFrame::foreign_host() const {
  if (own_pages_ || !view_) return std::nullopt;
  return rules::foreign_host(home_, view_->url());
}

void ShellFrame::page_message(std::string message) { app_.page_message(label_, serial_, message); }

void ShellFrame::navigated() {
  // A new document has none of the old one's event listeners.
  app_.listeners().forget_window(label_);
  if (page_requests_) page_requests_->page_loaded();
  if (tools_) tools_->page_shown();
  if (popup_) {
    show_popup_title();
  } else {
    show_site_bar();
  }
}

void ShellFrame::show_popup_title() {
  const std::string url = view_ ? view_->url() : std::string();
  SetTitle(wxString::FromUTF8(rules::popup_title(url, opener_url_, page_title_)));
}

void ShellFrame::show_site_bar() {
  if (own_pages_) return;
  const auto host = foreign_host();
  if (!host) {
    if (site_bar_ != nullptr && site_bar_->IsShown()) {
      site_bar_->Hide();
      keep_page_minimum();
    }
    return;
  }
  if (site_bar_ == nullptr) {
    site_bar_ = new SiteBar(this, "Volver a " + app_.context().package.name, [this] {
      if (view_ && !home_.empty()) view_->load(home_);
    });
    GetSizer()->Insert(0, site_bar_, 0, wxEXPAND);
  }
  site_bar_->show_host(*host);
  keep_page_minimum();
}

void ShellFrame::loaded() {
  if (recovery_) recovery_->loaded();
}

void ShellFrame::load_failed(const engine::LoadFailure& failure) {
  app_.site_credentials().load_failed(failure);
  if (recovery_) recovery_->load_failed(failure);
}

void ShellFrame::load_progressed(engine::LoadStage stage) {
  if (recovery_) recovery_->load_progressed(stage);
}

void ShellFrame::error_page_link(const std::string& url) {
  if (recovery_) recovery_->error_page_link(url);
}

void ShellFrame::page_process_ended() {
  if (recovery_) {
    recovery_->page_process_ended();
  } else if (view_) {
    view_->reload();  // our own page: simply again
  }
}

void ShellFrame::responsiveness_changed(bool responsive) {
  if (recovery_) recovery_->responsiveness_changed(responsive);
}

void ShellFrame::network_changed() {
  if (recovery_) recovery_->network_changed();
}

engine::View* ShellFrame::open_window() { return app_.open_popup(*this); }

void ShellFrame::ready_to_show(const engine::WindowFeatures& features) {
  if (!popup_ || IsShown()) return;
  place_popup(*this, *popup_, features);
  Show();
  Raise();
  focus_page();
}

void ShellFrame::title_changed(const std::string& title) {
  page_title_ = title;
  // The main window keeps the title the program gave it; a popup's names its site first.
  if (popup_) show_popup_title();
}

void ShellFrame::shortcut(rules::Shortcut shortcut) {
  if (tools_) tools_->shortcut(shortcut);
}

void ShellFrame::found(std::optional<int> matches) {
  if (tools_) tools_->found(matches);
}

void ShellFrame::page_closed() {
  if (closing_) closing_->page_closed();
}

void ShellFrame::confirm_leave(std::function<void(bool leave)> leave) {
  // Our own pages have nothing to lose: they go.
  if (closing_) {
    closing_->confirm_leave(std::move(leave));
  } else {
    leave(true);
  }
}

void ShellFrame::nothing_to_show() {
  // Out of the engine's signal; the page is empty, so nothing is asked.
  if (popup_) CallAfter([this] { Close(true); });
}

void ShellFrame::on_close(wxCloseEvent& event) {
  if (closing_ && !closing_->may_close_now(event)) return;
  // Gone for the program from now on, even before wx deletes it.
  app_.frame_closing(*this);
  Destroy();
}

void ShellFrame::on_menu(wxCommandEvent& event) { app_.menu_command(event.GetId(), *this); }

}  // namespace kivo::shell::wx
