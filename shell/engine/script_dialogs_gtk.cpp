// The page's own dialogs: alert, confirm and prompt go to the window's page events, and the
// question a page asks before it goes (beforeunload) to the window. The one handler of the
// engine's script-dialog signal.
#include <memory>

#include "shell/engine/view_gtk.h"

namespace kivo::shell::engine {

namespace {

using Dialog = std::shared_ptr<WebKitScriptDialog>;

Dialog keep(WebKitScriptDialog* dialog) {
  return {webkit_script_dialog_ref(dialog), webkit_script_dialog_unref};
}

// WebKit must not see its dialog closed while it still announces it: closed from the loop.
void close_later(const Dialog& dialog) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer pending) -> gboolean {
        webkit_script_dialog_close(static_cast<WebKitScriptDialog*>(pending));
        return G_SOURCE_REMOVE;
      },
      webkit_script_dialog_ref(dialog.get()),
      [](gpointer pending) {
        webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(pending));
      });
}

// Holds WebKit's beforeunload question until the user answers; a question never answered (its
// window went first) is answered "stay".
class PendingLeave {
 public:
  explicit PendingLeave(WebKitScriptDialog* dialog) : dialog_(keep(dialog)) {}
  ~PendingLeave() { answer(false); }
  PendingLeave(const PendingLeave&) = delete;
  PendingLeave& operator=(const PendingLeave&) = delete;

  void answer(bool leave) {
    if (!dialog_) return;
    webkit_script_dialog_confirm_set_confirmed(dialog_.get(), leave ? TRUE : FALSE);
    webkit_script_dialog_close(dialog_.get());
    dialog_.reset();
  }

 private:
  Dialog dialog_;
};

gboolean ask_before_leaving(GtkView& view, WebKitScriptDialog* dialog) {
  auto pending = std::make_shared<PendingLeave>(dialog);
  view.events().confirm_leave([pending](bool leave) { pending->answer(leave); });
  return TRUE;
}

gboolean show_page_dialog(GtkView& view, WebKitScriptDialog* dialog, WebKitScriptDialogType type) {
  PageEvents* events = view.page_events();
  // Handled without a dialog: the page goes on as if it had been dismissed.
  if (events == nullptr) return TRUE;
  ScriptDialog request{.message = webkit_script_dialog_get_message(dialog)};
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) request.kind = ScriptDialog::Kind::confirm;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    request.kind = ScriptDialog::Kind::prompt;
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    request.default_text = text != nullptr ? text : "";
  }
  // The page waits until the last reference goes, which closes the dialog if nobody did.
  events->script_dialog(std::move(request), [kept = keep(dialog), type](ScriptDialogAnswer answer) {
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
      webkit_script_dialog_confirm_set_confirmed(kept.get(), answer.confirmed);
    }
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && answer.confirmed && answer.text) {
      webkit_script_dialog_prompt_set_text(kept.get(), answer.text->c_str());
    }
    close_later(kept);
  });
  return TRUE;
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  GtkView& view = view_of(data);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return ask_before_leaving(view, dialog);
  return show_page_dialog(view, dialog, type);
}

}  // namespace

void connect_script_dialogs(GtkView& view) {
  view.connect(view.webkit(), "script-dialog", G_CALLBACK(on_script_dialog));
}

}  // namespace kivo::shell::engine
