// Every test process gets its own display and its own per-user directories.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "private_display.h"

namespace {

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so the whole
// process shares one temporary tree and one display.
class ShellEnvironment final : public testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/kivo-shell-e2e-XXXXXX";
    // mkdtemp writes the final name into the array, so it must be writable; if it fails, home_
    // stays empty and TearDown removes nothing.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    for (const auto& [variable, dir] :
         {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_CACHE_HOME", "cache"}}) {
      if (getenv("KIVO_E2E_KEEP_XDG") == nullptr) {
        setenv(variable, (home_ / dir).c_str(), 1);
      }
    }
    if (getenv("KIVO_E2E_KEEP_DISPLAY") == nullptr) {
      auto display = kivo::e2e::PrivateDisplay::start();
      ASSERT_TRUE(display.has_value()) << display.error();
      display_.emplace(std::move(*display));
    }
  }

  void TearDown() override {
    // The display object goes first, while the directories still exist.
    display_.reset();
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
  }

 private:
  std::filesystem::path home_;
  std::optional<kivo::e2e::PrivateDisplay> display_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // GoogleTest takes ownership of the environment, hence the bare new.
  testing::AddGlobalTestEnvironment(new ShellEnvironment);
  return RUN_ALL_TESTS();
}
