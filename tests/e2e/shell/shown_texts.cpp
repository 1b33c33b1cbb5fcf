/*
 * Searches a dialog's texts with line breaks turned into spaces, polling the shown windows until
 * one matches or the time runs out, which gives an empty result.
 */
#include "shown_texts.h"

#include <algorithm>

#include "shell/testing/testing.h"

namespace kivo::e2e {

bool says(const shell::testing::ShownWindow& window, const std::string& fragment) {
  for (auto text : window.texts) {
    std::ranges::replace(text, '\n', ' ');
    if (text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::optional<shell::testing::ShownWindow> wait_for_saying(shell::App& app,
                                                           const std::string& fragment,
                                                           std::chrono::milliseconds timeout) {
  std::optional<shell::testing::ShownWindow> found;
  shell::testing::wait_until(
      [&] {
        for (auto& window : shell::testing::shown_windows(app)) {
          // The loop goes on after a match, so the last matching window listed is the one
          // returned.
          if (says(window, fragment)) found = std::move(window);
        }
        return found.has_value();
      },
      timeout);
  return found;
}

}  // namespace kivo::e2e
