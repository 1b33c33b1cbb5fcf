#include "shell/wx/closing.h"

#include <wx/frame.h>

#include <chrono>
#include <utility>

#include "shell/engine/engine.h"
#include "shell/wx/page_dialogs.h"

namespace kivo::shell::wx {

namespace {

// How long a page that was asked may take before a stuck one is closed anyway, and before one
// that neither answers nor asks the user lets quitting go on.
constexpr auto close_grace = std::chrono::seconds(2);

}  // namespace

ClosingGuard::ClosingGuard(wxFrame& frame, QuestionHost& questions, engine::View& view,
                           bool is_popup, std::function<bool()> page_in_dialog)
    : frame_(frame),
      questions_(questions),
      view_(view),
      is_popup_(is_popup),
      page_in_dialog_(std::move(page_in_dialog)),
      grace_(this) {
  Bind(wxEVT_TIMER, &ClosingGuard::on_grace, this, grace_.GetId());
}

ClosingGuard::~ClosingGuard() { grace_.Stop(); }

bool ClosingGuard::page_cannot_answer() const {
  return !view_.responsive() || (page_in_dialog_ && page_in_dialog_());
}

bool ClosingGuard::may_close_now(wxCloseEvent& event) {
  // Closing while the page asks whether to leave answers it: the user leaves.
  if (!event.CanVeto() || page_cannot_answer() || leave_question_open_) return true;
  event.Veto();
  if (asked_ == Asked::nothing) ask(Asked::close);
  return false;
}

void ClosingGuard::ask_before_quit(std::function<void(bool go)> answer) {
  if (page_cannot_answer()) {
    answer(true);
    return;
  }
  quit_answer_ = std::move(answer);
  // A question already on screen, or a close already asked about, answers for quitting too.
  if (leave_question_open_ || asked_ != Asked::nothing) {
    asked_ = Asked::quit;
    return;
  }
  ask(Asked::quit);
}

void ClosingGuard::ask(Asked why) {
  asked_ = why;
  grace_.StartOnce(static_cast<int>(std::chrono::milliseconds(close_grace).count()));
  view_.try_close();
}

void ClosingGuard::page_closed() {
  // A page may close a window it opened, and may agree to close any window it was asked about;
  // the main window does not go because its page says so unasked. While the user is being asked,
  // only the answer counts.
  if (leave_question_open_) return;
  if (asked_ == Asked::quit) {
    answer_quit(true);
  } else if (is_popup_ || asked_ == Asked::close) {
    CallAfter([this] { close_after_page(); });
  }
}

void ClosingGuard::close_after_page() {
  asked_ = Asked::nothing;
  grace_.Stop();
  if (!wxPendingDelete.Member(&frame_)) frame_.Close(true);
}

void ClosingGuard::answer_quit(bool go) {
  asked_ = Asked::nothing;
  grace_.Stop();
  if (auto answer = std::exchange(quit_answer_, nullptr)) answer(go);
}

void ClosingGuard::confirm_leave(std::function<void(bool leave)> leave) {
  leave_question_open_ = true;
  ++leave_questions_;
  // From the event loop rather than from inside the engine's signal; the question waits for the
  // user in no loop of its own.
  CallAfter([this, leave = std::move(leave)] {
    ask_to_leave(questions_, [this, leave](const PageDialogChoice& choice) {
      const bool go = choice.accepted;
      leave_question_open_ = false;
      leave(go);
      switch (asked_) {
        case Asked::nothing:
          return;
        case Asked::quit:
          answer_quit(go);
          return;
        case Asked::close:
          if (go) {
            // The engine may already have stopped waiting for the page; the user's word is enough.
            close_after_page();
          } else {
            asked_ = Asked::nothing;
            grace_.Stop();
          }
          return;
      }
    });
  });
}

void ClosingGuard::on_grace(wxTimerEvent&) {
  // The user is being asked: the answer decides, however long it takes.
  if (asked_ == Asked::nothing || leave_question_open_) return;
  if (asked_ == Asked::quit) {
    answer_quit(true);
  } else if (view_.responsive()) {
    // It answered no without a question; the next click asks again.
    asked_ = Asked::nothing;
  } else {
    close_after_page();
  }
}

}  // namespace kivo::shell::wx
