// Popup windows: what a remote page opens with window.open or a link to a new window on its own
// site. Each has a label of its own that the program never uses, and no page library.
#include <wx/display.h>

#include "shell/popup_placement.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::native {

namespace {

Rect rect_of(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

engine::View* ShellApp::open_popup(ShellFrame& opener) {
  if (exit_requested_ || opener.view() == nullptr) return nullptr;
  const std::uint64_t serial = next_serial_++;
  const WindowSpec spec{.label = "popup-" + std::to_string(serial),
                        .title = context_.package.name,
                        .page = Page::external("")};
  if (find_frame(spec.label) != nullptr) return nullptr;
  // Made at the default content size: the engine reports the size of a window not yet shown as
  // the size its page asked for when it asked for none.
  auto* frame = new ShellFrame(*this, spec, false, serial,
                               {default_popup_content.width, default_popup_content.height});
  const int display = wxDisplay::GetFromWindow(&opener);
  frame->make_popup(opener.GetScreenRect(),
                    wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea());
  if (!frame->create_view("", opener.view())) {
    frame->Destroy();
    return nullptr;
  }
  furnish(*frame);
  frames_.emplace(spec.label, frame);
  return frame->view();
}

void ShellFrame::make_popup(const wxRect& opener, const wxRect& screen) {
  popup_ = PopupOrigin{opener, screen};
}

engine::View* ShellFrame::open_window() { return app_.open_popup(*this); }

void ShellFrame::ready_to_show(const engine::WindowFeatures& features) {
  if (!popup_ || IsShown()) return;
  // What the frame adds around its content (the menu bar, the window manager's borders).
  const wxSize chrome = GetSize() - GetClientSize();
  const Extent content =
      popup_content_size(features.width, features.height,
                         {popup_->screen.width - chrome.x, popup_->screen.height - chrome.y});
  SetClientSize(content.width, content.height);
  const wxSize outer = GetSize();
  const Rect placed =
      popup_frame({outer.x, outer.y}, rect_of(popup_->opener), rect_of(popup_->screen));
  Move(placed.x, placed.y);
  Show();
  Raise();
  focus_page();
}

void ShellFrame::title_changed(const std::string& title) {
  // The main window keeps the title the program gave it.
  if (!popup_) return;
  SetTitle(wxString::FromUTF8(title.empty() ? app_.context().package.name : title));
}

}  // namespace kivo::shell::native
