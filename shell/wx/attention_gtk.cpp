// The window's urgency hint set directly: wx's own request first runs a nested loop of UI
// events, which must not happen in the middle of a page's request.
#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include "shell/wx/attention.h"

namespace kivo::shell::wx {

void ask_for_attention(wxTopLevelWindow& window) {
  if (window.IsActive()) return;
  gtk_window_set_urgency_hint(GTK_WINDOW(window.GetHandle()), TRUE);
}

void attention_given(wxTopLevelWindow& window) {
  gtk_window_set_urgency_hint(GTK_WINDOW(window.GetHandle()), FALSE);
}

}  // namespace kivo::shell::wx
