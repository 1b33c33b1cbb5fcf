// What the keys of a remote page's window do once the page has left them unhandled: history,
// zoom (kept for the window's life: the view keeps its level across pages) and the find bar.
#pragma once

#include <optional>

#include <wx/event.h>

#include "shell/rules/shortcuts.h"

class wxFrame;

namespace kivo::shell::engine {
class View;
}

namespace kivo::shell::wx {

class FindBar;

class PageTools final : public wxEvtHandler {
 public:
  PageTools(wxFrame& frame, engine::View& view);
  PageTools(const PageTools&) = delete;
  PageTools& operator=(const PageTools&) = delete;

  void shortcut(rules::Shortcut shortcut);
  // The matches of the text last looked for.
  void found(std::optional<int> matches);
  // The find bar, once Ctrl+F has made it.
  FindBar* find_bar() const { return find_bar_; }

 private:
  void open_find_bar();

  wxFrame& frame_;
  engine::View& view_;
  FindBar* find_bar_ = nullptr;
};

}  // namespace kivo::shell::wx
