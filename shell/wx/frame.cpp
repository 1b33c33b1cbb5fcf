#include "shell/wx/frame.h"

#include <wx/menu.h>
#include <wx/nativewin.h>
#include <wx/sizer.h>

#include "shell/bridge/page_origin.h"
#include "shell/wx/closing.h"
#include "shell/wx/menu_bar.h"
#include "shell/wx/page_recovery.h"
#include "shell/wx/page_requests.h"
#include "shell/wx/page_services.h"
#include "shell/wx/page_tools.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::wx {

namespace {

// Our own pages' ink from the first frame; a neutral white under the server's pages.
constexpr engine::Colour ink{0x11, 0x10, 0x14};
constexpr engine::Colour neutral{0xff, 0xff, 0xff};

long frame_style(bool resizable) {
  return resizable ? wxDEFAULT_FRAME_STYLE
                   : wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
}

}  // namespace

ShellFrame::ShellFrame(ShellApp& app, const WindowSpec& spec, bool own_pages, std::uint64_t serial,
                       const wxSize& initial_size)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(spec.title), wxDefaultPosition, initial_size,
              frame_style(spec.resizable)),
      app_(app),
      label_(spec.label),
      own_pages_(own_pages),
      serial_(serial) {
  const engine::Colour background = own_pages ? ink : neutral;
  SetBackgroundColour(wxColour(background.red, background.green, background.blue));
  Bind(wxEVT_CLOSE_WINDOW, &ShellFrame::on_close, this);
  Bind(wxEVT_MENU, &ShellFrame::on_menu, this);
}

ShellFrame::~ShellFrame() = default;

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
    closing_ = std::make_unique<ClosingGuard>(*this, *view_, popup_.has_value());
    tools_ = std::make_unique<PageTools>(*this, *view_, app_.page_services());
  }
  holder_ =
      new wxNativeWindow(this, wxID_ANY, static_cast<wxNativeWindowHandle>(view_->native_handle()));
  // The view fills the content area; its own natural size must not decide the frame's.
  holder_->SetMinSize(wxSize(1, 1));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(holder_, 1, wxEXPAND);
  SetSizer(sizer);
  return true;
}

wxWindow* ShellFrame::view_window() const { return holder_; }

void ShellFrame::make_popup(const ShellFrame& opener) { popup_ = popup_origin(opener); }

FindBar* ShellFrame::find_bar() const { return tools_ ? tools_->find_bar() : nullptr; }

void ShellFrame::eval(std::string script) {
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
}

void ShellFrame::page_message(std::string message) { app_.page_message(label_, serial_, message); }

void ShellFrame::navigated() {
  // A new document has none of the old one's event listeners.
  app_.listeners().forget_window(label_);
  if (page_requests_) page_requests_->page_loaded();
  if (tools_) tools_->page_shown();
}

void ShellFrame::loaded() {
  if (recovery_) recovery_->loaded();
}

void ShellFrame::load_failed(const engine::LoadFailure& failure) {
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
  // The main window keeps the title the program gave it.
  if (!popup_) return;
  SetTitle(wxString::FromUTF8(title.empty() ? app_.context().package.name : title));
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

void ShellFrame::on_close(wxCloseEvent& event) {
  if (closing_ && !closing_->may_close_now(event)) return;
  // Gone for the program from now on, even before wx deletes it.
  app_.frame_closing(*this);
  Destroy();
}

void ShellFrame::on_menu(wxCommandEvent& event) { app_.menu_command(event.GetId(), *this); }

}  // namespace kivo::shell::wx
