/*
 * Carries out the keyboard commands of a page's window on the engine's view and its frame.
 * Shortcuts are queued and run from the event loop; zoom changes go to the view and to the shared
 * services, from which page_shown() restores them. The find bar is made on first use and drives
 * the search through two callbacks, while found() brings the matches back to it.
 */
#include "shell/wx/page_tools.h"

#include <cmath>

#include <wx/frame.h>
#include <wx/sizer.h>

#include "shell/engine/engine.h"
#include "shell/wx/find_bar.h"
#include "shell/wx/page_services.h"

namespace kivo::shell::wx {

namespace {

// Levels come back from the engine as floats: nearer than this is the same level.
constexpr double same_zoom = 0.005;

}  // namespace

PageTools::PageTools(wxFrame& frame, engine::View& view, PageServices& services)
    : frame_(frame), view_(view), services_(services) {}

void PageTools::page_shown() {
  const double level = services_.zoom(view_.url());
  // The view is touched only for a real difference: a kept 1.1 that comes back as 1.10000002 is
  // left alone, while 1.0 is set to 1.1.
  if (std::abs(view_.zoom() - level) > same_zoom) view_.set_zoom(level);
}

void PageTools::zoom(rules::ZoomStep step) {
  // Steps from the level the view has now, not from the kept one. On a page without a web site the
  // view still zooms, but nothing is kept.
  const double level = rules::next_zoom(view_.zoom(), step);
  view_.set_zoom(level);
  services_.set_zoom(view_.url(), level, frame_);
}

void PageTools::shortcut(rules::Shortcut shortcut) {
  // Out of the engine's key handler first: the find bar takes the keyboard.
  CallAfter([this, shortcut] {
    switch (shortcut) {
      case rules::Shortcut::back:
        view_.go_back();
        return;
      case rules::Shortcut::forward:
        view_.go_forward();
        return;
      // On our error page the engine goes again to the address that failed.
      case rules::Shortcut::reload:
        view_.reload();
        return;
      case rules::Shortcut::reload_bypassing_cache:
        view_.reload_bypassing_cache();
        return;
      case rules::Shortcut::full_screen:
        frame_.ShowFullScreen(!frame_.IsFullScreen());
        return;
      case rules::Shortcut::print:
        view_.print();
        return;
      case rules::Shortcut::zoom_in:
        zoom(rules::ZoomStep::in);
        return;
      case rules::Shortcut::zoom_out:
        zoom(rules::ZoomStep::out);
        return;
      case rules::Shortcut::zoom_reset:
        zoom(rules::ZoomStep::reset);
        return;
      case rules::Shortcut::find:
        open_find_bar();
        return;
    }
  });
}

void PageTools::open_find_bar() {
  if (find_bar_ == nullptr) {
    // The frame, as parent, destroys the bar; the pointer here does not own it. It is reused on
    // later openings.
    find_bar_ = new FindBar(
        &frame_,
        [this](const std::string& text, engine::FindStep step) {
          // An emptied field ends the search instead of looking for nothing.
          if (text.empty()) {
            view_.end_find();
          } else {
            view_.find(text, step);
          }
        },
        [this] {
          view_.end_find();
          view_.focus();
        });
    find_bar_->Hide();
    // Placed above the page at full width and its own height. The frame must already have its
    // sizer.
    frame_.GetSizer()->Insert(0, find_bar_, 0, wxEXPAND);
  }
  find_bar_->open();
}

void PageTools::found(std::optional<int> matches) {
  if (find_bar_ != nullptr) find_bar_->found(matches);
}

}  // namespace kivo::shell::wx
