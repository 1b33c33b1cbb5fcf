#include <gtest/gtest.h>

#include "config/dev_server.h"

namespace kivo::config {
namespace {

// Only a build configured for development names the development server; a release build never
// has an address on port 1420 to contact.
TEST(DevServer, OnlyADevelopmentBuildHasTheAddress) {
  if (KIVO_EXPECT_DEV_SERVER) {
    EXPECT_EQ(dev_server_url(), "http://localhost:1420/");
  } else {
    EXPECT_EQ(dev_server_url(), std::nullopt);
  }
}

}  // namespace
}  // namespace kivo::config
