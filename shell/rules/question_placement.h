// Where a question that grants something (a site's permission) appears: over its window, but
// never under the pointer, so that a click that the page provoked (the second press of a
// double-click) cannot land on an answer the moment the question shows.
#pragma once

#include <optional>

#include "shell/rules/popup_placement.h"

namespace kivo::shell::rules {

struct Point {
  int x = 0;
  int y = 0;
};

// How far from the pointer a question keeps, in pixels.
inline constexpr int pointer_clearance = 24;

// The top-left corner of a question of `size`: centred over `window`, moved above or below the
// pointer (else beside it) when it would cover it, and kept inside `screen`.
Rect question_frame(Extent size, const Rect& window, const Rect& screen,
                    std::optional<Point> pointer);

}  // namespace kivo::shell::rules
