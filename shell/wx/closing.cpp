#include "shell/wx/closing.h"

#include <wx/frame.h>

#include <chrono>

#include "shell/engine/engine.h"
#include "shell/wx/leave_dialog.h"

namespace kivo::shell::wx {

namespace {

// How long a page that was asked may take before a stuck one is closed anyway.
constexpr auto close_grace = std::chrono::seconds(2);

}  // namespace

ClosingGuard::ClosingGuard(wxFrame& frame, engine::View& view, bool is_popup)
    : frame_(frame), view_(view), is_popup_(is_popup), grace_(this) {
  Bind(wxEVT_TIMER, &ClosingGuard::on_grace, this, grace_.GetId());
}

ClosingGuard::~ClosingGuard() { grace_.Stop(); }

bool ClosingGuard::may_close_now(wxCloseEvent& event) {
  if (!event.CanVeto() || !view_.responsive()) return true;
  event.Veto();
  if (!close_asked_ && !leave_question_open_) {
    close_asked_ = true;
    grace_.StartOnce(static_cast<int>(std::chrono::milliseconds(close_grace).count()));
    view_.try_close();
  }
  return false;
}

void ClosingGuard::page_closed() {
  // A page may close a window it opened, and may agree to close any window it was asked about;
  // the main window does not go because its page says so unasked. While the user is being asked,
  // only the answer counts.
  if (leave_question_open_ || (!is_popup_ && !close_asked_)) return;
  CallAfter([this] { close_after_page(); });
}

void ClosingGuard::close_after_page() {
  close_asked_ = false;
  grace_.Stop();
  if (!wxPendingDelete.Member(&frame_)) frame_.Close(true);
}

void ClosingGuard::confirm_leave(std::function<void(bool leave)> leave) {
  leave_question_open_ = true;
  // From the event loop rather than from inside the engine's signal.
  CallAfter([this, leave = std::move(leave)] {
    const bool go = ask_to_leave(&frame_);
    leave_question_open_ = false;
    leave(go);
    if (!close_asked_) return;
    if (go) {
      // The engine may already have stopped waiting for the page; the user's word is enough.
      close_after_page();
    } else {
      close_asked_ = false;
      grace_.Stop();
    }
  });
}

void ClosingGuard::on_grace(wxTimerEvent&) {
  if (!close_asked_ || leave_question_open_) return;
  if (view_.responsive()) {
    // It answered no without a question; the next click asks again.
    close_asked_ = false;
    return;
  }
  close_after_page();
}

}  // namespace kivo::shell::wx
