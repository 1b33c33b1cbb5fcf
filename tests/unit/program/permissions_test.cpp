/*
 * Checks the two steps that decide whether a page's call may run. resolve_permissions turns the
 * program's capabilities into a table of granted operations with their origin and windows, and
 * check_call looks up one call in it. The counts fix the size of the grant, so a change to the
 * capabilities or to the catalogue shows up here even if no single case covers it.
 */
#include <map>

#include <gtest/gtest.h>

#include "config/capability.h"
#include "shell/bridge/permissions.h"
#include "shell/shell.h"

namespace kivo::shell::bridge {
namespace {

TEST(Permissions, TheGrantResolvesToTheDefaultSetOfTheConnectionWindows) {
  const auto table = resolve_permissions(config::capabilities());
  // The sum of the per-group counts expected below: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28.
  EXPECT_EQ(table.entries.size(), 92u);
  std::map<std::string, int> per_group;
  for (const auto& e : table.entries) {
    EXPECT_EQ(e.context, Origin::local);
    EXPECT_EQ(e.windows, (std::vector<std::string>{"onboarding", "settings"}));
    // The grant is tied to window labels only; no entry names a webview.
    EXPECT_TRUE(e.webviews.empty());
    // The group is the part of the key before the first dot, so "window.title" counts under
    // "window".
    ++per_group[e.key.substr(0, e.key.find('.'))];
  }
  const std::map<std::string, int> expected = {{"app", 8},   {"event", 4},   {"image", 5},
                                               {"menu", 22}, {"path", 8},    {"resources", 1},
                                               {"tray", 12}, {"webview", 4}, {"window", 28}};
  EXPECT_EQ(per_group, expected);
  std::map<std::string, int> catalogue;
  // The catalogue lists what exists, not what is granted: 165 operations against 92. The 73 left
  // out are 8 of app, 14 of webview and 51 of window; the other groups are granted whole.
  for (const auto& op : operation_catalogue()) ++catalogue[std::string(op.group)];
  EXPECT_EQ(catalogue, (std::map<std::string, int>{{"app", 16},
                                                   {"event", 4},
                                                   {"image", 5},
                                                   {"menu", 22},
                                                   {"path", 8},
                                                   {"resources", 1},
                                                   {"tray", 12},
                                                   {"webview", 18},
                                                   {"window", 79}}));
}

TEST(Permissions, ChecksEveryCallByOriginAndWindow) {
  const auto table = resolve_permissions(config::capabilities());
  struct Case {
    const char* command;
    Origin origin;
    const char* label;
    Verdict verdict;
  };
  using enum Verdict;
  // Program commands depend on the origin alone: local passes from any window, remote never does.
  // Shell operations need a local origin, a granted key and an exact window label, so
  // "window.title" passes in "onboarding" but not in "main", "Settings" or "settings ". Operations
  // outside the grant, such as "window.close", are refused even in a granted window, just like
  // names that don't exist.
  const std::vector<Case> cases = {
      {"save_server", Origin::local, "onboarding", program_command},
      {"get_server", Origin::local, "settings", program_command},
      {"open_external", Origin::local, "main", program_command},          // any window, if local
      {"no_such_command", Origin::local, "onboarding", program_command},  // shell rejects later
      {"save_server", Origin::remote, "main", refused},
      {"get_server", Origin::remote, "onboarding", refused},
      {"open_settings", Origin::remote, "settings", refused},
      {"window.title", Origin::local, "onboarding", shell_operation},
      {"app.version", Origin::local, "settings", shell_operation},
      {"path.join", Origin::local, "settings", shell_operation},
      {"window.title", Origin::local, "main", refused},
      {"window.title", Origin::local, "Settings", refused},
      {"window.title", Origin::local, "settings ", refused},
      {"window.title", Origin::remote, "onboarding", refused},
      {"app.version", Origin::remote, "main", refused},
      {"window.set_title", Origin::local, "onboarding", refused},
      {"window.close", Origin::local, "settings", refused},
      {"webview.create", Origin::local, "onboarding", refused},
      {"app.exit", Origin::local, "onboarding", refused},
      {"window.nonexistent", Origin::local, "onboarding", refused},
      {"window.title.", Origin::local, "onboarding", refused},
  };
  // The same label goes in for both label arguments, so these cases can't tell a mix-up of the two
  // apart.
  for (const auto& c : cases)
    EXPECT_EQ(check_call(table, c.command, c.origin, c.label, c.label), c.verdict)
        << c.command << " from " << (c.origin == Origin::local ? "local" : "remote") << " in "
        << c.label;
}

TEST(Permissions, RefusalsNameTheCommand) {
  // Checks only that the command's name appears, so the rest of the message can be reworded.
  EXPECT_NE(refusal_message("save_server").find("save_server"), std::string::npos);
  EXPECT_NE(unknown_command_message("borrar_todo").find("borrar_todo"), std::string::npos);
}

}  // namespace
}  // namespace kivo::shell::bridge
