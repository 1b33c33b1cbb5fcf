// How pages' own dialogs (alert, confirm, prompt) and print requests are let through, so that no
// page can trap the user in an endless chain of them, however often it reloads: one at a time in
// a window; one that comes soon after the site's last was dismissed offers to block the site's
// further dialogs; once blocked, the site's requests are ignored in every window for the rest of
// the run. One guard serves the whole application.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

class DialogGuard {
 public:
  using Time = std::chrono::steady_clock::time_point;
  // "Soon after", as browsers count it.
  static constexpr std::chrono::seconds repeat_window{3};

  enum class Verdict { show, show_offering_block, ignore };
  struct Admission {
    Verdict verdict = Verdict::ignore;
    std::uint64_t window = 0;
    std::string site;
    bool by_user = false;
  };

  // The page of `window`, on `site` (dialog_site), asks for a dialog now; unless ignored, the
  // window counts as showing one until closed().
  Admission open(std::uint64_t window, std::string site, Time now);
  // The user's own request in `window` (to print): one at a time there still, but never blocked
  // and not counted against the page's site.
  Admission open_for_user(std::uint64_t window);
  // The dialog was dismissed now; `block` when the user chose to block the site's dialogs.
  void closed(const Admission& admission, Time now, bool block);
  // The window went: what it showed will never be answered.
  void window_gone(std::uint64_t window);
  bool showing(std::uint64_t window) const { return showing_.contains(window); }

 private:
  struct Site {
    bool blocked = false;
    std::optional<Time> last_closed;
  };
  std::set<std::uint64_t> showing_;
  std::map<std::string, Site, std::less<>> sites_;
};

// What a page's dialogs are counted under: its scheme and registrable domain
// ("https://miempresa.example"), so that hopping between subdomains or reloading changes
// nothing; the scheme alone for an address without a host ("about:").
std::string dialog_site(std::string_view url);

}  // namespace kivo::shell::rules
