/*
 * Drives the real application from a test: run_app starts it and passes the App to the test's
 * body, which uses the other functions to press menu items, read menu bars and wait. Menu items
 * are pressed by sending the frame a menu event, with no pointer or keyboard involved. Waiting
 * runs a nested event loop, so events go on being handled while the body is held up.
 */
#include "shell/testing/testing.h"

#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "shell/wx/frame.h"
#include "shell/wx/menu_bar.h"
#include "shell/wx/run_app.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::testing {

namespace {

// The App must really be a ShellApp; for another type the reference cast throws std::bad_cast.
wx::ShellApp& shell(App& app) { return dynamic_cast<wx::ShellApp&>(app); }

// Ends the process at the first failed wx assertion, so that a test cannot carry on after it.
void abort_on_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                     const wxString& msg) {
  std::fprintf(stderr, "wx assertion failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
               func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
  std::abort();
}

// The event is handled before this returns. True means that the item is in the frame's menu bar
// and the event was sent, not that the item is enabled or that a handler took it.
bool send_menu_event(App& app, std::string_view label, int id) {
  wx::ShellFrame* frame = shell(app).find_frame(label);
  if (frame == nullptr || frame->GetMenuBar() == nullptr ||
      frame->GetMenuBar()->FindItem(id) == nullptr) {
    return false;
  }
  wxCommandEvent event(wxEVT_MENU, id);
  event.SetEventObject(frame->GetMenuBar());
  frame->HandleWindowEvent(event);
  return true;
}

}  // namespace

std::expected<int, std::string> run_app(Builder builder, Context context,
                                        std::function<void(App&)> body) {
  // A second start in one process would meet WebKit's state from the first: fail plainly.
  static bool started = false;
  if (std::exchange(started, true)) {
    return std::unexpected("the shell runs once per process: run one test per process");
  }
  return wx::run_app(std::move(builder), std::move(context), [body = std::move(body)](App& app) {
    wxSetAssertHandler(abort_on_assert);
    body(app);
    // A body that has already asked to exit is left to that request; otherwise the application is
    // ended here.
    if (!shell(app).exit_requested()) shell(app).quit_now();
  });
}

// Can lengthen waits but never shorten them: "3" gives 3, while an unset variable, "0", "-2" or
// text that is not a number gives 1.
int time_factor() {
  const char* text = std::getenv("KIVO_TEST_TIME_FACTOR");
  const int factor = text == nullptr ? 1 : std::atoi(text);
  return factor > 1 ? factor : 1;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds duration) {
  return duration * time_factor();
}

// Checks at once, then every 10 ms inside a nested loop until the predicate holds or the scaled
// timeout passes: 2 s with a factor of 3 allows 6 s. The predicate is called once more for the
// result, so it must bear repeated calls and stay true once it has been.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  if (done()) return true;
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  wxGUIEventLoop loop;
  wxTimer timer;
  bool checking = false;  // a predicate that waits itself must not be re-entered
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (checking) return;
    checking = true;
    const bool finished = done() || std::chrono::steady_clock::now() >= deadline;
    checking = false;
    if (finished && loop.IsRunning()) loop.Exit();
  });
  timer.Start(10);
  loop.Run();
  timer.Stop();
  return done();
}

// Only the timeout is scaled, not the duration. For 200 ms the predicate turns true after 200 ms,
// well before the limit of at least 1200 ms.
void pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  wait_until([&] { return std::chrono::steady_clock::now() >= until; }, duration + 1s);
}

Size screen_size() {
  const wxRect area = wxDisplay(0u).GetGeometry();
  return {area.width, area.height};
}

// Nullopt means no such frame or no menu bar; a bar without menus gives an empty vector.
std::optional<std::vector<MenuBarMenu>> menu_bar(App& app, std::string_view label) {
  const wx::ShellFrame* frame = shell(app).find_frame(label);
  if (frame == nullptr || frame->GetMenuBar() == nullptr) return std::nullopt;
  const wxMenuBar& bar = *frame->GetMenuBar();
  std::vector<MenuBarMenu> menus;
  for (std::size_t i = 0; i < bar.GetMenuCount(); ++i) {
    MenuBarMenu menu{.title = bar.GetMenuLabelText(i).utf8_string(),
                     .enabled = bar.IsEnabledTop(i),
                     .items = {}};
    for (const wxMenuItem* item : bar.GetMenu(i)->GetMenuItems()) {
      MenuBarItem entry;
      entry.wx_id = item->GetId();
      entry.separator = item->IsSeparator();
      entry.enabled = item->IsEnabled();
      // A separator keeps its empty text and shortcut.
      if (!entry.separator) {
        // The label as written, with "&&" for a literal "&", up to the shortcut.
        wxString text = item->GetItemLabel().BeforeFirst('\t');
        text.Replace("&&", "&");
        entry.text = text.utf8_string();
        // GetAccel returns a new object that the caller must delete. The raw string is
        // untranslated, so it does not vary with the interface language.
        if (wxAcceleratorEntry* accel = item->GetAccel()) {
          entry.shortcut = accel->ToRawString().utf8_string();
          delete accel;
        }
      }
      menu.items.push_back(std::move(entry));
    }
    menus.push_back(std::move(menu));
  }
  return menus;
}

bool activate_own_item(App& app, std::string_view label, std::string_view id) {
  const auto wx_id = shell(app).own_item_wx_id(id);
  return wx_id && send_menu_event(app, label, *wx_id);
}

bool activate_standard_item(App& app, std::string_view label, MenuItem::Kind kind) {
  // An id of 0 counts as a kind without a standard item.
  const int id = wx::standard_item_id(kind);
  return id != 0 && send_menu_event(app, label, id);
}

void quit(App& app) { shell(app).quit(); }

bool exit_requested(App& app) { return shell(app).exit_requested(); }

}  // namespace kivo::shell::testing
