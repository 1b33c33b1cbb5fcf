/*
 * Sizes and places a popup one axis at a time, with side() bounding a length and place() a
 * position. popup_frame() takes the outer size as given and never shrinks it.
 */
#include "shell/rules/popup_placement.h"

#include <algorithm>

namespace kivo::shell::rules {

namespace {

constexpr Extent least_content = {200, 150};

int side(std::optional<int> asked, int fallback, int least, int most) {
  // A negative side counts as missing too.
  const int wanted = asked && *asked > 0 ? *asked : fallback;
  // The least wins over a smaller `most`: 500 asked with least 200 and most 120 gives 200.
  return std::max(least, std::min(wanted, std::max(most, least)));
}

// The start of a span of `length` centred on [start, start + around), kept inside
// [area, area + area_length).
int place(int length, int start, int around, int area, int area_length) {
  const int centred = start + (around - length) / 2;
  // The near edge is applied last, so it wins. A length of 600 over an opener at 1500, 400 wide,
  // centres at 1400; a screen from 0 to 1920 pulls it back to 1320.
  return std::max(area, std::min(centred, area + area_length - length));
}

}  // namespace

Extent popup_content_size(std::optional<int> width, std::optional<int> height, Extent most) {
  return {side(width, default_popup_content.width, least_content.width, most.width),
          side(height, default_popup_content.height, least_content.height, most.height)};
}

Rect popup_frame(Extent outer, const Rect& opener, const Rect& screen) {
  return {place(outer.width, opener.x, opener.width, screen.x, screen.width),
          place(outer.height, opener.y, opener.height, screen.y, screen.height), outer.width,
          outer.height};
}

}  // namespace kivo::shell::rules
