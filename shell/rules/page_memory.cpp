#include "shell/rules/page_memory.h"

#include <algorithm>

namespace kivo::shell::rules {

PageMemoryLimits page_memory_limits(std::uint64_t machine_mb) {
  constexpr std::uint64_t least_mb = 1024;
  return {.limit_mb = std::max(machine_mb / 4, least_mb),
          .conservative = 0.33,
          .strict = 0.5,
          .kill = 1.0,
          // Often enough that a page growing fast is caught near the limit.
          .poll_seconds = 2.0};
}

}  // namespace kivo::shell::rules
