#include "shell/wx/page_services.h"

namespace kivo::shell::wx {

PageServices::PageServices(const PackageInfo& package,
                           std::optional<std::filesystem::path> data_dir)
    : notifier_(DesktopNotifier::create(package)) {
  if (data_dir) {
    file_ = *data_dir / store::site_permissions_file;
    permissions_ = store::load_site_permissions(*file_);
  }
}

std::optional<bool> PageServices::remembered(const std::string& origin,
                                             std::span<const store::SitePermission> kinds) const {
  return permissions_.answer(origin, kinds);
}

void PageServices::remember(const std::string& origin, std::span<const store::SitePermission> kinds,
                            bool allowed) {
  for (const auto kind : kinds) permissions_.remember(origin, kind, allowed);
  // When the file cannot be written the answer holds for this run only: the user is asked again
  // after a restart, which is the cautious side.
  if (file_) (void)store::save_site_permissions(*file_, permissions_);
}

engine::NotificationOrigins PageServices::notification_origins() const {
  return {.allowed = permissions_.origins(store::SitePermission::notifications, true),
          .denied = permissions_.origins(store::SitePermission::notifications, false)};
}

}  // namespace kivo::shell::wx
