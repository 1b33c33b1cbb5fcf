/*
 * Checks that copies of one answer share their state: the first call through either copy reaches
 * the callback, later calls are ignored, and if none comes the callback hears the default.
 */
#include "shell/engine/answer_once.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivo::shell::engine {
namespace {

TEST(AnswerOnce, TheFirstAnswerCountsAndADroppedOneIsTheCautiousOne) {
  std::vector<bool> heard;
  {
    auto answer = answer_once<bool>([&](bool allowed) { heard.push_back(allowed); }, false);
    auto copy = answer;
    copy(true);
    answer(false);  // too late
  }
  EXPECT_EQ(heard, std::vector<bool>{true});

  heard.clear();
  {
    // Leaving the block destroys the only holder uncalled, which delivers the false given as
    // default.
    auto dropped = answer_once<bool>([&](bool allowed) { heard.push_back(allowed); }, false);
  }
  EXPECT_EQ(heard, std::vector<bool>{false});
}

}  // namespace
}  // namespace kivo::shell::engine
