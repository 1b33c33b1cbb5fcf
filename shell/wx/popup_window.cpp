/*
 * Works out a popup's place in two steps: popup_origin() records the opener's rectangle and
 * display area, and place_popup() later uses that record, so it does not need the opener any more.
 */
#include "shell/wx/popup_window.h"

#include <wx/display.h>
#include <wx/frame.h>

#include "shell/rules/popup_placement.h"

namespace kivo::shell::wx {

namespace {

rules::Rect rect_of(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace

PopupOrigin popup_origin(const wxFrame& opener) {
  const int display = wxDisplay::GetFromWindow(&opener);
  // An opener that is on no display falls back to the first one.
  return {opener.GetScreenRect(), wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea()};
}

void place_popup(wxFrame& popup, const PopupOrigin& origin,
                 const engine::WindowFeatures& features) {
  // What the frame adds around its content (the menu bar, the window manager's borders).
  const wxSize chrome = popup.GetSize() - popup.GetClientSize();
  // The limit is for the content alone: a 1920 by 1040 screen with 10 by 60 of chrome leaves 1910
  // by 980.
  const rules::Extent content =
      rules::popup_content_size(features.width, features.height,
                                {origin.screen.width - chrome.x, origin.screen.height - chrome.y});
  popup.SetClientSize(content.width, content.height);
  // Read again after resizing, because the position is computed from the outer size.
  const wxSize outer = popup.GetSize();
  const rules::Rect placed =
      rules::popup_frame({outer.x, outer.y}, rect_of(origin.opener), rect_of(origin.screen));
  popup.Move(placed.x, placed.y);
}

}  // namespace kivo::shell::wx
