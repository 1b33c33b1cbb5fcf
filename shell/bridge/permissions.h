// Which page may call what. Pages reach native code through two doors: the program's own page
// commands and the shell's page-library operations ("window.title", "path.join", ...). Every call
// passes check_call before anything runs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"

namespace kivo::shell::bridge {

// One shell operation of the page library, named "<group>.<operation>".
struct Operation {
  std::string_view group;
  std::string_view name;
  bool in_group_default;  // part of the group's read-mostly default set
};

// Every operation the page library knows, grouped as app, event, image, menu, path, resources,
// tray, webview, window.
std::span<const Operation> operation_catalogue();
std::string operation_key(const Operation& op);     // "window.title"
bool is_shell_operation(std::string_view command);  // has the "<group>." form

// A grant as written at build time. Permissions name "core.default" (the union of every group's
// default set), "<group>.default", or single operation keys.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;  // exact labels
  Origin context = Origin::local;
  std::vector<std::string> permissions;
};

PermissionTable resolve_permissions(std::span<const Capability> capabilities);

enum class Verdict {
  program_command,  // goes to the program's page command handler
  shell_operation,  // served by the shell's page library
  refused,          // answered with refusal_message; nothing runs
};

Verdict check_call(const PermissionTable& table, std::string_view command, Origin origin,
                   std::string_view window_label, std::string_view webview_label);

}  // namespace kivo::shell::bridge
