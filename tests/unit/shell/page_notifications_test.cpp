#include "shell/rules/page_notifications.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::shell::rules {
namespace {

using std::chrono::milliseconds;

TEST(PageNotifications, TheSiteLeadsTheBodyAndGatheredOnesAreCounted) {
  struct Case {
    const char* title;
    const char* body;
    int more;
    NotificationText expected;
  };
  const Case cases[] = {
      {"Factura lista", "La factura 7", 0, {"Factura lista", "kivo.example\nLa factura 7"}},
      {"Factura lista", "", 0, {"Factura lista", "kivo.example"}},
      // A page cannot leave the notification without a name.
      {"", "", 0, {"kivo.example", "kivo.example"}},
      {"Mensaje", "Hola", 1, {"Mensaje", "kivo.example\nHola\n(y 1 notificación más)"}},
      {"Mensaje", "Hola", 57, {"Mensaje", "kivo.example\nHola\n(y 57 notificaciones más)"}},
  };
  for (const auto& c : cases) {
    const auto text = page_notification_text("kivo.example", c.title, c.body, c.more);
    EXPECT_EQ(text.title, c.expected.title) << c.title << "/" << c.more;
    EXPECT_EQ(text.body, c.expected.body) << c.title << "/" << c.more;
  }
}

// Notifications offered at these times (ms), and the pacer released when due: which were shown at
// once, and how many each release gathered.
struct Paced {
  std::vector<bool> shown_at_once;
  std::vector<int> released;
};

Paced pace(const std::vector<int>& offers_ms) {
  NotificationPacer pacer;
  const NotificationPacer::Time start{};
  Paced result;
  for (const int at : offers_ms) {
    const auto now = start + milliseconds(at);
    // A timer fires at due() before anything later is offered.
    while (pacer.due() && *pacer.due() <= now)
      result.released.push_back(pacer.release(*pacer.due()));
    result.shown_at_once.push_back(pacer.offer(now));
  }
  while (pacer.due()) result.released.push_back(pacer.release(*pacer.due()));
  return result;
}

TEST(PageNotifications, ThoseFasterThanReadingTimeAreGatheredIntoOne) {
  struct Case {
    const char* name;
    std::vector<int> offers_ms;
    Paced expected;
  };
  const Case cases[] = {
      {"one", {0}, {{true}, {}}},
      {"spaced out", {0, 3000, 7000}, {{true, true, true}, {}}},
      {"a pair in a moment", {0, 200}, {{true, false}, {1}}},
      {"a burst", {0, 10, 20, 30, 40}, {{true, false, false, false, false}, {4}}},
      // 1 shown at once, 2 gathered at 3 s, 1 at 6 s, then one again on its own at 9.5 s.
      {"a steady stream", {0, 1000, 2000, 4000, 9500}, {{true, false, false, false, true}, {2, 1}}},
  };
  for (const auto& c : cases) {
    const auto result = pace(c.offers_ms);
    EXPECT_EQ(result.shown_at_once, c.expected.shown_at_once) << c.name;
    EXPECT_EQ(result.released, c.expected.released) << c.name;
  }
}

TEST(PageNotifications, TwoThousandInTenSecondsShowAsFive) {
  std::vector<int> offers;
  offers.reserve(2000);
  for (int i = 0; i < 2000; ++i) offers.push_back(i * 5);
  const auto result = pace(offers);
  int shown = 0;
  for (const bool once : result.shown_at_once) shown += once ? 1 : 0;
  int gathered = 0;
  for (const int n : result.released) gathered += n;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(result.released.size(), 4u);  // at 3, 6, 9 and 12 s
  EXPECT_EQ(shown + gathered, 2000);
}

}  // namespace
}  // namespace kivo::shell::rules
