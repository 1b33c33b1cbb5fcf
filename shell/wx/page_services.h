// What every window's pages share: the files the shell keeps for them (the answers to sites'
// permission requests, the certificates the user trusts, the zoom of each site) and the desktop
// notifier.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/engine/page_events.h"
#include "shell/store/leftover_sweep.h"
#include "shell/store/site_permissions.h"
#include "shell/store/site_zoom.h"
#include "shell/store/trusted_certificates.h"
#include "shell/wx/desktop_notifier.h"

class wxWindow;

namespace kivo::shell::wx {

class PageServices {
 public:
  struct Folders {
    // Where the kept files are; without it they last only as long as the process.
    std::optional<std::filesystem::path> data;
    // Also swept at start for what killed runs left there.
    std::optional<std::filesystem::path> config;
    std::optional<std::filesystem::path> downloads;
  };
  PageServices(const PackageInfo& package, const Folders& folders);

  // Each change below is written at once, merged with what the file holds by then (another
  // instance's changes included). The notice bar of `window`'s frame tells the user of a save that
  // failed (the change then holds until the application closes, and is written with the next
  // one), or of a damaged file that was set aside.

  std::optional<bool> remembered(const std::string& origin,
                                 std::span<const store::SitePermission> kinds) const;
  // Remembers the answer for every kind.
  void remember(const std::string& origin, std::span<const store::SitePermission> kinds,
                bool allowed, wxWindow& window);
  engine::NotificationOrigins notification_origins() const;

  // The certificates trusted in earlier runs, as read at start.
  const std::vector<store::TrustedCertificate>& trusted_certificates() const {
    return certificates_;
  }
  void trust(const store::TrustedCertificate& certificate, wxWindow& window);

  // The zoom of the site of the page at `url`; 1 when the user did not zoom it.
  double zoom(std::string_view url) const;
  // 1 forgets the site's zoom. A failed save is told once, until a save works again.
  void set_zoom(std::string_view url, double level, wxWindow& window);

  DesktopNotifier& notifier() { return *notifier_; }

 private:
  std::optional<std::filesystem::path> data_dir_;
  store::SitePermissions permissions_;
  std::vector<store::PermissionAnswer> unsaved_answers_;
  std::vector<store::TrustedCertificate> certificates_;
  std::vector<store::TrustedCertificate> unsaved_certificates_;
  store::SiteZoom zoom_;
  std::vector<store::ZoomChange> unsaved_zoom_;
  bool zoom_failure_told_ = false;
  std::unique_ptr<DesktopNotifier> notifier_;
  store::LeftoverSweep sweep_;
};

}  // namespace kivo::shell::wx
