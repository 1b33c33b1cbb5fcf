/*
 * Calls handle_page_call the way a page would, with a command name and JSON arguments, and checks
 * its three outcomes: nothing for a name it doesn't handle, a reply, or a rejection with a text
 * for the user. RecordingApp shows the side effects through its log and the settings.json in its
 * temporary directory. Tests that expect a refusal mostly check as well that nothing was created
 * or stored.
 */
#include "commands/page_commands.h"

#include <gtest/gtest.h>

#include "recording_app.h"
#include "recording_opener.h"
#include "server/settings.h"

namespace kivo::commands {
namespace {

using shell::Answer;
using shell::Json;
using testing::RecordingApp;
using testing::TempDir;

TEST(PageCommands, OnlyTheFourExactNamesAreHandled) {
  TempDir dir;
  RecordingApp app(dir.path());
  for (const char* name :
       {"Get_server", "get_server ", "save-server", "", "open_url", "window.title", "GET_SERVER"}) {
    // The arguments hold a valid url, so the name alone decides. An empty result, unlike a
    // rejection, leaves the call open for someone else to answer.
    EXPECT_EQ(handle_page_call(app, name, Json::object({{"url", "https://a.example"}})),
              std::nullopt)
        << name;
  }
  EXPECT_TRUE(app.log.empty());
  EXPECT_FALSE(testing::read_file(dir.path() / "settings.json"));
}

TEST(PageCommands, GetServerRepliesWithTheAddressOrNull) {
  TempDir dir;
  RecordingApp app(dir.path());
  // Before anything is stored the answer is a reply holding JSON null, not a rejection.
  EXPECT_EQ(handle_page_call(app, "get_server", Json::object()), Answer::reply(nullptr));
  ASSERT_TRUE(server::store_server(app, "https://a.example"));
  // Arguments the command doesn't use must not make it fail.
  EXPECT_EQ(handle_page_call(app, "get_server", Json::object({{"ignored", 1}})),
            Answer::reply("https://a.example"));
}

TEST(PageCommands, OpenSettingsAlwaysRepliesNull) {
  TempDir dir;
  RecordingApp app(dir.path());
  EXPECT_EQ(handle_page_call(app, "open_settings", Json::object()), Answer::reply(nullptr));
  EXPECT_EQ(handle_page_call(app, "open_settings", Json::object()), Answer::reply(nullptr));
  // Both calls gave the same reply; only the log shows that the second focused the window the
  // first had created.
  EXPECT_EQ(app.log, (std::vector<std::string>{"create settings", "focus settings"}));
  TempDir other;
  RecordingApp failing(other.path());
  // Even when the window can't be created the page gets null: the failure is not passed on to it.
  failing.fail_create = "no";
  EXPECT_EQ(handle_page_call(failing, "open_settings", Json::object()), Answer::reply(nullptr));
}

TEST(PageCommands, UrlMustBeAPresentString) {
  for (const char* command : {"save_server", "open_external"}) {
    // Seven shapes for each of two commands: url missing, null, a number, under a key in the wrong
    // case, or inside an array, and then arguments that aren't an object at all. Each must end in
    // a rejection, not an exception from the JSON library.
    for (const Json& args :
         {Json::object(), Json::object({{"url", nullptr}}), Json::object({{"url", 42}}),
          Json::object({{"URL", "a.example"}}), Json::object({{"url", Json::array({"a.example"})}}),
          Json(nullptr), Json::array()}) {
      // A fresh directory per case, so a settings.json written by one can't be blamed on the next.
      TempDir dir;
      RecordingApp app(dir.path());
      auto answer = handle_page_call(app, command, args);
      ASSERT_TRUE(answer) << command << args;
      EXPECT_TRUE(answer->rejected) << command << args;
      ASSERT_TRUE(answer->value.is_string());
      // Only the mention of the argument's name is fixed, which leaves the wording free to change.
      EXPECT_TRUE(answer->value.get<std::string>().find("url") != std::string::npos);
      EXPECT_TRUE(app.log.empty());
      EXPECT_FALSE(testing::read_file(dir.path() / "settings.json"));
    }
  }
}

TEST(PageCommands, SaveServerRepliesWithTheNormalisedAddress) {
  TempDir dir;
  RecordingApp app(dir.path());
  app.open({.label = "onboarding"});
  EXPECT_EQ(handle_page_call(app, "save_server",
                             Json::object({{"url", " servidor.example/"}, {"extra", true}})),
            Answer::reply("https://servidor.example"));
  // What is stored must equal what was replied.
  EXPECT_EQ(server::read_server(app), "https://servidor.example");
  EXPECT_EQ(handle_page_call(app, "save_server", Json::object({{"url", ""}})),
            Answer::reject("Escribe la URL de tu KIVO."));
}

TEST(PageCommands, OpenExternalRepliesNullOrRejectsWithTheText) {
  testing::RecordingOpener opener;
  TempDir dir;
  RecordingApp app(dir.path());
  EXPECT_EQ(handle_page_call(app, "open_external", Json::object({{"url", "servidor.example/"}})),
            Answer::reply(nullptr));
  // The reply is null whatever the address, so the opener's record is what shows that the
  // normalised form was handed over.
  EXPECT_EQ(opener.wait_for(1), (std::vector<std::string>{"1:https://servidor.example"}));
  // An address of spaces alone counts as empty, so it gets the same text as an empty one in
  // save_server.
  EXPECT_EQ(handle_page_call(app, "open_external", Json::object({{"url", "  "}})),
            Answer::reject("Escribe la URL de tu KIVO."));
}

}  // namespace
}  // namespace kivo::commands
