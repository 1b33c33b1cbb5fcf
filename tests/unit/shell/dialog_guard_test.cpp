#include "shell/rules/dialog_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::shell::rules {
namespace {

using Verdict = DialogGuard::Verdict;
using std::chrono::milliseconds;

// One step of a page's life, at a time in milliseconds from the start.
struct Step {
  enum Kind { open, close, close_blocking, load } kind;
  int at_ms;
  Verdict expected = Verdict::show;  // for open
  int dialog = -1;  // for close: which dialog shown so far (from 0), the last by default
};

void run(const char* name, std::initializer_list<Step> steps) {
  DialogGuard guard;
  const DialogGuard::Time start{};
  std::vector<std::uint64_t> shown;
  int index = 0;
  for (const auto& step : steps) {
    const auto now = start + milliseconds(step.at_ms);
    switch (step.kind) {
      case Step::open: {
        const auto admission = guard.open(now);
        EXPECT_EQ(admission.verdict, step.expected) << name << ", step " << index;
        if (admission.verdict != Verdict::ignore) shown.push_back(admission.page);
        break;
      }
      case Step::close:
      case Step::close_blocking:
        ASSERT_FALSE(shown.empty()) << name;
        guard.closed(step.dialog < 0 ? shown.back() : shown.at(step.dialog), now,
                     step.kind == Step::close_blocking);
        break;
      case Step::load:
        guard.page_loaded();
        break;
    }
    ++index;
  }
}

TEST(DialogGuard, RepeatedDialogsOfferToBlockAndBlockedPagesAreIgnoredUntilLoaded) {
  using enum Verdict;
  run("spaced out", {{Step::open, 0, show},
                     {Step::close, 1000},
                     {Step::open, 4000, show},
                     {Step::close, 4500},
                     {Step::open, 7500, show}});
  run("soon after, declined", {{Step::open, 0, show},
                               {Step::close, 1000},
                               {Step::open, 1300, show_offering_block},
                               {Step::close, 1400},
                               {Step::open, 4399, show_offering_block},
                               {Step::close, 5000},
                               {Step::open, 8000, show}});
  // Time counts from the dismissal, not from the request: a dialog left open a long time is no
  // excuse for the next one.
  run("measured from dismissal",
      {{Step::open, 0, show}, {Step::close, 60000}, {Step::open, 60100, show_offering_block}});
  run("one at a time", {{Step::open, 0, show},
                        {Step::open, 700, ignore},
                        {Step::close, 1000},
                        {Step::open, 1700, show_offering_block}});
  run("blocked until loaded", {{Step::open, 0, show},
                               {Step::close, 100},
                               {Step::open, 700, show_offering_block},
                               {Step::close_blocking, 900},
                               {Step::open, 1400, ignore},
                               {Step::open, 60000, ignore},
                               {Step::load, 60001},
                               {Step::open, 60002, show}});
  // The answer to a dialog of a page that has since been replaced does not block the new one.
  run("answer from a replaced page", {{Step::open, 0, show},
                                      {Step::load, 100},
                                      {Step::open, 200, show},
                                      {Step::close_blocking, 300, show, 0},
                                      {Step::open, 400, ignore},
                                      {Step::close, 500, show, 1},
                                      {Step::open, 4000, show}});
}

}  // namespace
}  // namespace kivo::shell::rules
