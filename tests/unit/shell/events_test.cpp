/*
 * Checks which event names are accepted and which windows an event reaches. Listeners are recorded
 * by window label and event name, each with its own id, and the targets of an event are worked out
 * from what is recorded at that moment.
 */
#include "shell/bridge/events.h"

#include <gtest/gtest.h>

namespace kivo::shell::bridge {
namespace {

using Labels = std::vector<std::string>;

TEST(EventNames, LettersDigitsAndFewMarks) {
  for (const char* good : {"a", "server-saved", "kivo://cambio", "a/b_c:1"}) {
    EXPECT_TRUE(valid_event_name(good)) << good;
  }
  for (const char* bad : {"", "con espacio", "a.b", "ñ", "x\n"}) {
    EXPECT_FALSE(valid_event_name(bad)) << bad;
  }
}

TEST(EventListeners, TargetsListenersAndForgetsClosedWindows) {
  EventListeners listeners;
  const auto first = listeners.listen("settings", "cambio");
  const auto second = listeners.listen("settings", "cambio");
  listeners.listen("onboarding", "cambio");
  listeners.listen("onboarding", "otro");
  EXPECT_NE(first, second);

  // "settings" listens twice but appears once, and the labels come sorted, not in the order they
  // began to listen.
  EXPECT_EQ(listeners.targets("cambio"), (Labels{"onboarding", "settings"}));
  EXPECT_EQ(listeners.targets("cambio", "settings"), (Labels{"settings"}));
  EXPECT_EQ(listeners.targets("cambio", "main"), Labels{});
  EXPECT_EQ(listeners.targets("nadie"), Labels{});

  listeners.unlisten("settings", "cambio", first);
  // The second listener still holds the window in the list.
  EXPECT_EQ(listeners.targets("cambio", "settings"), (Labels{"settings"}));
  // Without an id, what this window has left for the event goes at once.
  listeners.unlisten("settings", "cambio", std::nullopt);
  EXPECT_EQ(listeners.targets("cambio"), (Labels{"onboarding"}));

  // Another window's listener is not removed by this one's unlisten.
  listeners.unlisten("settings", "otro", std::nullopt);
  EXPECT_EQ(listeners.targets("otro"), (Labels{"onboarding"}));

  listeners.forget_window("onboarding");
  EXPECT_EQ(listeners.targets("cambio"), Labels{});
  EXPECT_EQ(listeners.targets("otro"), Labels{});
}

}  // namespace
}  // namespace kivo::shell::bridge
