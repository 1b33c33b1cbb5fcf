// The small rules behind a remote page's window: zoom levels, the find bar's count, and where a
// popup goes.
#include <gtest/gtest.h>

#include "shell/rules/find_count.h"
#include "shell/rules/popup_placement.h"
#include "shell/rules/zoom.h"

namespace kivo::shell::rules {
namespace {

TEST(Zoom, StepsThroughFixedLevelsAndStopsAtTheEnds) {
  struct Case {
    double current;
    ZoomStep step;
    double next;
  };
  using enum ZoomStep;
  const Case cases[] = {
      {1.0, in, 1.1},
      {1.1, in, 1.25},
      {1.0, out, 0.9},
      {0.9, out, 0.8},
      {5.0, in, 5.0},
      {0.25, out, 0.25},
      {2.3, reset, 1.0},
      {0.5, reset, 1.0},
      // Between two levels, or a float a hair off one, steps to the neighbour.
      {1.2, in, 1.25},
      {1.2, out, 1.1},
      {1.1000001, in, 1.25},
      {1.0999999, out, 1.0},
      {9.0, out, 5.0},
      {0.1, in, 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(next_zoom(c.current, c.step), c.next)
        << c.current << " step " << static_cast<int>(c.step);
  }
}

TEST(FindCount, WrapsLikeTheEngineAndSaysItInSpanish) {
  EXPECT_EQ(first_of(12), (FindCount{1, 12}));
  EXPECT_EQ(first_of(0), (FindCount{0, 0}));
  EXPECT_EQ(next_of({3, 12}), (FindCount{4, 12}));
  EXPECT_EQ(next_of({12, 12}), (FindCount{1, 12}));
  EXPECT_EQ(previous_of({1, 12}), (FindCount{12, 12}));
  EXPECT_EQ(previous_of({4, 12}), (FindCount{3, 12}));
  EXPECT_EQ(next_of({1, 1}), (FindCount{1, 1}));
  EXPECT_EQ(next_of({0, 0}), (FindCount{0, 0}));
  EXPECT_EQ(previous_of({0, 0}), (FindCount{0, 0}));
  EXPECT_EQ(find_count_text({3, 12}), "3 de 12");
  EXPECT_EQ(find_count_text({0, 0}), "Sin resultados");
}

TEST(PopupPlacement, AskedSizeOrDefaultCentredOverTheOpenerOnScreen) {
  const Extent screen_content = {1500, 900};
  EXPECT_EQ(popup_content_size(std::nullopt, std::nullopt, screen_content), (Extent{600, 700}));
  EXPECT_EQ(popup_content_size(500, 600, screen_content), (Extent{500, 600}));
  EXPECT_EQ(popup_content_size(500, std::nullopt, screen_content), (Extent{500, 700}));
  EXPECT_EQ(popup_content_size(0, 0, screen_content), (Extent{600, 700}));
  EXPECT_EQ(popup_content_size(5000, 40, screen_content), (Extent{1500, 150}));
  EXPECT_EQ(popup_content_size(10, 10, {100, 100}), (Extent{200, 150}));

  const Rect screen = {0, 0, 1600, 1000};
  // Centred over the opener.
  EXPECT_EQ(popup_frame({600, 700}, {100, 50, 1280, 900}, screen), (Rect{440, 150, 600, 700}));
  // Pushed back onto the screen at the right and bottom edges, and at the left and top ones.
  EXPECT_EQ(popup_frame({600, 700}, {1400, 800, 400, 300}, screen), (Rect{1000, 300, 600, 700}));
  EXPECT_EQ(popup_frame({600, 700}, {-300, -200, 200, 100}, screen), (Rect{0, 0, 600, 700}));
  // Larger than the screen: its top-left corner stays visible.
  EXPECT_EQ(popup_frame({2000, 1200}, {0, 0, 800, 600}, screen), (Rect{0, 0, 2000, 1200}));
  // A second monitor's coordinates.
  EXPECT_EQ(popup_frame({600, 700}, {1700, 100, 1000, 800}, {1600, 0, 1920, 1080}),
            (Rect{1900, 150, 600, 700}));
}

}  // namespace
}  // namespace kivo::shell::rules
