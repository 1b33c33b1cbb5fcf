// The page zoom levels that Ctrl+plus, Ctrl+minus and Ctrl+wheel step through.
#pragma once

namespace kivo::shell::rules {

enum class ZoomStep { in, out, reset };

// The level after `current`: the next one of the fixed levels in that direction (staying at the
// ends), or 1 for a reset. A level between two fixed ones steps to its neighbour.
double next_zoom(double current, ZoomStep step);

}  // namespace kivo::shell::rules
