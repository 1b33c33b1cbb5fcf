#include <memory>

#include "shell/engine/remote_view_gtk.h"

namespace kivo::shell::engine {

namespace {

GtkView& self(gpointer data) { return *static_cast<GtkView*>(data); }

// Holds WebKit's question until the user answers; a question never answered (its window went
// first) is answered "stay".
class PendingLeave {
 public:
  explicit PendingLeave(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}
  ~PendingLeave() { answer(false); }
  PendingLeave(const PendingLeave&) = delete;
  PendingLeave& operator=(const PendingLeave&) = delete;

  void answer(bool leave) {
    if (dialog_ == nullptr) return;
    webkit_script_dialog_confirm_set_confirmed(dialog_, leave ? TRUE : FALSE);
    webkit_script_dialog_close(dialog_);
    webkit_script_dialog_unref(dialog_);
    dialog_ = nullptr;
  }

 private:
  WebKitScriptDialog* dialog_;
};

// Only the beforeunload question is ours here; the page's alert, confirm and prompt go on to
// whoever handles them next.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    return FALSE;
  }
  auto pending = std::make_shared<PendingLeave>(dialog);
  self(data).events().confirm_leave([pending](bool leave) { pending->answer(leave); });
  return TRUE;
}

}  // namespace

void ask_before_leaving(GtkView& view) {
  view.connect(view.webkit(), "script-dialog", G_CALLBACK(on_script_dialog));
}

void GtkView::try_close() { webkit_web_view_try_close(view_); }

}  // namespace kivo::shell::engine
