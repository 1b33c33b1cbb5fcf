/*
 * Checks how much a page may do per user gesture. A real click or key sets a share of one for
 * downloads, one for windows and one for other applications, and an attempt spends the share of
 * its own kind or is held. The cases are lists of steps replayed against a fresh budget.
 */
#include "shell/rules/gesture_budget.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::shell::rules {
namespace {

// A page's life as a list of steps: a real click or key, or an attempt with its expected verdict.
struct Step {
  enum Kind { input, attempt } kind;
  // An input step leaves this and the next field unread.
  PageBurst what = PageBurst::downloads;
  bool allowed = false;
};

constexpr Step input{Step::input};
constexpr Step allowed(PageBurst what) { return {Step::attempt, what, true}; }
constexpr Step held(PageBurst what) { return {Step::attempt, what, false}; }

TEST(GestureBudget, OneOfEachPerGestureAndNoDownloadBeforeTheFirst) {
  using enum PageBurst;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // A new budget already holds one window and one hand-over to another application, but no
  // download. Input sets the shares back to one and does not add to them, so three clicks in a row
  // still allow a single attempt of a kind.
  const Case cases[] = {
      {"frames that download on load, before any click", {held(downloads), held(downloads)}},
      {"one click that downloads many",
       {input, allowed(downloads), held(downloads), held(downloads)}},
      {"each click its own download",
       {input, allowed(downloads), input, allowed(downloads), held(downloads)}},
      {"one click that opens many windows and hands many addresses out",
       {input, allowed(windows), held(windows), allowed(other_apps), held(windows),
        held(other_apps), allowed(downloads), held(downloads)}},
      // Only our own scripts act within a gesture of the engine's before the user has clicked.
      {"a gesture of the engine's before any click",
       {allowed(windows), held(windows), allowed(other_apps), held(other_apps), held(downloads)}},
      {"the next click gives a new share",
       {allowed(windows), input, allowed(windows), held(windows), input, input, allowed(windows)}},
      {"a share not spent is not saved up",
       {input, input, input, allowed(other_apps), held(other_apps)}},
  };
  for (const auto& c : cases) {
    GestureBudget budget;
    int index = 0;
    for (const auto& step : c.steps) {
      if (step.kind == Step::input) {
        budget.user_input();
      } else {
        // Spending changes the budget, so it must happen once per step and in order.
        EXPECT_EQ(budget.spend(step.what), step.allowed) << c.name << ", step " << index;
      }
      ++index;
    }
  }
}

TEST(GestureBudget, WhatTheWindowSaysOfWhatWasHeld) {
  EXPECT_EQ(held_notice(PageBurst::downloads), "Esta página intentó descargar varios archivos");
  EXPECT_EQ(held_notice(PageBurst::windows), "Esta página intentó abrir varias ventanas");
  EXPECT_EQ(held_notice(PageBurst::other_apps), "Esta página intentó abrir otra aplicación");
}

}  // namespace
}  // namespace kivo::shell::rules
