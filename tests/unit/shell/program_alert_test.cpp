#include "shell/rules/program_alert.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

TEST(ProgramAlert, OnlyAnAlertOfOneStringLiteralIsTheProgramsMessage) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {R"(alert("KIVO Desktop 4.3.0\n© 2026 Marelo Works");)",
       "KIVO Desktop 4.3.0\n© 2026 Marelo Works"},
      {R"(alert("sin punto y coma"))", "sin punto y coma"},
      {R"(alert("comillas \" y \\ barra"))", "comillas \" y \\ barra"},
      {R"(alert(""))", ""},
      {R"(alert('simple'))", std::nullopt},
      {R"(alert("a", "b"))", std::nullopt},
      {R"(alert("a") + alert("b"))", std::nullopt},
      {R"(alert(1))", std::nullopt},
      {R"(window.alert("x"))", std::nullopt},
      {R"(alert("x");;)", std::nullopt},
      {R"(window.location.reload())", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [script, message] : cases) EXPECT_EQ(program_alert(script), message) << script;
}

}  // namespace
}  // namespace kivo::shell::rules
