// How a window names the site of the page it shows, so that no page can pass itself off as the
// application or as the installation: in a popup's title, over a page's dialogs, and in the bar
// of a window that has left the site the program put it on (its home).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::shell::rules {

// The host of an address, lower-cased, looking through "blob:" to the address inside it;
// nothing for an address without one (about:blank, data:).
std::optional<std::string> host_of(std::string_view url);

// The host of `page` when it lies on another site than `home`; nothing on the home site, for a
// page without a host (about:blank shows whatever its opener wrote), or without a home.
std::optional<std::string> foreign_host(std::string_view home, std::string_view page);

// A popup's title: the host it comes from (its own, or its opener's while it has none), then
// the page's own title, freed of control and text-direction characters that could reorder it.
std::string popup_title(std::string_view page_url, std::string_view opener_url,
                        std::string_view page_title);

// The line over a dialog of a page from another site: "127.0.0.1 dice".
std::string site_says(std::string_view host);

// `text` without control and text-direction characters or invalid UTF-8, its runs of white
// space made one space, trimmed.
std::string plain_line(std::string_view text);

}  // namespace kivo::shell::rules
