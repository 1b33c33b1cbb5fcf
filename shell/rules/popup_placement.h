// Where a popup window goes: the content size the page asked for (window.open's width and
// height) or 600 × 700, over the window that opened it, and never off the screen.
#pragma once

#include <optional>

namespace kivo::shell::rules {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Extent {
  int width = 0;
  int height = 0;
  friend bool operator==(const Extent&, const Extent&) = default;
};

// The content size of a popup whose page asked for none.
inline constexpr Extent default_popup_content = {600, 700};

// The content size: what was asked (a missing or zero side takes the default), at least 200 × 150
// and no larger than `most`, the content that fits the screen.
Extent popup_content_size(std::optional<int> width, std::optional<int> height, Extent most);

// The top-left corner of a window of `outer` size, centred over `opener` and then moved inside
// `screen` (its top-left corner wins when the window is larger than the screen).
Rect popup_frame(Extent outer, const Rect& opener, const Rect& screen);

}  // namespace kivo::shell::rules
