// Closing a window that shows a remote page asks the page first, so that its beforeunload warning
// is shown and honoured. Our own pages, the menu's quit and a page that cannot answer (its
// process stuck or gone) close at once.
#include <chrono>

#include "shell/wx/frame.h"
#include "shell/wx/leave_dialog.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::native {

namespace {

// How long a page that was asked may take before a stuck one is closed anyway.
constexpr auto close_grace = std::chrono::seconds(2);

}  // namespace

bool ShellFrame::may_close_now(wxCloseEvent& event) {
  if (own_pages_ || view_ == nullptr || !event.CanVeto() || !view_->responsive()) return true;
  event.Veto();
  if (!close_asked_ && !leave_question_open_) {
    close_asked_ = true;
    close_grace_.StartOnce(static_cast<int>(std::chrono::milliseconds(close_grace).count()));
    view_->try_close();
  }
  return false;
}

void ShellFrame::page_closed() {
  // A page may close a window it opened, and may agree to close any window it was asked about;
  // the main window does not go because its page says so unasked. While the user is being asked,
  // only the answer counts.
  if (leave_question_open_ || (!popup_ && !close_asked_)) return;
  CallAfter([this] { close_after_page(); });
}

void ShellFrame::close_after_page() {
  close_asked_ = false;
  close_grace_.Stop();
  if (!wxPendingDelete.Member(this)) Close(true);
}

void ShellFrame::confirm_leave(std::function<void(bool leave)> leave) {
  leave_question_open_ = true;
  // From the event loop rather than from inside the engine's signal.
  CallAfter([this, leave = std::move(leave)] {
    const bool go = ask_to_leave(this);
    leave_question_open_ = false;
    leave(go);
    if (!close_asked_) return;
    if (go) {
      // The engine may already have stopped waiting for the page; the user's word is enough.
      close_after_page();
    } else {
      close_asked_ = false;
      close_grace_.Stop();
    }
  });
}

void ShellFrame::on_close_grace(wxTimerEvent&) {
  if (!close_asked_ || leave_question_open_) return;
  if (view_ != nullptr && view_->responsive()) {
    // It answered no without a question; the next click asks again.
    close_asked_ = false;
    return;
  }
  close_after_page();
}

}  // namespace kivo::shell::native
