// Draws the user to a window in the background (a page's notification came for it): the urgency
// hint that the desktop's task bar shows, until the window is active again.
#pragma once

class wxTopLevelWindow;

namespace kivo::shell::wx {

// Nothing for the active window.
void ask_for_attention(wxTopLevelWindow& window);
// The window is active: the hint goes.
void attention_given(wxTopLevelWindow& window);

}  // namespace kivo::shell::wx
