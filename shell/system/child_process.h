// What starting a child process needs from the platform. The calls marked as such run between
// fork and exec in the child of a multithreaded process, where only async-signal-safe calls are
// allowed; each platform has its own file.
#pragma once

#include <sys/types.h>

#include <array>
#include <expected>

namespace kivo::shell::system {

// A pipe whose two ends are closed on exec, created that way at once so that no child that
// another thread starts meanwhile can inherit them. Returns the errno of a failure.
std::expected<std::array<int, 2>, int> close_on_exec_pipe();

// The bound on descriptor numbers that close_inherited_descriptors needs where it has to try
// each number; looked up before forking.
int descriptor_limit();

// fork without the handlers that libraries register for it, which need not be async-signal-safe.
// Async-signal-safe.
pid_t fork_for_exec();

// Closes every descriptor above standard error except `keep`. Async-signal-safe.
void close_inherited_descriptors(int keep, int limit);

}  // namespace kivo::shell::system
