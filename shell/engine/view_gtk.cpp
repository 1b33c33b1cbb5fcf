/*
 * Builds one WebKitWebView, turns its load signals into ViewEvents calls and passes the shell's
 * commands on to the engine. The constructor makes the view, ties it to its GtkView by a data key,
 * connects the handlers that suit own or remote pages, and only then starts the first load. Error
 * pages arrive through the same load signals as real pages, so show_error_page leaves a flag that
 * the next load start picks up. That flag keeps the error page out of the progress and loaded
 * reports.
 */
#include "shell/engine/view_gtk.h"

#include <utility>

namespace kivo::shell::engine {

namespace {

// The world in which the shell's own scripts run, apart from the page's.
constexpr const char* shell_world = "kivo-shell";
// Where a WebKitWebView finds the GtkView that holds it.
constexpr const char* view_key = "kivo-view";

// A search ignores case and, past the last match, goes on from the other end of the page.
constexpr guint32 find_options =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  view_of(data).load_changed(event);
}

const char* editing_command(EditCommand command) {
  switch (command) {
    case EditCommand::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case EditCommand::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case EditCommand::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case EditCommand::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case EditCommand::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case EditCommand::select_all:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
  }
  // Reached only by a value outside the enum. The switch has no default, so that a compiler can
  // warn when a new command is not handled.
  return WEBKIT_EDITING_COMMAND_SELECT_ALL;
}

// Travels with an asynchronous script call. The answer can come after the view has gone, so the
// record watches the view's alive_ flag instead of pointing at the view.
struct ScriptDone {
  std::weak_ptr<bool> view_alive;
  std::function<void(bool)> done;
};

// Takes the record back from run_script and frees it on every path. `done` hears true if the
// script gave a value and false if it failed, and is not called once the view's flag has expired.
// The value is released before that, so afterwards its pointer is only compared with null.
void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<ScriptDone> pending(static_cast<ScriptDone*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  if (!pending->view_alive.expired()) pending->done(value != nullptr);
}

// Scales each channel from 0-255 to the 0-1 that GDK expects, always opaque: 51 becomes 0.2.
GdkRGBA rgba(Colour colour) {
  return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0};
}

// A new widget starts with a floating reference, which sink turns into one of our own. With an
// opener, `context` is not used.
GRef<WebKitWebView> make_view(WebKitWebContext* context, WebKitUserContentManager* content,
                              const ViewSetup& setup) {
  // A view opened by a page shares its opener's context and web process.
  if (auto* opener = static_cast<GtkView*>(setup.opener)) {
    return GRef<WebKitWebView>::sink(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener->webkit(),
                                     "user-content-manager", content, nullptr)));
  }
  return GRef<WebKitWebView>::sink(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr)));
}

}  // namespace

// Gives null for a response decision, which carries no navigation action and must not reach the
// cast below. The text belongs to the request inside the decision: copy it to keep it longer.
const char* navigation_uri(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return nullptr;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

GtkView::GtkView(WebKitWebContext* context, const ViewSetup& setup, ViewEvents& events)
    : events_(events),
      page_events_(setup.page_events),
      own_pages_(setup.own_pages),
      allowed_(setup.own_pages ? setup.allowed : nullptr) {
  if (auto* opener = static_cast<GtkView*>(setup.opener)) opener_.emplace(opener->webkit());
  auto content = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  view_ = make_view(context, content.get(), setup);
  // A plain pointer with no destroy function: the key does not own the GtkView, so the destructor
  // has to clear it.
  g_object_set_data(G_OBJECT(view_.get()), view_key, this);
  const GdkRGBA background = rgba(setup.background);
  webkit_web_view_set_background_color(view_.get(), &background);
  // Without it a page cannot even ask for the camera or the microphone.
  if (!own_pages_) {
    webkit_settings_set_enable_media_stream(webkit_web_view_get_settings(view_.get()), TRUE);
  }

  // Script messages carry no origin and reach every frame: only a view that can never hold
  // anybody else's page (connect_navigation locks it to ours) gets the bridge.
  if (own_pages_) connect_bridge(*this, content.get(), setup.window_label);
  connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed));
  connect_navigation(*this);
  connect_script_dialogs(*this);
  connect_keys(*this);
  connect_failures(*this);
  connect_page_requests(*this);
  connect_authentication(*this);
  if (!own_pages_) {
    connect_popups(*this);
    connect_find(*this);
  }
  // With an empty first_url nothing is loaded here, and the view stays blank until something else
  // navigates it.
  if (!setup.first_url.empty()) load(setup.first_url);
}

GtkView::~GtkView() {
  // From here on the engine's objects find no view: what they still ask is refused.
  g_object_set_data(G_OBJECT(view_.get()), view_key, nullptr);
  // Others may still hold the WebKitWebView, and a handler left connected would then run with a
  // pointer to a destroyed GtkView.
  signals_.disconnect_all();
}

// Gives null for a null view, for one that no GtkView made and for one whose GtkView has gone, so
// callers must check.
GtkView* GtkView::of(WebKitWebView* view) {
  return view != nullptr ? static_cast<GtkView*>(g_object_get_data(G_OBJECT(view), view_key))
                         : nullptr;
}

void GtkView::connect(gpointer instance, const char* signal, GCallback handler,
                      GConnectFlags flags) {
  signals_.connect(instance, signal, handler, this, flags);
}

void GtkView::load_changed(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      ++loads_started_;
      // The flag is used up by one load. After show_error_page the next start reads true and
      // leaves false behind, so the load after that counts as a real page again.
      current_is_error_page_ = std::exchange(error_page_pending_, false);
      current_failed_ = false;
      if (!current_is_error_page_) {
        // An error page leaves this alone, so it keeps the address of the last real load that
        // started.
        started_url_ = url();
        events_.load_progressed(LoadStage::started);
      }
      return;
    case WEBKIT_LOAD_COMMITTED:
      committed_ = true;
      // Error pages are reported here too; only the progress report below leaves them out.
      events_.navigated();
      if (!current_is_error_page_) events_.load_progressed(LoadStage::committed);
      return;
    case WEBKIT_LOAD_FINISHED:
      // WebKit announces "finished" after a failed load as well, so without current_failed_ a
      // failure would be reported as a loaded page.
      if (!current_is_error_page_ && !current_failed_) events_.loaded();
      return;
    case WEBKIT_LOAD_REDIRECTED:
      return;
  }
}

void GtkView::load(const std::string& url) { webkit_web_view_load_uri(webkit(), url.c_str()); }

// Runs the script in the shell's own world, where the page's variables are not visible. Without
// `done` no record is allocated and no callback passed, since nobody would free the one or need
// the other.
void GtkView::run_script(const std::string& script, std::function<void(bool ran)> done) {
  GAsyncReadyCallback callback = nullptr;
  ScriptDone* pending = nullptr;
  if (done) {
    callback = on_script_done;
    pending = new ScriptDone{alive_, std::move(done)};
  }
  webkit_web_view_evaluate_javascript(webkit(), script.data(), static_cast<gssize>(script.size()),
                                      shell_world, nullptr, nullptr, callback, pending);
}

// A null world name means the page's own world, so this script shares the page's globals. Its
// result and errors are dropped.
void GtkView::run_page_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(webkit(), script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkView::reload() { webkit_web_view_reload(webkit()); }

void GtkView::reload_bypassing_cache() { webkit_web_view_reload_bypass_cache(webkit()); }

// The flag must be set before the load is asked for, since load_changed reads it at the next
// start. The failed address is given as the content's own, so url() names the page that failed.
void GtkView::show_error_page(const std::string& html, const std::string& failed_url) {
  error_page_pending_ = true;
  webkit_web_view_load_alternate_html(webkit(), html.c_str(), failed_url.c_str(), nullptr);
}

bool GtkView::responsive() const {
  return webkit_web_view_get_is_web_process_responsive(webkit()) != FALSE;
}

void GtkView::end_page_process() { webkit_web_view_terminate_web_process(webkit()); }

// WebKit has no address to give before the first load; that comes out as "".
std::string GtkView::url() const {
  const char* uri = webkit_web_view_get_uri(webkit());
  return uri != nullptr ? uri : "";
}

// Focuses the engine's own widget: the page gets the keyboard.
void GtkView::focus() { gtk_widget_grab_focus(GTK_WIDGET(webkit())); }

void GtkView::edit(EditCommand command) {
  webkit_web_view_execute_editing_command(webkit(), editing_command(command));
}

void GtkView::go_back() { webkit_web_view_go_back(webkit()); }

void GtkView::go_forward() { webkit_web_view_go_forward(webkit()); }

double GtkView::zoom() const { return webkit_web_view_get_zoom_level(webkit()); }

void GtkView::set_zoom(double level) { webkit_web_view_set_zoom_level(webkit(), level); }

// `text` counts only for the first step; next and previous move within the search that step began.
// G_MAXUINT sets no limit on the matches. Counting is a separate request, answered later by the
// find controller's own signal.
void GtkView::find(const std::string& text, FindStep step) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(webkit());
  switch (step) {
    case FindStep::first:
      webkit_find_controller_search(finder, text.c_str(), find_options, G_MAXUINT);
      webkit_find_controller_count_matches(finder, text.c_str(), find_options, G_MAXUINT);
      return;
    case FindStep::next:
      webkit_find_controller_search_next(finder);
      return;
    case FindStep::previous:
      webkit_find_controller_search_previous(finder);
      return;
  }
}

void GtkView::end_find() {
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(webkit()));
}

// The page's beforeunload question is asked first, and WebKit emits "close" only if the page may
// go.
void GtkView::try_close() { webkit_web_view_try_close(webkit()); }

void GtkView::print() { request_print(*this, true); }

// Names the view that a download should be reported to. A window opened just for the download
// passes it to its opener, unless the opener or its GtkView has gone; then it reports to itself.
WebKitWebView* GtkView::download_reporter() {
  if (!opened_empty()) return webkit();
  // The opener's view lives as long as its own GtkView, which holds it.
  const auto opener = opener_->get();
  return of(opener.get()) != nullptr ? opener.get() : webkit();
}

void GtkView::download_started() {
  // As browsers do: a window opened only to save a file does not stay empty on the screen.
  if (opened_empty()) events_.nothing_to_show();
}

}  // namespace kivo::shell::engine
