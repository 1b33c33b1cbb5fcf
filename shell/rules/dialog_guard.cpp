/*
 * Decides on each dialog from two records: the windows showing one now, and each site's block and
 * last closing time. An admitted dialog keeps its window busy until closed() or window_gone().
 */
#include "shell/rules/dialog_guard.h"

#include "shell/rules/same_site.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::rules {

DialogGuard::Admission DialogGuard::open(std::uint64_t window, std::string site, Time now) {
  const Site& record = sites_[site];
  if (record.blocked || showing_.contains(window)) return {Verdict::ignore, window, site};
  showing_.insert(window);
  // Strictly less: after a closing at 10 s, a request at 12.9 s offers the block and one at 13 s
  // does not.
  const bool soon = record.last_closed && now - *record.last_closed < repeat_window;
  return {soon ? Verdict::show_offering_block : Verdict::show, window, std::move(site)};
}

DialogGuard::Admission DialogGuard::open_for_user(std::uint64_t window) {
  if (!showing_.insert(window).second) return {Verdict::ignore, window, {}, true};
  return {Verdict::show, window, {}, true};
}

void DialogGuard::closed(const Admission& admission, Time now, bool block) {
  // An ignored request never took the window's place; erasing it here would free that of the
  // dialog still open.
  if (admission.verdict == Verdict::ignore) return;
  showing_.erase(admission.window);
  if (admission.by_user) return;
  Site& record = sites_[admission.site];
  record.blocked = record.blocked || block;
  record.last_closed = now;
}

void DialogGuard::window_gone(std::uint64_t window) { showing_.erase(window); }

std::string dialog_site(std::string_view url) {
  if (const auto origin = origin_of(url))
    return origin->scheme + "://" + site_of_host(origin->host);
  const auto colon = url.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon + 1));
}

}  // namespace kivo::shell::rules
