#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include "shell/engine/page_requests_gtk.h"
#include "shell/testing/testing_extra.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::testing {

namespace {

native::ShellFrame* frame_of(App& app, std::string_view label) {
  return dynamic_cast<native::ShellApp&>(app).find_frame(label);
}

extern "C" gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  const char* message = webkit_script_dialog_get_message(dialog);
  (*static_cast<DialogLog*>(data))->emplace_back(message != nullptr ? message : "");
  // Handled: WebKit shows nothing and the page's script resumes at once.
  return TRUE;
}

}  // namespace

std::optional<DialogLog> record_dialogs(App& app, std::string_view label) {
  native::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->view() == nullptr) return std::nullopt;
  auto log = std::make_shared<std::vector<std::string>>();
  auto* view = WEBKIT_WEB_VIEW(frame->view()->native_handle());
  // Takes the place of the shell's own dialogs.
  g_signal_handlers_block_matched(
      view, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
      g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr,
      engine::page_requests_data(view));
  g_signal_connect_data(
      view, "script-dialog", G_CALLBACK(on_script_dialog), new DialogLog(log),
      [](gpointer data, GClosure*) { delete static_cast<DialogLog*>(data); }, GConnectFlags{});
  return log;
}

std::vector<std::string> window_labels(App& app) {
  std::vector<std::string> labels;
  for (const auto* frame : dynamic_cast<native::ShellApp&>(app).frames()) {
    labels.emplace_back(frame->label());
  }
  return labels;
}

int shown_top_level_windows() {
  int shown = 0;
  for (const wxWindow* window : wxTopLevelWindows) {
    if (window->IsShown() && !wxPendingDelete.Member(window)) ++shown;
  }
  return shown;
}

bool resize_page(App& app, std::string_view label, Size size) {
  native::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->view() == nullptr) return false;
  frame->view_window()->SetSize(0, 0, size.width, size.height);
  return true;
}

}  // namespace kivo::shell::testing
