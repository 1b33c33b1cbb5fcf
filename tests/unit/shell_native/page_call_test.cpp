/*
 * Covers both directions of the bridge between a page and the shell. A JSON message is parsed into
 * an id, a command and arguments, and the answer goes back as a line of JavaScript carrying the
 * same id. The other scripts define the shell's globals and deliver events. Values enter these
 * scripts as JSON literals, so text with quotes or line breaks cannot end the expression early.
 */
#include "shell/page_call.h"

#include <gtest/gtest.h>

namespace kivo::shell::native {
namespace {

TEST(ParsePageCall, ReadsIdCommandAndArguments) {
  const auto call = parse_page_call(R"({"id": 7, "cmd": "save_server", "args": {"url": "x"}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, Json(7));
  EXPECT_EQ(call->cmd, "save_server");
  EXPECT_EQ(call->args, Json({{"url", "x"}}));
}

TEST(ParsePageCall, MissingArgumentsReadAsEmptyObjectAndIdsEchoAsSent) {
  // The id is a JSON value, not an integer, so 1.5 goes back as 1.5 and the page can match it to
  // its request.
  const auto call = parse_page_call(R"({"id": 1.5, "cmd": "get_server"})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->args, Json::object());
  EXPECT_EQ(script_json(call->id), "1.5");
}

TEST(ParsePageCall, DropsMalformedMessages) {
  // The id must be a number, so "1" and null are refused, and the command a non-empty string.
  // Arguments may be left out, but when present they must be an object: null is not the same as
  // missing. Text after the closing brace spoils the whole message.
  for (const char* message : {
           "",
           "not json",
           "[1, 2]",
           R"("a string")",
           R"({"cmd": "get_server"})",
           R"({"id": "1", "cmd": "get_server"})",
           R"({"id": null, "cmd": "get_server"})",
           R"({"id": 1})",
           R"({"id": 1, "cmd": ""})",
           R"({"id": 1, "cmd": 5})",
           R"({"id": 1, "cmd": "x", "args": []})",
           R"({"id": 1, "cmd": "x", "args": "url"})",
           R"({"id": 1, "cmd": "x", "args": null})",
           R"({"id": 1, "cmd": "x"} trailing)",
       }) {
    EXPECT_FALSE(parse_page_call(message)) << message;
  }
}

TEST(SettleScript, ReplyAndRejectionAsOneCall) {
  EXPECT_EQ(settle_script(Json(3), Answer::reply("https://a.example")),
            R"(window.__KIVO_SETTLE__(3, true, "https://a.example");)");
  // In the raw string \" and \n are two characters each: the quote and the line break are escaped,
  // the accented letter is left as it is.
  EXPECT_EQ(settle_script(Json(4), Answer::reject("No \"válida\"\n")),
            R"(window.__KIVO_SETTLE__(4, false, "No \"válida\"\n");)");
  EXPECT_EQ(settle_script(Json(5), Answer::reply(nullptr)),
            "window.__KIVO_SETTLE__(5, true, null);");
}

// The byte 0xFF is not valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD. The literals are
// split because "\xffb" would be read as one longer hex escape.
TEST(ScriptJson, StaysOneExpressionWhateverTheText) {
  // Invalid UTF-8 cannot make the dump throw or leak raw bytes into the script.
  EXPECT_EQ(script_json(Json(std::string("a\xff"
                                         "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
  EXPECT_EQ(script_json(Json("</script>\u2028")), "\"</script>\u2028\"");
}

TEST(ShellGlobalsScript, LabelIsAJsonLiteral) {
  EXPECT_EQ(shell_globals_script("on\"board"),
            "Object.defineProperty(window, \"__KIVO_SHELL__\", {value: Object.freeze({label: "
            "\"on\\\"board\"}), writable: false, configurable: false, enumerable: false});");
}

TEST(EventScript, CallsTheListenerOnlyWhenThePageHasOne) {
  // Without the typeof test, a page that defines no listener would throw on the call.
  EXPECT_EQ(event_script("cambio", Json({{"n", 1}})),
            "if (typeof window.__KIVO_EVENT__ === \"function\") "
            "window.__KIVO_EVENT__(\"cambio\", {\"n\":1});");
}

}  // namespace
}  // namespace kivo::shell::native
