// What every window's pages share: the remembered site permissions and the desktop notifier.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "shell/context.h"
#include "shell/engine/page_events.h"
#include "shell/store/site_permissions.h"
#include "shell/wx/desktop_notifier.h"

namespace kivo::shell::wx {

class PageServices {
 public:
  // `data_dir`: the application's data directory, where the answers are kept; without it they
  // last only as long as the process.
  PageServices(const PackageInfo& package, std::optional<std::filesystem::path> data_dir);

  std::optional<bool> remembered(const std::string& origin,
                                 std::span<const store::SitePermission> kinds) const;
  // Remembers the answer for every kind and writes the file at once.
  void remember(const std::string& origin, std::span<const store::SitePermission> kinds,
                bool allowed);
  engine::NotificationOrigins notification_origins() const;
  DesktopNotifier& notifier() { return *notifier_; }

 private:
  std::optional<std::filesystem::path> file_;
  store::SitePermissions permissions_;
  std::unique_ptr<DesktopNotifier> notifier_;
};

}  // namespace kivo::shell::wx
