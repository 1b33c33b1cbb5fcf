// Hands an address to the system's opener (xdg-open, open), which starts the user's default
// application for it: the browser for web addresses, the mail client for mailto:, ...
#pragma once

#include <expected>
#include <string_view>

namespace kivo::shell::system {

// Starts the opener with `address` as its one argument, without a shell, and returns as soon as
// it runs; the error number when it cannot be started (EINVAL for an address holding a NUL).
// The opener gets the standard streams, the environment and the working directory, nothing else:
// no other descriptor, default signal dispositions, an empty signal mask. It is nobody's child
// here, so nothing waits for it and no zombie stays behind.
std::expected<void, int> start_opener(std::string_view address);

}  // namespace kivo::shell::system
