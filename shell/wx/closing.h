// Closing a window that shows a remote page asks the page first, so that its beforeunload warning
// is shown and honoured. Our own pages, the menu's quit and a page that cannot answer (its
// process stuck or gone) close at once.
#pragma once

#include <functional>

#include <wx/event.h>
#include <wx/timer.h>

class wxFrame;

namespace kivo::shell::engine {
class View;
}

namespace kivo::shell::wx {

class ClosingGuard final : public wxEvtHandler {
 public:
  // `is_popup`: a window that a page opened, which its page may close unasked.
  ClosingGuard(wxFrame& frame, engine::View& view, bool is_popup);
  ~ClosingGuard() override;
  ClosingGuard(const ClosingGuard&) = delete;
  ClosingGuard& operator=(const ClosingGuard&) = delete;

  // False when the page is asked first: the window closes itself when the page agrees.
  bool may_close_now(wxCloseEvent& event);
  // The page closed its window, or agreed to go after being asked.
  void page_closed();
  // The page asks the user before it goes; `leave(true)` lets it go.
  void confirm_leave(std::function<void(bool leave)> leave);

 private:
  void close_after_page();
  void on_grace(wxTimerEvent& event);

  wxFrame& frame_;
  engine::View& view_;
  bool is_popup_;
  // The page was asked whether the window may close and has not answered yet.
  bool close_asked_ = false;
  bool leave_question_open_ = false;
  wxTimer grace_;
};

}  // namespace kivo::shell::wx
