/*
 * Reads a window's zoom, find bar and site bar, and acts on windows from the outside as a user or
 * window manager would. Native dialogs are answered through a GTK emission hook: when one is
 * mapped, on_dialog_mapped notes its texts and starts a thread that types the keys with xdotool.
 * The DialogAnswers object is shared between the hook and the test, which may change the keys or
 * the picture path between dialogs and read what was seen.
 */
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>
#include <webkit2/webkit2.h>

#include <thread>

#include <wx/button.h>

#include "shell/testing/testing_windows.h"
#include "shell/wx/find_bar.h"
#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"
#include "shell/wx/site_bar.h"

extern char** environ;

namespace kivo::shell::testing {

namespace {

wx::ShellFrame* frame_of(App& app, std::string_view label) {
  return dynamic_cast<wx::ShellApp&>(app).find_frame(label);
}

std::string text_of(const char* text) { return text != nullptr ? text : ""; }

// Walks the widget tree depth first and adds the buttons' labels in the order met. A button
// without label text adds "", so it still counts as an entry.
void collect_labels(GtkWidget* widget, std::vector<std::string>& labels) {
  if (GTK_IS_BUTTON(widget)) {
    std::string label = text_of(gtk_button_get_label(GTK_BUTTON(widget)));
    // GTK marks the mnemonic letter with an underscore: "_Save" becomes "Save". Every underscore
    // is removed, including a doubled one that stands for a real underscore.
    std::erase(label, '_');
    labels.push_back(label);
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child != nullptr; child = child->next) {
      collect_labels(GTK_WIDGET(child->data), labels);
    }
    g_list_free(children);
  }
}

// The thread is detached and may outlive the call, so it holds its own copies of both strings.
void type_keys(const std::string& keys, const std::string& picture) {
  // Not waited for here: the dialog's own loop must run while the keys arrive.
  std::thread([keys, picture] {
    std::string command;
    // The pause gives the dialog time to be drawn. The picture comes before the keys, which may
    // close the dialog. With keys "Escape" and no picture the whole command is `xdotool key
    // --clearmodifiers Escape`.
    if (!picture.empty()) command = "sleep 0.5; import -window root '" + picture + "'; ";
    command += "xdotool key --clearmodifiers " + keys;
    char shell[] = "/bin/sh";
    char flag[] = "-c";
    char* argv[] = {shell, flag, command.data(), nullptr};
    pid_t pid = 0;
    // Waiting for the child on this thread reaps it without holding up the dialog.
    if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  }).detach();
}

gboolean on_dialog_mapped(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
  GObject* object = G_OBJECT(g_value_get_object(&values[0]));
  // The hook sees the map-event of every widget in the process, so anything that is not a
  // GtkDialog is passed over.
  if (!GTK_IS_DIALOG(object)) return TRUE;
  auto& answers = **static_cast<std::shared_ptr<DialogAnswers>*>(data);
  NativeDialog seen;
  seen.title = text_of(gtk_window_get_title(GTK_WINDOW(object)));
  // Other dialogs, such as file choosers, lack these two properties; for them `message` and
  // `detail` stay empty.
  if (GTK_IS_MESSAGE_DIALOG(object)) {
    gchar* primary = nullptr;
    gchar* secondary = nullptr;
    g_object_get(object, "text", &primary, "secondary-text", &secondary, nullptr);
    seen.message = text_of(primary);
    seen.detail = text_of(secondary);
    g_free(primary);
    g_free(secondary);
  }
  collect_labels(GTK_WIDGET(object), seen.buttons);
  // Noted before any key is sent, so the entry is already there when the answer closes the dialog.
  answers.seen.push_back(std::move(seen));
  type_keys(answers.keys, answers.picture);
  return TRUE;  // stay connected
}

}  // namespace

std::optional<double> zoom_level(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->view() == nullptr) return std::nullopt;
  return webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(frame->view()->native_handle()));
}

std::optional<FindBarState> find_bar(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->find_bar() == nullptr) return std::nullopt;
  const wx::FindBar& bar = *frame->find_bar();
  return FindBarState{.shown = bar.IsShown(),
                      .text = bar.text(),
                      .status = bar.status(),
                      .focused = bar.field_has_focus()};
}

std::shared_ptr<DialogAnswers> answer_dialogs(std::string keys) {
  auto answers = std::make_shared<DialogAnswers>();
  answers->keys = std::move(keys);
  // The hook holds its own reference and is not removed by dropping the returned pointer: dialogs
  // go on being answered. Each call adds a further hook.
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, on_dialog_mapped,
                             new std::shared_ptr<DialogAnswers>(answers), [](gpointer data) {
                               delete static_cast<std::shared_ptr<DialogAnswers>*>(data);
                             });
  return answers;
}

bool close_as_window_manager(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr) return false;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(frame->GetHandle()));
  if (window == nullptr) return false;
  // What GTK makes of the window manager's WM_DELETE_WINDOW message.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  // gdk_event_free releases the event's window, so the event needs a reference of its own.
  event->any.window = GDK_WINDOW(g_object_ref(window));
  event->any.send_event = TRUE;
  // Queues a copy of the event. The frame handles it when the loop next runs, so true means that
  // closing was asked for, not that the window has closed or will.
  gdk_event_put(event);
  gdk_event_free(event);
  return true;
}

std::string site_bar(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  return frame != nullptr && frame->site_bar() != nullptr ? frame->site_bar()->host() : "";
}

std::optional<std::pair<int, int>> site_bar_button(App& app, std::string_view label) {
  wx::ShellFrame* frame = frame_of(app, label);
  if (frame == nullptr || frame->site_bar() == nullptr || !frame->site_bar()->IsShown()) {
    return std::nullopt;
  }
  // The first wxButton among the bar's children is taken. A button at x 100 with width 31 has its
  // centre at 100 + 15 = 115, as the division drops the half.
  for (wxWindow* child : frame->site_bar()->GetChildren()) {
    if (dynamic_cast<wxButton*>(child) != nullptr) {
      const wxRect rect = child->GetScreenRect();
      return std::pair{rect.x + rect.width / 2, rect.y + rect.height / 2};
    }
  }
  return std::nullopt;
}

}  // namespace kivo::shell::testing
