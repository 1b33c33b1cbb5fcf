// What the keys of a remote page's window do (most once the page has left them unhandled):
// history, reload, full screen, print, zoom (kept per site, in every window and across restarts)
// and the find bar.
#pragma once

#include <optional>

#include <wx/event.h>

#include "shell/rules/shortcuts.h"
#include "shell/rules/zoom.h"

class wxFrame;

namespace kivo::shell::engine {
class View;
}

namespace kivo::shell::wx {

class FindBar;
class PageServices;

class PageTools final : public wxEvtHandler {
 public:
  PageTools(wxFrame& frame, engine::View& view, PageServices& services);
  PageTools(const PageTools&) = delete;
  PageTools& operator=(const PageTools&) = delete;

  void shortcut(rules::Shortcut shortcut);
  // A new page is shown: it gets the zoom the user gave its site.
  void page_shown();
  // The matches of the text last looked for.
  void found(std::optional<int> matches);
  // The find bar, once Ctrl+F has made it.
  FindBar* find_bar() const { return find_bar_; }

 private:
  void open_find_bar();
  void zoom(rules::ZoomStep step);

  wxFrame& frame_;
  engine::View& view_;
  PageServices& services_;
  FindBar* find_bar_ = nullptr;
};

}  // namespace kivo::shell::wx
