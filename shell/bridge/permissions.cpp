/*
 * Turns build-time grants into a flat table and checks page calls against it. resolve_permissions
 * expands permission names against the fixed catalogue, so the table holds plain operation keys
 * and no group names. check_call then needs only exact comparisons of key, origin and label.
 * Entries can only add rights and none denies anything, so the order of capabilities and repeated
 * grants do not change a verdict. No state is kept between calls: the table goes back to the
 * caller, who passes it in again.
 */
#include "shell/bridge/permissions.h"

#include <algorithm>
#include <array>

namespace kivo::shell::bridge {
namespace {

// The flag is stored as in_group_default, so it takes effect only when a capability names a
// default set; G alone gives a page nothing.
constexpr Operation op(std::string_view group, std::string_view name, bool granted) {
  return {group, name, granted};
}
constexpr bool G = true;   // in the group's default set
constexpr bool N = false;  // only by explicit grant

// clang-format off
constexpr auto catalogue = std::to_array<Operation>({
  op("app", "name", G), op("app", "version", G), op("app", "identifier", G),
  op("app", "bundle_type", G), op("app", "shell_version", G),
  op("app", "supports_multiple_windows", G), op("app", "register_listener", G),
  op("app", "remove_listener", G),
  op("app", "hide", N), op("app", "show", N), op("app", "exit", N),
  op("app", "default_window_icon", N), op("app", "set_theme", N),
  op("app", "set_dock_visibility", N), op("app", "data_store_identifiers", N),
  op("app", "remove_data_store", N),

  op("event", "listen", G), op("event", "unlisten", G), op("event", "emit", G),
  op("event", "emit_to", G),

  op("image", "from_rgba", G), op("image", "from_bytes", G), op("image", "from_path", G),
  op("image", "rgba", G), op("image", "size", G),

  op("menu", "create", G), op("menu", "create_default", G), op("menu", "append", G),
  op("menu", "prepend", G), op("menu", "insert", G), op("menu", "remove", G),
  op("menu", "remove_at", G), op("menu", "items", G), op("menu", "get", G),
  op("menu", "popup", G), op("menu", "text", G), op("menu", "set_text", G),
  op("menu", "is_enabled", G), op("menu", "set_enabled", G), op("menu", "is_checked", G),
  op("menu", "set_checked", G), op("menu", "set_icon", G), op("menu", "set_accelerator", G),
  op("menu", "set_as_app_menu", G), op("menu", "set_as_window_menu", G),
  op("menu", "set_as_help_menu", G), op("menu", "set_as_windows_menu", G),

  op("path", "basename", G), op("path", "dirname", G), op("path", "extname", G),
  op("path", "is_absolute", G), op("path", "join", G), op("path", "normalize", G),
  op("path", "resolve", G), op("path", "resolve_directory", G),

  op("resources", "close", G),

  op("tray", "create", G), op("tray", "get", G), op("tray", "remove", G),
  op("tray", "set_icon", G), op("tray", "set_icon_as_template", G), op("tray", "set_menu", G),
  op("tray", "set_title", G), op("tray", "set_tooltip", G), op("tray", "set_visible", G),
  op("tray", "set_show_menu_on_left_click", G), op("tray", "set_menu_on_left_click", G),
  op("tray", "set_temp_dir_path", G),

  op("webview", "list", G), op("webview", "position", G), op("webview", "size", G),
  op("webview", "toggle_devtools", G),
  op("webview", "create", N), op("webview", "create_window", N), op("webview", "close", N),
  op("webview", "show", N), op("webview", "hide", N), op("webview", "set_position", N),
  op("webview", "set_size", N), op("webview", "set_focus", N), op("webview", "set_zoom", N),
  op("webview", "set_background_color", N), op("webview", "reparent", N),
  op("webview", "print", N), op("webview", "clear_browsing_data", N),
  op("webview", "set_auto_resize", N),

  op("window", "title", G), op("window", "theme", G), op("window", "scale_factor", G),
  op("window", "inner_position", G), op("window", "outer_position", G),
  op("window", "inner_size", G), op("window", "outer_size", G),
  op("window", "cursor_position", G), op("window", "list", G),
  op("window", "current_monitor", G), op("window", "primary_monitor", G),
  op("window", "available_monitors", G), op("window", "monitor_from_point", G),
  op("window", "activity_name", G), op("window", "scene_identifier", G),
  op("window", "is_always_on_top", G), op("window", "is_closable", G),
  op("window", "is_decorated", G), op("window", "is_enabled", G),
  op("window", "is_focused", G), op("window", "is_fullscreen", G),
  op("window", "is_maximizable", G), op("window", "is_maximized", G),
  op("window", "is_minimizable", G), op("window", "is_minimized", G),
  op("window", "is_resizable", G), op("window", "is_visible", G),
  op("window", "internal_toggle_maximize", G),
  op("window", "create", N), op("window", "center", N), op("window", "request_attention", N),
  op("window", "set_resizable", N), op("window", "set_enabled", N),
  op("window", "set_maximizable", N), op("window", "set_minimizable", N),
  op("window", "set_closable", N), op("window", "set_title", N), op("window", "maximize", N),
  op("window", "unmaximize", N), op("window", "toggle_maximize", N),
  op("window", "minimize", N), op("window", "unminimize", N), op("window", "show", N),
  op("window", "hide", N), op("window", "close", N), op("window", "destroy", N),
  op("window", "set_decorations", N), op("window", "set_shadow", N),
  op("window", "set_effects", N), op("window", "set_always_on_top", N),
  op("window", "set_always_on_bottom", N), op("window", "set_content_protected", N),
  op("window", "set_size", N), op("window", "set_min_size", N),
  op("window", "set_max_size", N), op("window", "set_size_constraints", N),
  op("window", "set_position", N), op("window", "set_fullscreen", N),
  op("window", "set_simple_fullscreen", N), op("window", "set_focus", N),
  op("window", "set_focusable", N), op("window", "set_skip_taskbar", N),
  op("window", "set_cursor_grab", N), op("window", "set_cursor_visible", N),
  op("window", "set_cursor_icon", N), op("window", "set_cursor_position", N),
  op("window", "set_ignore_cursor_events", N), op("window", "start_dragging", N),
  op("window", "start_resize_dragging", N), op("window", "set_progress_bar", N),
  op("window", "set_badge_count", N), op("window", "set_badge_label", N),
  op("window", "set_overlay_icon", N), op("window", "set_icon", N),
  op("window", "set_visible_on_all_workspaces", N), op("window", "set_title_bar_style", N),
  op("window", "set_theme", N), op("window", "set_background_color", N),
  op("window", "set_size_increments", N),
});
// clang-format on

bool matches(const std::vector<std::string>& patterns, std::string_view label) {
  // Labels are compared whole: "main" does not match "main-2", and "*" has no special meaning. An
  // empty list matches nothing.
  return std::ranges::find(patterns, label) != patterns.end();
}

// Walks the whole catalogue for one permission and adds an entry for each row it covers. A name
// that fits no row adds nothing and raises no error.
void grant(PermissionTable& table, const Capability& capability, std::string_view permission) {
  auto add = [&](const Operation& o) {
    // webviews stays empty, so entries made here match by window label alone. The context is
    // copied from the capability, so a local grant does not serve a remote page.
    table.entries.push_back({.key = operation_key(o),
                             .context = capability.context,
                             .windows = capability.windows,
                             .webviews = {}});
  };
  // Splits at the first dot: "window.set_title" gives group "window" and rest "set_title".
  const auto dot = permission.find('.');
  const auto group = permission.substr(0, dot);
  // Without a dot, npos + 1 would wrap to 0 and substr would return the whole name, hence the
  // explicit empty rest. No operation has an empty name, so such a permission grants nothing.
  const auto rest = dot == std::string_view::npos ? std::string_view{} : permission.substr(dot + 1);
  for (const auto& o : catalogue) {
    // No group is called "core", so this name needs its own test; it takes the G rows of all
    // groups and leaves out the N rows.
    const bool whole_default = permission == "core.default" && o.in_group_default;
    const bool group_default = rest == "default" && o.group == group && o.in_group_default;
    // Reaches N rows as well: "window.close" is granted only this way, while "window.default"
    // skips it. No operation is named "default", so one permission adds a row at most once.
    const bool single = o.group == group && o.name == rest;
    if (whole_default || group_default || single) add(o);
  }
}

}  // namespace

// The span points at a constant with static storage, so it stays valid for the life of the
// program.
std::span<const Operation> operation_catalogue() { return catalogue; }

std::string operation_key(const Operation& o) {
  return std::string(o.group) + "." + std::string(o.name);
}

// Looks for a dot anywhere and does not consult the catalogue: "foo.bar" counts as a shell
// operation, and check_call refuses it unless the table holds that key.
bool is_shell_operation(std::string_view command) {
  return command.find('.') != std::string_view::npos;
}

PermissionTable resolve_permissions(std::span<const Capability> capabilities) {
  PermissionTable table;
  for (const auto& capability : capabilities)
    for (const auto& permission : capability.permissions) grant(table, capability, permission);
  return table;
}

Verdict check_call(const PermissionTable& table, std::string_view command, Origin origin,
                   std::string_view window_label, std::string_view webview_label) {
  // The program's own commands need no entry when a local page calls them, in any window.
  if (!is_shell_operation(command) && origin == Origin::local) return Verdict::program_command;
  // Key, origin and label must all fit the same entry; one entry's window and another's context do
  // not combine. A match in either label list is enough.
  const bool granted = std::ranges::any_of(table.entries, [&](const PermissionEntry& e) {
    return e.key == command && e.context == origin &&
           (matches(e.windows, window_label) || matches(e.webviews, webview_label));
  });
  if (!granted) return Verdict::refused;
  // The program_command result here is for a remote page whose dotless command has an entry.
  // resolve_permissions writes dotted keys only, so with its table such a call is refused above.
  return is_shell_operation(command) ? Verdict::shell_operation : Verdict::program_command;
}

}  // namespace kivo::shell::bridge
