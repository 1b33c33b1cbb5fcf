// Closing a window that shows a remote page asks the page first, so that its beforeunload warning
// is shown and honoured; so does quitting, for every window. Our own pages close at once, and so
// does a page that cannot answer: its process stuck or gone, or itself waiting for the user in a
// dialog of its own. Closing a window whose page is asking whether to leave is the user's answer.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/event.h>
#include <wx/timer.h>

class wxFrame;

namespace kivo::shell::engine {
class View;
}

namespace kivo::shell::wx {

class QuestionHost;

class ClosingGuard final : public wxEvtHandler {
 public:
  // `is_popup`: a window that a page opened, which its page may close unasked.
  // `page_in_dialog`: whether the page waits for the user in a dialog of its own.
  ClosingGuard(wxFrame& frame, QuestionHost& questions, engine::View& view, bool is_popup,
               std::function<bool()> page_in_dialog);
  ~ClosingGuard() override;
  ClosingGuard(const ClosingGuard&) = delete;
  ClosingGuard& operator=(const ClosingGuard&) = delete;

  // False when the page is asked first: the window closes itself when the page agrees.
  bool may_close_now(wxCloseEvent& event);
  // Asks the page whether the application may quit; `answer(true)` when it may go: the page
  // agreed, cannot answer, or did not answer in time without asking the user. The window stays.
  void ask_before_quit(std::function<void(bool go)> answer);
  // The page closed its window, or agreed to go after being asked.
  void page_closed();
  // The page asks the user before it goes; `leave(true)` lets it go.
  void confirm_leave(std::function<void(bool leave)> leave);

  bool leave_question_open() const { return leave_question_open_; }
  // How many times the page has asked before leaving, so far.
  std::uint64_t leave_questions() const { return leave_questions_; }

 private:
  // What the page was asked and has not answered yet.
  enum class Asked { nothing, close, quit };

  bool page_cannot_answer() const;
  void ask(Asked why);
  void close_after_page();
  void answer_quit(bool go);
  void on_grace(wxTimerEvent& event);

  wxFrame& frame_;
  QuestionHost& questions_;
  engine::View& view_;
  bool is_popup_;
  std::function<bool()> page_in_dialog_;
  Asked asked_ = Asked::nothing;
  std::function<void(bool)> quit_answer_;
  bool leave_question_open_ = false;
  std::uint64_t leave_questions_ = 0;
  wxTimer grace_;
};

}  // namespace kivo::shell::wx
