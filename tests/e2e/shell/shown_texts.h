// Finding the shell's own dialogs by what they say, whatever the line breaks of their texts.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "shell/testing/testing_extra.h"

namespace kivo::e2e {

// Whether some text of the window holds `fragment`; long texts are wrapped in lines.
bool says(const shell::testing::ShownWindow& window, const std::string& fragment);

// The shown window that says `fragment`, once one does.
std::optional<shell::testing::ShownWindow> wait_for_saying(shell::App& app,
                                                           const std::string& fragment,
                                                           std::chrono::milliseconds timeout);

}  // namespace kivo::e2e
