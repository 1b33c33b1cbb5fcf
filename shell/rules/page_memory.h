// How much memory a page's process may take before the engine ends it, so that a page that
// allocates without end is stopped (and shown as a page that stopped working) before the system
// runs out and picks among the user's programs.
#pragma once

#include <cstdint>

namespace kivo::shell::rules {

struct PageMemoryLimits {
  std::uint64_t limit_mb = 0;
  // Fractions of the limit: where the engine starts to free its caches, where it frees all it
  // can, and where it ends the process.
  double conservative = 0;
  double strict = 0;
  double kill = 0;
  double poll_seconds = 0;
};

// For a machine with `machine_mb` of memory: a quarter of it, and never less than 1 GiB.
PageMemoryLimits page_memory_limits(std::uint64_t machine_mb);

}  // namespace kivo::shell::rules
