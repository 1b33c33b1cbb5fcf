// The languages a page is asked for (Accept-Language, navigator.languages): the desktop's own, in
// its order, and Spanish, the product's language, when the desktop names none.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace kivo::shell::rules {

// `locale_names`: the desktop's language names, most wanted first, as GLib lists them
// ("es_ES.UTF-8", "es_ES", "es", "C"). Gives language tags ("es-ES", "es") without repeats; the
// C and POSIX locales name no language.
std::vector<std::string> preferred_languages(std::span<const std::string> locale_names);

}  // namespace kivo::shell::rules
