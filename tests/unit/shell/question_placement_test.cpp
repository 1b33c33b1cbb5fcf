#include "shell/rules/question_placement.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

bool covers(const Rect& r, Point p) {
  return p.x >= r.x - pointer_clearance && p.x < r.x + r.width + pointer_clearance &&
         p.y >= r.y - pointer_clearance && p.y < r.y + r.height + pointer_clearance;
}

TEST(QuestionPlacement, NeverUnderThePointerAndAlwaysOnTheScreen) {
  const Rect screen{0, 0, 1920, 1080};
  const Rect window{320, 130, 1280, 820};
  const Extent size{460, 160};
  const Rect centred{730, 460, 460, 160};
  struct Case {
    const char* name;
    Rect window;
    std::optional<Point> pointer;
    Rect expected;
  };
  const Case cases[] = {
      {"no pointer known", window, std::nullopt, centred},
      {"pointer elsewhere", window, Point{100, 100}, centred},
      // Where a page would make the user click twice: on the centre of the window.
      {"pointer on the centre", window, Point{960, 540}, {730, 565, 460, 160}},
      {"pointer just above it", window, Point{960, 450}, {730, 475, 460, 160}},
      // No room below: above it.
      {"pointer low on the screen", {320, 700, 1280, 380}, Point{960, 900}, {730, 715, 460, 160}},
      // A window at the screen's edge: kept on the screen.
      {"window off the left", {-600, 100, 800, 600}, std::nullopt, {0, 320, 460, 160}},
  };
  for (const auto& c : cases) {
    const Rect placed = question_frame(size, c.window, screen, c.pointer);
    EXPECT_EQ(placed, c.expected) << c.name;
    if (c.pointer) {
      EXPECT_FALSE(covers(placed, *c.pointer)) << c.name;
    }
    EXPECT_GE(placed.x, screen.x) << c.name;
    EXPECT_LE(placed.y + placed.height, screen.y + screen.height) << c.name;
  }
  // On a screen too small for any place clear of the pointer, it stays centred.
  const Rect tiny{0, 0, 480, 200};
  EXPECT_EQ(question_frame(size, tiny, tiny, Point{240, 100}), (Rect{10, 20, 460, 160}));
}

}  // namespace
}  // namespace kivo::shell::rules
