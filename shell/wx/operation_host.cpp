/*
 * Answers the page-library operations from the running application, reading frames, displays and
 * settings afresh at each call and keeping no copy. Windows are found by label through the app; a
 * label that matches none gives an empty result, false or no action. Every display number from wx
 * passes through one ordering, so an index in a window's facts or from a point lookup counts in
 * the list that monitors() returns.
 */
#include "shell/wx/operation_host.h"

#include <wx/display.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/versioninfo.h>

#include <system_error>

#include "shell/wx/frame.h"
#include "shell/wx/shell_app.h"

namespace kivo::shell::wx {

namespace {

bridge::Rect rect_of(const wxRect& r) { return {{r.x, r.y}, {r.width, r.height}}; }

// wx numbers displays freely; the page library lists the primary one first.
std::vector<unsigned> display_order() {
  // If display 2 of three is the primary one, the list grows as {0}, {0, 1}, then {2, 0, 1}: the
  // others keep their wx order.
  std::vector<unsigned> order;
  const unsigned count = wxDisplay::GetCount();
  for (unsigned i = 0; i < count; ++i) {
    if (wxDisplay(i).IsPrimary())
      order.insert(order.begin(), i);
    else
      order.push_back(i);
  }
  return order;
}

// The reverse lookup: with the order {2, 0, 1}, wx display 0 gives index 1. wxNOT_FOUND is
// negative, so it has to leave before the cast to unsigned.
std::optional<std::size_t> position_in_order(int display) {
  if (display == wxNOT_FOUND) return std::nullopt;
  const auto order = display_order();
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == static_cast<unsigned>(display)) return i;
  }
  return std::nullopt;
}

}  // namespace

const PackageInfo& WxOperationHost::package() const { return app_.package_info(); }

// The version of the wx library, not of the program or its package.
std::string WxOperationHost::shell_version() const {
  const wxVersionInfo info = wxGetLibraryVersionInfo();
  return std::to_string(info.GetMajor()) + "." + std::to_string(info.GetMinor()) + "." +
         std::to_string(info.GetMicro());
}

std::vector<std::string> WxOperationHost::window_labels() const {
  std::vector<std::string> labels;
  for (const auto* frame : app_.frames()) labels.emplace_back(frame->label());
  return labels;
}

std::optional<bridge::WindowFacts> WxOperationHost::window_facts(std::string_view label) const {
  ShellFrame* frame = app_.find_frame(label);
  if (frame == nullptr) return std::nullopt;
  const wxSize client = frame->GetClientSize();
  const wxSize outer = frame->GetSize();
  // The client area's corner on the screen, while GetPosition gives the corner of the whole
  // window; title bar and borders make the difference.
  const wxPoint content = frame->ClientToScreen(wxPoint(0, 0));
  const wxPoint position = frame->GetPosition();
  bridge::WindowFacts facts;
  facts.title = frame->GetTitle().utf8_string();
  facts.inner = {client.GetWidth(), client.GetHeight()};
  facts.outer = {outer.GetWidth(), outer.GetHeight()};
  facts.inner_position = {content.x, content.y};
  facts.outer_position = {position.x, position.y};
  // Without a view the rectangle keeps its default. GetRect counts from the parent window, not
  // from the screen as the two positions above do.
  if (const wxWindow* view = frame->view_window()) {
    facts.webview = rect_of(view->GetRect());
  }
  facts.scale_factor = frame->GetContentScaleFactor();
  facts.monitor = position_in_order(wxDisplay::GetFromWindow(frame));
  facts.focused = frame->IsActive();
  facts.visible = frame->IsShown();
  // This and the other HasFlag facts come from the window's style bits, not from what the desktop
  // makes of them.
  facts.resizable = frame->HasFlag(wxRESIZE_BORDER);
  facts.maximized = frame->IsMaximized();
  facts.minimized = frame->IsIconized();
  facts.fullscreen = frame->IsFullScreen();
  facts.decorated = !frame->HasFlag(wxBORDER_NONE);
  facts.closable = frame->HasFlag(wxCLOSE_BOX);
  facts.maximizable = frame->HasFlag(wxMAXIMIZE_BOX);
  facts.minimizable = frame->HasFlag(wxMINIMIZE_BOX);
  facts.enabled = frame->IsEnabled();
  facts.always_on_top = frame->HasFlag(wxSTAY_ON_TOP);
  return facts;
}

bool WxOperationHost::dark_theme() const { return wxSystemSettings::GetAppearance().IsDark(); }

bridge::Point WxOperationHost::cursor_position() const {
  const wxPoint p = wxGetMousePosition();
  return {p.x, p.y};
}

std::vector<bridge::MonitorFacts> WxOperationHost::monitors() const {
  std::vector<bridge::MonitorFacts> all;
  for (const unsigned index : display_order()) {
    const wxDisplay display(index);
    all.push_back({.name = display.GetName().utf8_string(),
                   .area = rect_of(display.GetGeometry()),
                   .work_area = rect_of(display.GetClientArea()),
                   .scale_factor = display.GetScaleFactor()});
  }
  return all;
}

// Empty when the point lies on no display, such as in a gap between two of unequal height.
std::optional<std::size_t> WxOperationHost::monitor_at(bridge::Point logical) const {
  return position_in_order(wxDisplay::GetFromPoint(wxPoint(logical.x, logical.y)));
}

void WxOperationHost::toggle_maximize(std::string_view label) {
  // The state is read from the window itself, so a change the user made by hand counts too.
  if (ShellFrame* frame = app_.find_frame(label)) frame->Maximize(!frame->IsMaximized());
}

void WxOperationHost::post_script(std::string_view label, std::string script) {
  if (ShellFrame* frame = app_.find_frame(label)) frame->eval_in_page(std::move(script));
}

bool WxOperationHost::shows_own_pages(std::string_view label) const {
  const ShellFrame* frame = app_.find_frame(label);
  // A window that has gone counts as not showing our pages.
  return frame != nullptr && frame->own_pages();
}

// The application's own listeners, not a copy: what the caller changes here, the application sees.
bridge::EventListeners& WxOperationHost::listeners() { return app_.listeners(); }

store::UserEnvironment WxOperationHost::environment() const {
  return store::current_user_environment();
}

std::filesystem::path WxOperationHost::working_directory() const {
  std::error_code error;
  // The overload with an error code does not throw when the directory cannot be read, for instance
  // because it was deleted; the root then stands in.
  auto cwd = std::filesystem::current_path(error);
  return error ? std::filesystem::path("/") : cwd;
}

}  // namespace kivo::shell::wx
