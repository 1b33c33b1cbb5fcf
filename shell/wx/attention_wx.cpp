// The toolkit's own request, where it runs no loop of its own first (macOS: the Dock).
#include <wx/toplevel.h>

#include "shell/wx/attention.h"

namespace kivo::shell::wx {

void ask_for_attention(wxTopLevelWindow& window) {
  if (!window.IsActive()) window.RequestUserAttention(wxUSER_ATTENTION_INFO);
}

// The system ends the request itself when the application becomes active.
void attention_given(wxTopLevelWindow&) {}

}  // namespace kivo::shell::wx
