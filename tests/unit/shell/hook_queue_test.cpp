#include "shell/bridge/hook_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivo::shell::bridge {
namespace {

// Stands in for the event loop: posted functions run when the test says so.
struct Loop {
  std::vector<HookQueue::Job> posted;
  void run_posted() {
    while (!posted.empty()) {
      auto job = std::move(posted.front());
      posted.erase(posted.begin());
      job();
    }
  }
};

TEST(HookQueue, RunsAtOnceWhenIdle) {
  Loop loop;
  HookQueue queue([&](HookQueue::Job job) { loop.posted.push_back(std::move(job)); });
  std::vector<std::string> log;
  queue.submit([&] { log.push_back("a"); });
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_TRUE(loop.posted.empty());
}

TEST(HookQueue, AHookArrivingDuringAnotherWaitsAndKeepsItsOrder) {
  Loop loop;
  HookQueue queue([&](HookQueue::Job job) { loop.posted.push_back(std::move(job)); });
  std::vector<std::string> log;
  queue.submit([&] {
    log.push_back("slow:start");
    // As if a nested loop delivered two more calls while this one runs.
    queue.submit([&] { log.push_back("second"); });
    queue.submit([&] { log.push_back("third"); });
    // ...and even ran the loop's posted work.
    loop.run_posted();
    log.push_back("slow:end");
  });
  EXPECT_EQ(log, (std::vector<std::string>{"slow:start", "slow:end"}));
  loop.run_posted();
  EXPECT_EQ(log, (std::vector<std::string>{"slow:start", "slow:end", "second", "third"}));
  EXPECT_FALSE(queue.running());
}

TEST(HookQueue, ANewHookWaitsBehindQueuedOnes) {
  Loop loop;
  HookQueue queue([&](HookQueue::Job job) { loop.posted.push_back(std::move(job)); });
  std::vector<std::string> log;
  queue.submit([&] { queue.submit([&] { log.push_back("queued"); }); });
  queue.submit([&] { log.push_back("later"); });
  EXPECT_TRUE(log.empty());
  loop.run_posted();
  EXPECT_EQ(log, (std::vector<std::string>{"queued", "later"}));
}

}  // namespace
}  // namespace kivo::shell::bridge
