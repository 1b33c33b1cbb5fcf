// Which pages are our own: the app's scheme on "localhost", or the development server's origin
// in a development build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge/permissions.h"
#include "shell/rules/web_origin.h"

namespace kivo::shell::bridge {

// The address at which a window opens a packaged page ("index.html").
std::string packaged_page_url(std::string_view path, const std::optional<std::string>& dev_url);

// True for our own pages: kivo://localhost/…, or the development server's origin.
bool is_own_page(std::string_view url, const std::optional<std::string>& dev_url);

Origin classify_page(std::string_view url, const std::optional<std::string>& dev_url);

// What a window that holds only our own pages may navigate to, in any frame: our pages and the
// empty about:blank.
bool navigation_allowed(std::string_view url, const std::optional<std::string>& dev_url);

}  // namespace kivo::shell::bridge
