/*
 * Reads the live window lists of GTK and wx, and hooks a page's script dialogs, so that a test can
 * see what a user would. Probes that take a label look the frame up anew on each call and report a
 * missing window through their return value. shown_windows walks GTK's top-level windows, leaves
 * out the shell's own frames and lets collect_texts fill in what the others say. record_dialogs
 * leaves a handler behind that writes to a log shared with the test.
 */
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "shell/engine/view_gtk.h"
#include "shell/testing/testing_extra.h"
#include "shell/wx/frame.h"
#include "shell/wx/notice_bar.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::testing {

namespace {

// The cast is to a reference, so an App that is not the wx shell throws std::bad_cast; callers
// take null to mean that there is no such window.
wx::ShellFrame* frame_of(App& app, std::string_view label) {
  return dynamic_cast<wx::ShellApp&>(app).find_frame(label);
}

extern "C" gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  const char* message = webkit_script_dialog_get_message(dialog);
  (*static_cast<DialogLog*>(data))->emplace_back(message != nullptr ? message : "");
  // Handled: WebKit shows nothing and the page's script resumes at once.
  return TRUE;
}

void collect_texts(GtkWidget* widget, ShownWindow& shown) {
  // A hidden widget ends the walk here, so nothing inside it is reported even where its children
  // are marked visible themselves.
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) shown.texts.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_ENTRY(widget)) shown.texts.emplace_back(gtk_entry_get_text(GTK_ENTRY(widget)));
  // GtkRadioButton derives from GtkCheckButton, so a chosen radio button counts as ticked too.
  if (GTK_IS_CHECK_BUTTON(widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget))) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    shown.ticked.emplace_back(GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "");
  }
  // Sensitivity takes the ancestors into account: a button inside a disabled box is left out. Of
  // the rest, those whose direct child is a label are listed.
  if (GTK_IS_BUTTON(widget) && !GTK_IS_CHECK_BUTTON(widget) && gtk_widget_is_sensitive(widget)) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (GTK_IS_LABEL(label)) shown.enabled.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
  }
  if (GTK_IS_CONTAINER(widget)) {
    // The list is a copy to be freed here; the widgets in it still belong to the container.
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      collect_texts(GTK_WIDGET(child->data), shown);
    }
    g_list_free(children);
  }
}

}  // namespace

std::vector<ShownWindow> shown_windows(App& app) {
  std::vector<GtkWidget*> frames;
  for (const auto* frame : dynamic_cast<wx::ShellApp&>(app).frames()) {
    frames.push_back(frame->GetHandle());
  }
  std::vector<ShownWindow> shown;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    // GTK also lists top-level windows that are hidden or were never shown; being mapped tells
    // those on screen apart.
    if (!gtk_widget_get_mapped(widget) || std::ranges::find(frames, widget) != frames.end()) {
      continue;
    }
    ShownWindow window{.type = G_OBJECT_TYPE_NAME(widget),
                       .popup = gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_POPUP};
    const char* title = gtk_window_get_title(GTK_WINDOW(widget));
    window.title = title != nullptr ? title : "";
    collect_texts(widget, window);
    // On a GDK backend other than X11 the id, position and size keep their zeros.
    if (GdkWindow* gdk = gtk_widget_get_window(widget); gdk != nullptr && GDK_IS_X11_WINDOW(gdk)) {
      window.x11_window = gdk_x11_window_get_xid(gdk);
      GdkRectangle frame{};
      gdk_window_get_frame_extents(gdk, &frame);
      window.x = frame.x;
      window.y = frame.y;
      window.width = frame.width;
      window.height = frame.height;
    }
    shown.push_back(std::move(window));
  }
  g_list_free(windows);
  return shown;
}

std::string notice(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  return frame != nullptr ? wx::notice_text(*frame) : std::string();
}

std::optional<DialogLog> record_dialogs(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->view() == nullptr) return std::nullopt;
  auto log = std::make_shared<std::vector<std::string>>();
  auto* view = WEBKIT_WEB_VIEW(frame->view()->native_handle());
  // Takes the place of the shell's own dialogs.
  g_signal_handlers_block_matched(
      view, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
      g_signal_lookup("script-dialog", WEBKIT_TYPE_WEB_VIEW), 0, nullptr, nullptr,
      engine::GtkView::of(view));
  // The handler owns a second reference to the log and deletes it when it is disconnected, at the
  // latest with the view. The caller's log stays readable after that.
  g_signal_connect_data(
      view, "script-dialog", G_CALLBACK(on_script_dialog), new DialogLog(log),
      [](gpointer data, GClosure*) { delete static_cast<DialogLog*>(data); }, GConnectFlags{});
  return log;
}

std::vector<std::string> window_labels(App& app) {
  std::vector<std::string> labels;
  for (const auto* frame : dynamic_cast<wx::ShellApp&>(app).frames()) {
    labels.emplace_back(frame->label());
  }
  return labels;
}

int shown_top_level_windows() {
  int shown = 0;
  for (const wxWindow* window : wxTopLevelWindows) {
    // A destroyed top-level window stays in wx's list until idle time deletes it, so those waiting
    // in wxPendingDelete are not counted.
    if (window->IsShown() && !wxPendingDelete.Member(window)) ++shown;
  }
  return shown;
}

bool resize_page(App& app, std::string_view label, Size size) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->view() == nullptr) return false;
  frame->view_window()->SetSize(0, 0, size.width, size.height);
  return true;
}

}  // namespace kivo::shell::testing
