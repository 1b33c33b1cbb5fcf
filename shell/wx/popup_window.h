// Where a popup window (a remote page's window.open, or its link to a new window) appears: over
// the window that opened it, at the size its page asked for, never off the screen.
#pragma once

#include <wx/gdicmn.h>

#include "shell/engine/engine.h"

class wxFrame;

namespace kivo::shell::wx {

// Where the opener was when its page opened the popup.
struct PopupOrigin {
  wxRect opener;
  wxRect screen;  // the usable part of the opener's display
};

PopupOrigin popup_origin(const wxFrame& opener);

// Sizes and moves `popup`, not yet shown, for the features its page asked for.
void place_popup(wxFrame& popup, const PopupOrigin& origin, const engine::WindowFeatures& features);

}  // namespace kivo::shell::wx
