// Starts wx with our application object and runs its loop on the calling thread.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include "shell/shell.h"

namespace kivo::shell::wx {

// Returns the exit status once the loop has ended and wx has been cleaned up, or the reason why
// the toolkit could not start (no display, ...). `after_setup` runs once after the setup hook.
// wx starts once per process: call this at most once.
std::expected<int, std::string> run_app(Builder builder, Context context,
                                        std::function<void(App&)> after_setup);

}  // namespace kivo::shell::wx
