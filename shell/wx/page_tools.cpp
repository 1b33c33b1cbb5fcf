// What the keys of a remote page's window do once the page has left them unhandled: history,
// zoom (kept for the window's life: the view keeps its level across pages) and the find bar.
#include <wx/sizer.h>

#include "shell/wx/find_bar.h"
#include "shell/wx/frame.h"
#include "shell/zoom.h"

namespace kivo::shell::native {

void ShellFrame::shortcut(Shortcut shortcut) {
  // Out of the engine's key handler first: the find bar takes the keyboard.
  CallAfter([this, shortcut] {
    if (!view_) return;
    switch (shortcut) {
      case Shortcut::back:
        view_->go_back();
        return;
      case Shortcut::forward:
        view_->go_forward();
        return;
      case Shortcut::zoom_in:
        view_->set_zoom(next_zoom(view_->zoom(), ZoomStep::in));
        return;
      case Shortcut::zoom_out:
        view_->set_zoom(next_zoom(view_->zoom(), ZoomStep::out));
        return;
      case Shortcut::zoom_reset:
        view_->set_zoom(next_zoom(view_->zoom(), ZoomStep::reset));
        return;
      case Shortcut::find:
        open_find_bar();
        return;
    }
  });
}

void ShellFrame::open_find_bar() {
  if (find_bar_ == nullptr) {
    find_bar_ = new FindBar(
        this,
        [this](const std::string& text, engine::FindStep step) {
          if (!view_) return;
          if (text.empty()) {
            view_->end_find();
          } else {
            view_->find(text, step);
          }
        },
        [this] {
          if (view_) view_->end_find();
          focus_page();
        });
    find_bar_->Hide();
    GetSizer()->Insert(0, find_bar_, 0, wxEXPAND);
  }
  find_bar_->open();
}

void ShellFrame::found(std::optional<int> matches) {
  if (find_bar_ != nullptr) find_bar_->found(matches);
}

}  // namespace kivo::shell::native
