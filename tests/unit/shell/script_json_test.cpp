#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/bridge/script_json.h"

namespace kivo::shell::bridge {
namespace {

TEST(ScriptLiteral, EscapesLikeJson) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://a.example/x", R"("https://a.example/x")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\b)", R"("a\\b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"pe\xC3\xB1"
       "a \xC2\xA9 \xE2\x80\xA8",
       "\"pe\xC3\xB1"
       "a \xC2\xA9 \xE2\x80\xA8\""},
      {"</script>", R"("</script>")"},
      {"", R"("")"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(script_literal(text), literal) << text;
}

TEST(ScriptJson, StaysOneExpressionWhateverTheText) {
  // Invalid UTF-8 cannot make the dump throw or leak raw bytes into the script.
  EXPECT_EQ(script_json(Json(std::string("a\xff"
                                         "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_EQ(script_json(Json("</script>\u2028")), "\"</script>\u2028\"");
}

}  // namespace
}  // namespace kivo::shell::bridge
