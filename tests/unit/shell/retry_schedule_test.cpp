#include "shell/rules/retry_schedule.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

using K = LoadErrorKind;
using std::chrono::seconds;

TEST(RetrySchedule, BacksOffPerWindowWhateverAddressFailsUntilAPageLoads) {
  // A redirect loop whose address changes at every hop, a server that times out, another that
  // refuses: each failure waits longer, because the count belongs to the window.
  RetrySchedule schedule;
  const K failures[] = {K::too_many_redirects, K::too_many_redirects, K::timed_out,
                        K::unreachable,        K::too_many_redirects, K::other,
                        K::too_many_redirects};
  const int expected[] = {2, 4, 8, 16, 32, 60, 60};
  for (std::size_t i = 0; i < std::size(failures); ++i) {
    EXPECT_EQ(schedule.failed(failures[i]), seconds(expected[i])) << i;
  }
  EXPECT_EQ(schedule.failures(), 7);

  // Failures that are not retried neither wait nor count.
  EXPECT_EQ(schedule.failed(K::certificate), std::nullopt);
  EXPECT_EQ(schedule.failed(K::page_crashed), std::nullopt);
  EXPECT_EQ(schedule.failures(), 7);

  schedule.loaded();
  EXPECT_EQ(schedule.failed(K::unreachable), seconds(2));
}

TEST(RetrySchedule, ProbesOnlyAServerThatCouldNotBeReachedAndTriesOnceItIsBack) {
  struct Case {
    const char* name;
    K kind;
    bool probing;
  };
  const Case cases[] = {
      {"refused", K::unreachable, true},
      {"name unknown", K::name_not_found, true},
      {"accepts, never answers", K::timed_out, false},
      {"redirect loop", K::too_many_redirects, false},
      {"reset", K::connection_lost, false},
      {"certificate", K::certificate, false},
  };
  for (const auto& c : cases) {
    RetrySchedule schedule;
    schedule.failed(c.kind);
    EXPECT_EQ(schedule.probing(), c.probing) << c.name;
    EXPECT_EQ(schedule.probe_answered(true), c.probing) << c.name;
  }

  // Still down, still down, back: try once, at the first probe that connects.
  RetrySchedule schedule;
  schedule.failed(K::unreachable);
  EXPECT_FALSE(schedule.probe_answered(false));
  EXPECT_FALSE(schedule.probe_answered(false));
  EXPECT_TRUE(schedule.probe_answered(true));
  EXPECT_FALSE(schedule.probing()) << "probes go on only after the attempt";
}

TEST(RetrySchedule, AServerThatAcceptsProbesButFailsAttemptsIsNotTriedAtEveryProbe) {
  RetrySchedule schedule;
  schedule.failed(K::unreachable);
  ASSERT_TRUE(schedule.probe_answered(true));
  // The early attempt fails again, though the probes keep connecting: no early attempt until a
  // probe has found the server gone in between; the backed-off attempts go on.
  EXPECT_EQ(schedule.failed(K::unreachable), seconds(4));
  EXPECT_FALSE(schedule.probe_answered(true));
  EXPECT_FALSE(schedule.probe_answered(true));
  EXPECT_FALSE(schedule.probe_answered(false));
  EXPECT_TRUE(schedule.probe_answered(true));

  // A scheduled attempt that fails shows the server down by itself.
  EXPECT_EQ(schedule.failed(K::unreachable), seconds(8));
  EXPECT_EQ(schedule.failed(K::unreachable), seconds(16));
  EXPECT_TRUE(schedule.probe_answered(true));
}

}  // namespace
}  // namespace kivo::shell::rules
