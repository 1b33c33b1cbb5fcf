#include "shell/rules/zoom.h"

#include <array>
#include <ranges>

namespace kivo::shell::rules {

namespace {

constexpr std::array levels = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                               1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// Levels come back from the engine as floats: nearer than this is the same level.
constexpr double tolerance = 0.005;

}  // namespace

double next_zoom(double current, ZoomStep step) {
  switch (step) {
    case ZoomStep::reset:
      return 1.0;
    case ZoomStep::in:
      for (const double level : levels) {
        if (level > current + tolerance) return level;
      }
      return levels.back();
    case ZoomStep::out:
      for (const double level : std::views::reverse(levels)) {
        if (level < current - tolerance) return level;
      }
      return levels.front();
  }
  return current;
}

}  // namespace kivo::shell::rules
