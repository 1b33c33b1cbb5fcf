#include "shell/rules/question_placement.h"

#include <algorithm>

namespace kivo::shell::rules {

namespace {

bool covers(const Rect& r, Point p) {
  return p.x >= r.x - pointer_clearance && p.x < r.x + r.width + pointer_clearance &&
         p.y >= r.y - pointer_clearance && p.y < r.y + r.height + pointer_clearance;
}

// Inside the screen; its top-left corner wins when the question is larger.
Rect inside(Rect r, const Rect& screen) {
  r.x = std::max(screen.x, std::min(r.x, screen.x + screen.width - r.width));
  r.y = std::max(screen.y, std::min(r.y, screen.y + screen.height - r.height));
  return r;
}

}  // namespace

Rect question_frame(Extent size, const Rect& window, const Rect& screen,
                    std::optional<Point> pointer) {
  const Rect centred =
      inside({window.x + (window.width - size.width) / 2,
              window.y + (window.height - size.height) / 2, size.width, size.height},
             screen);
  if (!pointer || !covers(centred, *pointer)) return centred;
  const Point p = *pointer;
  const int gap = pointer_clearance + 1;
  // Below, above, right of, left of the pointer: the first that clears it once on the screen.
  const Rect tries[] = {
      {centred.x, p.y + gap, size.width, size.height},
      {centred.x, p.y - gap - size.height, size.width, size.height},
      {p.x + gap, centred.y, size.width, size.height},
      {p.x - gap - size.width, centred.y, size.width, size.height},
  };
  for (const Rect& candidate : tries) {
    const Rect placed = inside(candidate, screen);
    if (!covers(placed, p)) return placed;
  }
  return centred;  // larger than the screen allows: the input delay alone protects it
}

}  // namespace kivo::shell::rules
