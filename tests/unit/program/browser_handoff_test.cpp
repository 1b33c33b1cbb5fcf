#include <gtest/gtest.h>

#include "app/server_address.h"
#include "app/settings.h"
#include "recording_opener.h"
#include "windows/browser_handoff.h"

namespace kivo::windows {
namespace {

TEST(BrowserHandoff, PassesTheAddressAsOneUnchangedArgument) {
  testing::RecordingOpener opener;
  const std::string tricky = "https://a.example/x y\"z';$(touch /tmp/kivo-pwned)`id`|&";
  ASSERT_TRUE(open_url(tricky));
  ASSERT_TRUE(open_url("second"));
  auto lines = opener.wait_for(2);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"1:" + tricky, "1:second"}));
  EXPECT_FALSE(std::filesystem::exists("/tmp/kivo-pwned"));
}

TEST(BrowserHandoff, OpenExternalNormalisesFirst) {
  testing::RecordingOpener opener;
  ASSERT_TRUE(open_external("  Servidor.Example/app/ "));
  EXPECT_EQ(opener.wait_for(1), (std::vector<std::string>{"1:https://servidor.example/app"}));

  auto refused = open_external("servidor .example");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "La URL no es válida. Ejemplo: " + std::string(app::example_address));
  EXPECT_EQ(open_external("   ").error(), "Escribe la URL de tu KIVO.");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(opener.wait_for(1).size(), 1u);
}

TEST(BrowserHandoff, ReportsAnOpenerThatCannotStart) {
  const std::string old_path = getenv("PATH");
  testing::TempDir empty;
  setenv("PATH", empty.path().c_str(), 1);
  auto opened = open_url("https://a.example");
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "No se pudo abrir el navegador: " + app::os_error_description(ENOENT));
}

}  // namespace
}  // namespace kivo::windows
