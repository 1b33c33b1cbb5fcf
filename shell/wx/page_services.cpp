/*
 * Keeps site permissions, trusted certificates and zoom levels in memory and mirrors them to files
 * in the data folder. A change is applied in memory first, added to a list of unsaved changes, and
 * then keep() tries to write that whole list. On success the memory takes over what the file now
 * holds; on failure the list stays for the next attempt. Without a data folder the functions stop
 * after the change in memory.
 */
#include "shell/wx/page_services.h"

#include <wx/frame.h>

#include "shell/rules/web_origin.h"
#include "shell/store/site_keys.h"
#include "shell/wx/notice_bar.h"

namespace kivo::shell::wx {

namespace {

std::vector<std::filesystem::path> own_folders(const PageServices::Folders& folders) {
  std::vector<std::filesystem::path> own;
  // Folders that are not set are left out. The downloads folder is not among these: the sweep
  // takes it as a separate argument.
  for (const auto& folder : {folders.data, folders.config}) {
    if (folder) own.push_back(*folder);
  }
  return own;
}

// "https://host[:port]" for a web page's address, as the kept files name sites; "" for others.
std::string site_of(std::string_view url) {
  const auto origin = rules::origin_of(url);
  // Pages of other schemes have no site: they get the empty string, which zoom() and set_zoom()
  // take as nothing to look up or keep.
  if (!origin || (origin->scheme != "http" && origin->scheme != "https")) return {};
  auto site = origin->scheme + "://" + origin->host;
  if (!origin->port.empty()) site += ":" + origin->port;
  // The store has the last word on the form, so a key it would not accept is never used.
  return store::canonical_web_origin(site) ? site : std::string();
}

// Writes what is waiting to be written, with the change just made; on success the waiting list
// empties and `now` becomes what the file holds. What the user is to be told, if anything.
template <class Change, class Now, class Store>
std::optional<std::string> keep(std::vector<Change>& unsaved, Now& now, const Store& store) {
  // On failure both the list and the memory stay as they are. If saving A fails and B is changed
  // later, that next call writes A and B together.
  auto stored = store(std::span<const Change>(unsaved));
  if (!stored) return std::move(stored.error());
  unsaved.clear();
  // The result is the merged content of the file, so changes made by another instance show up here
  // after a save of our own.
  now = std::move(stored->now);
  return std::move(stored->notice);
}

void tell(wxWindow& window, const std::optional<std::string>& notice) {
  // The notice bar needs a frame: for a window whose top level is not one, the notice is dropped.
  auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(&window));
  if (notice && frame != nullptr) show_notice(*frame, *notice);
}

}  // namespace

// The notifier and the sweep are set up before the files are read. Without a data folder the three
// stores start empty.
PageServices::PageServices(const PackageInfo& package, const Folders& folders)
    : data_dir_(folders.data),
      notifier_(DesktopNotifier::create(package)),
      sweep_(own_folders(folders), folders.downloads) {
  if (data_dir_) {
    permissions_ = store::load_site_permissions(*data_dir_ / store::site_permissions_file);
    certificates_ = store::read_trusted_certificates(*data_dir_);
    zoom_ = store::load_site_zoom(*data_dir_ / store::site_zoom_file);
  }
}

std::optional<bool> PageServices::remembered(const std::string& origin,
                                             std::span<const store::SitePermission> kinds) const {
  return permissions_.answer(origin, kinds);
}

void PageServices::remember(const std::string& origin, std::span<const store::SitePermission> kinds,
                            bool allowed, wxWindow& window) {
  for (const auto kind : kinds) {
    // Applied in memory before the save, so the answer counts at once, even if writing fails.
    permissions_.remember(origin, kind, allowed);
    unsaved_answers_.push_back({origin, kind, allowed});
  }
  if (!data_dir_) return;
  tell(window,
       keep(unsaved_answers_, permissions_, [&](std::span<const store::PermissionAnswer> answers) {
         return store::store_site_permissions(*data_dir_ / store::site_permissions_file, answers);
       }));
}

engine::NotificationOrigins PageServices::notification_origins() const {
  // Built from memory, so answers that could not be saved yet are included.
  return {.allowed = permissions_.origins(store::SitePermission::notifications, true),
          .denied = permissions_.origins(store::SitePermission::notifications, false)};
}

void PageServices::trust(const store::TrustedCertificate& certificate, wxWindow& window) {
  certificates_ = store::with_trusted(std::move(certificates_), certificate);
  // The pending list is merged in the same way as the full one; only the pending certificates are
  // handed to the store.
  unsaved_certificates_ = store::with_trusted(std::move(unsaved_certificates_), certificate);
  if (!data_dir_) return;
  tell(window, keep(unsaved_certificates_, certificates_,
                    [&](std::span<const store::TrustedCertificate> certificates) {
                      return store::store_trusted_certificates(*data_dir_, certificates);
                    }));
}

double PageServices::zoom(std::string_view url) const {
  const auto site = site_of(url);
  return site.empty() ? 1.0 : zoom_.level(site);
}

void PageServices::set_zoom(std::string_view url, double level, wxWindow& window) {
  const auto site = site_of(url);
  if (site.empty()) return;
  zoom_.set(site, level);
  unsaved_zoom_.push_back({site, level});
  if (!data_dir_) return;
  auto notice = keep(unsaved_zoom_, zoom_, [&](std::span<const store::ZoomChange> changes) {
    return store::store_site_zoom(*data_dir_ / store::site_zoom_file, changes);
  });
  // keep() empties the list only on success, so what is left in it shows a failure, whatever the
  // notice says. With three failing key presses the first is told and the next two are silent; a
  // save that works resets this, and a later failure is told again. A notice from a successful
  // save is always told.
  const bool failed = !unsaved_zoom_.empty();
  // Zooming is a few key presses in a row: one word about a failing save is enough.
  if (!(failed && zoom_failure_told_)) tell(window, notice);
  zoom_failure_told_ = failed;
}

}  // namespace kivo::shell::wx
