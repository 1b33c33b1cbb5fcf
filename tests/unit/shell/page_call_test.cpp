#include "shell/bridge/page_call.h"

#include <gtest/gtest.h>

namespace kivo::shell::bridge {
namespace {

TEST(ParsePageCall, ReadsIdCommandAndArguments) {
  const auto call = parse_page_call(R"({"id": 7, "cmd": "save_server", "args": {"url": "x"}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, Json(7));
  EXPECT_EQ(call->cmd, "save_server");
  EXPECT_EQ(call->args, Json({{"url", "x"}}));
}

TEST(ParsePageCall, MissingArgumentsReadAsEmptyObjectAndIdsEchoAsSent) {
  const auto call = parse_page_call(R"({"id": 1.5, "cmd": "get_server"})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->args, Json::object());
  EXPECT_EQ(script_json(call->id), "1.5");
}

// Only a message without a usable id cannot be answered.
TEST(ParsePageCall, DropsMessagesWithoutAUsableId) {
  for (const char* message : {
           "",
           "not json",
           "[1, 2]",
           R"("a string")",
           R"({"cmd": "get_server"})",
           R"({"id": "1", "cmd": "get_server"})",
           R"({"id": null, "cmd": "get_server"})",
           R"({"id": [1], "cmd": "get_server"})",
           R"({"id": 1, "cmd": "x"} trailing)",
       }) {
    EXPECT_FALSE(parse_page_call(message)) << message;
  }
}

// A call of the wrong shape with a usable id is answered with a rejection, so that the page's
// promise settles; it never runs.
TEST(ParsePageCall, AnswersWrongShapesWithARejection) {
  const std::string no_command = "Llamada no válida: falta el nombre del comando";
  const struct {
    const char* message;
    Json id;
    std::string rejection;
  } cases[] = {
      {R"({"id": 1})", 1, no_command},
      {R"({"id": 2, "cmd": ""})", 2, no_command},
      {R"({"id": 3, "cmd": 5, "args": {}})", 3, no_command},
      {R"({"id": 4, "cmd": null})", 4, no_command},
      {R"({"id": 5, "cmd": ["get_server"]})", 5, no_command},
      {R"({"id": 6, "cmd": "x", "args": []})", 6,
       "Llamada no válida: los argumentos de x no son un objeto"},
      {R"({"id": 7, "cmd": "save_server", "args": "url"})", 7,
       "Llamada no válida: los argumentos de save_server no son un objeto"},
      {R"({"id": 8.5, "cmd": "get_server", "args": null})", 8.5,
       "Llamada no válida: los argumentos de get_server no son un objeto"},
  };
  for (const auto& c : cases) {
    const auto call = parse_page_call(c.message);
    ASSERT_TRUE(call) << c.message;
    EXPECT_EQ(call->id, c.id) << c.message;
    EXPECT_EQ(call->shape_error, c.rejection) << c.message;
  }
  const auto good = parse_page_call(R"({"id": 9, "cmd": "get_server"})");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->shape_error, std::nullopt);
}

TEST(SettleScript, ReplyAndRejectionAsOneCall) {
  EXPECT_EQ(settle_script(Json(3), Answer::reply("https://a.example")),
            R"(window.__KIVO_SETTLE__(3, true, "https://a.example");)");
  EXPECT_EQ(settle_script(Json(4), Answer::reject("No \"válida\"\n")),
            R"(window.__KIVO_SETTLE__(4, false, "No \"válida\"\n");)");
  EXPECT_EQ(settle_script(Json(5), Answer::reply(nullptr)),
            "window.__KIVO_SETTLE__(5, true, null);");
}

TEST(ShellGlobalsScript, LabelIsAJsonLiteral) {
  EXPECT_EQ(shell_globals_script("on\"board"),
            "Object.defineProperty(window, \"__KIVO_SHELL__\", {value: Object.freeze({label: "
            "\"on\\\"board\"}), writable: false, configurable: false, enumerable: false});");
}

TEST(EventScript, CallsTheListenerOnlyWhenThePageHasOne) {
  EXPECT_EQ(event_script("cambio", Json({{"n", 1}})),
            "if (typeof window.__KIVO_EVENT__ === \"function\") "
            "window.__KIVO_EVENT__(\"cambio\", {\"n\":1});");
}

}  // namespace
}  // namespace kivo::shell::bridge
