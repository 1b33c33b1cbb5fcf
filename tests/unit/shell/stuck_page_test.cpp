#include "shell/rules/stuck_page.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

using namespace std::chrono_literals;

// Ticks until the watch asks; how many it took, or 0 when it did not within `most`.
int ticks_to_ask(StuckPageWatch& watch, std::chrono::milliseconds late, int most = 20) {
  for (int i = 1; i <= most; ++i) {
    if (watch.tick(late).ask) return i;
  }
  return 0;
}

TEST(StuckPageWatch, AsksAboutAPageThatLeavesItsHeartbeatsUnansweredOnce) {
  StuckPageWatch watch;
  watch.page_loaded();
  watch.engine_reports(false);
  ASSERT_TRUE(watch.watching());
  EXPECT_TRUE(watch.tick(0ms).send_heartbeat);
  EXPECT_GT(ticks_to_ask(watch, 0ms), 1) << "asked at the first missed beat";
  EXPECT_EQ(ticks_to_ask(watch, 0ms), 0) << "asked twice";
  // The page answers: the question can go, and the next stop is asked about again.
  EXPECT_TRUE(watch.heartbeat_answered());
  EXPECT_TRUE(watch.tick(0ms).send_heartbeat);
  EXPECT_GT(ticks_to_ask(watch, 0ms), 0);
}

TEST(StuckPageWatch, NeverAsksBeforeAPageLoadedOrWhileTheMachineIsSlow) {
  struct Case {
    const char* name;
    bool loaded;
    std::chrono::milliseconds late;
    bool answers;
  };
  const Case cases[] = {
      // Starting while the server is down: our error page, a web process still starting.
      {"no page loaded yet", false, 0ms, false},
      // Our own timer fires seconds late: the machine is busy, not the page stuck.
      {"our clock late", true, 2500ms, false},
      // The engine's flag trips, but the page runs our heartbeats.
      {"heartbeats answered", true, 0ms, true},
  };
  for (const auto& c : cases) {
    StuckPageWatch watch;
    if (c.loaded) watch.page_loaded();
    watch.engine_reports(false);
    for (int i = 0; i < 30; ++i) {
      const auto beat = watch.tick(c.late);
      EXPECT_FALSE(beat.ask) << c.name << " at tick " << i;
      if (beat.send_heartbeat && c.answers) watch.heartbeat_answered();
    }
  }
}

TEST(StuckPageWatch, ANewProcessOrAnAnsweringEngineStartsOver) {
  StuckPageWatch watch;
  watch.page_loaded();
  watch.engine_reports(false);
  ASSERT_GT(ticks_to_ask(watch, 0ms), 0);

  watch.engine_reports(true);
  EXPECT_FALSE(watch.watching());
  watch.engine_reports(false);
  EXPECT_GT(ticks_to_ask(watch, 0ms), 0) << "a page stuck again is asked about again";

  // The page's process ended: the new one has loaded nothing yet.
  watch.page_gone();
  watch.engine_reports(false);
  EXPECT_FALSE(watch.watching());
  EXPECT_EQ(ticks_to_ask(watch, 0ms), 0);
}

}  // namespace
}  // namespace kivo::shell::rules
