// A test that runs only in a child process of the end-to-end program (run_this_program), where
// `variable` is set: registered there alone, so that it is never listed among the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace kivo::e2e {

template <class Child>
bool register_child_test(const char* suite, const char* variable) {
  if (std::getenv(variable) == nullptr) return false;
  ::testing::RegisterTest(suite, "Run", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test* { return new Child; });
  return true;
}

}  // namespace kivo::e2e
