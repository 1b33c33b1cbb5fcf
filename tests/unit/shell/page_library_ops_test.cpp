#include "shell/bridge/page_library_ops.h"

#include <gtest/gtest.h>

#include <map>

#include "shell/bridge/page_call.h"

namespace kivo::shell::bridge {
namespace {

class FakeHost final : public OperationHost {
 public:
  FakeHost() {
    WindowFacts settings;
    settings.title = "KIVO · Cambiar servidor";
    settings.inner = {540, 700};
    settings.outer = {540, 737};
    settings.inner_position = {530, 187};
    settings.outer_position = {530, 150};
    settings.webview = {{0, 0}, {540, 700}};
    settings.scale_factor = 2.0;
    settings.monitor = 1;
    settings.focused = true;
    settings.visible = true;
    windows["settings"] = settings;
    WindowFacts main = settings;
    main.title = "KIVO";
    main.scale_factor = 1.0;
    main.resizable = true;
    main.maximizable = true;
    main.monitor = 0;
    windows["main"] = main;
  }

  const PackageInfo& package() const override { return info; }
  std::string shell_version() const override { return "3.2.2"; }
  std::vector<std::string> window_labels() const override { return {"main", "settings"}; }
  std::optional<WindowFacts> window_facts(std::string_view label) const override {
    const auto it = windows.find(std::string(label));
    if (it == windows.end()) return std::nullopt;
    return it->second;
  }
  bool dark_theme() const override { return false; }
  Point cursor_position() const override { return {10, 20}; }
  std::vector<MonitorFacts> monitors() const override {
    return {{"primera", {{0, 0}, {1600, 1000}}, {{0, 30}, {1600, 970}}, 1.0},
            {"segunda", {{1600, 0}, {800, 600}}, {{1600, 0}, {800, 600}}, 2.0}};
  }
  std::optional<std::size_t> monitor_at(Point p) const override {
    if (p.x >= 0 && p.x < 1600 && p.y >= 0 && p.y < 1000) return 0;
    if (p.x >= 1600 && p.x < 2400 && p.y >= 0 && p.y < 600) return 1;
    return std::nullopt;
  }
  void toggle_maximize(std::string_view label) override { toggled.emplace_back(label); }
  void post_script(std::string_view label, std::string script) override {
    posted.emplace_back(std::string(label), std::move(script));
  }
  bool shows_own_pages(std::string_view label) const override { return label != "main"; }
  EventListeners& listeners() override { return events; }
  store::UserEnvironment environment() const override {
    return {.xdg_data_home = "/x/data", .home = "/home/ana"};
  }
  std::filesystem::path working_directory() const override { return "/work"; }

  PackageInfo info{"KIVO", "4.3.0", "com.mareloworks.kivo", "kivo-desktop", "", ""};
  std::map<std::string, WindowFacts> windows;
  std::vector<std::string> toggled;
  std::vector<std::pair<std::string, std::string>> posted;
  EventListeners events;
};

class Operations : public testing::Test {
 protected:
  Answer run(std::string_view key, const Json& args = Json::object(),
             std::string_view window = "settings") {
    return run_operation(host, Caller{window, window}, key, args);
  }
  FakeHost host;
};

TEST_F(Operations, ApplicationFacts) {
  EXPECT_EQ(run("app.name"), Answer::reply("KIVO"));
  EXPECT_EQ(run("app.version"), Answer::reply("4.3.0"));
  EXPECT_EQ(run("app.identifier"), Answer::reply("com.mareloworks.kivo"));
  EXPECT_EQ(run("app.shell_version"), Answer::reply("3.2.2"));
  EXPECT_EQ(run("app.supports_multiple_windows"), Answer::reply(true));
}

TEST_F(Operations, WindowQueriesInPhysicalPixelsForTheCallerOrANamedWindow) {
  EXPECT_EQ(run("window.inner_size"), Answer::reply({{"width", 1080}, {"height", 1400}}));
  EXPECT_EQ(run("window.outer_position"), Answer::reply({{"x", 1060}, {"y", 300}}));
  EXPECT_EQ(run("window.scale_factor"), Answer::reply(2.0));
  EXPECT_EQ(run("window.title"), Answer::reply("KIVO · Cambiar servidor"));
  EXPECT_EQ(run("window.title", {{"label", "main"}}), Answer::reply("KIVO"));
  EXPECT_EQ(run("window.inner_size", {{"label", "main"}}),
            Answer::reply({{"width", 540}, {"height", 700}}));
  EXPECT_EQ(run("window.is_resizable"), Answer::reply(false));
  EXPECT_EQ(run("window.is_focused"), Answer::reply(true));
  EXPECT_EQ(run("window.list"), Answer::reply({"main", "settings"}));
  EXPECT_EQ(run("webview.size"), Answer::reply({{"width", 1080}, {"height", 1400}}));
  EXPECT_EQ(run("window.current_monitor").value.value("name", ""), "segunda");
  EXPECT_EQ(run("window.primary_monitor").value.value("name", ""), "primera");
  EXPECT_EQ(run("window.monitor_from_point", {{"x", 3300}, {"y", 10}}).value.value("name", ""),
            "segunda");
  EXPECT_EQ(run("window.monitor_from_point", {{"x", -5}, {"y", 10}}), Answer::reply(nullptr));
}

TEST_F(Operations, UnknownWindowAndBadArgumentsAreRejectedWithText) {
  const auto missing = run("window.title", {{"label", "nadie"}});
  EXPECT_TRUE(missing.rejected);
  EXPECT_EQ(missing.value, "No existe la ventana «nadie»");
  for (const auto& [key, args] : std::vector<std::pair<std::string, Json>>{
           {"window.title", {{"label", 3}}},
           {"path.basename", Json::object()},
           {"path.join", {{"paths", "a/b"}}},
           {"path.join", {{"paths", {"a", 1}}}},
           {"path.resolve_directory", {{"directory", "escritorio"}}},
           {"event.listen", {{"event", "con espacio"}}},
           {"window.monitor_from_point", {{"x", "1"}, {"y", 2}}},
       }) {
    const auto answer = run(key, args);
    EXPECT_TRUE(answer.rejected) << key << " " << args;
    EXPECT_TRUE(answer.value.is_string()) << key;
  }
}

TEST_F(Operations, AGrantedOperationThisPlatformCannotServeSaysSo) {
  for (const char* key : {"menu.create", "tray.set_icon", "image.from_rgba",
                          "webview.toggle_devtools", "window.activity_name"}) {
    EXPECT_EQ(run(key),
              Answer::reject(std::string("Operación no disponible en esta plataforma: ") + key));
  }
}

TEST_F(Operations, PathHelpers) {
  EXPECT_EQ(run("path.basename", {{"path", "/a/index.html"}, {"ext", ".html"}}),
            Answer::reply("index"));
  EXPECT_EQ(run("path.join", {{"paths", {"a", "b", "../c"}}}), Answer::reply("a/c"));
  EXPECT_EQ(run("path.resolve", {{"paths", {"x"}}}), Answer::reply("/work/x"));
  EXPECT_EQ(run("path.is_absolute", {{"path", "/x"}}), Answer::reply(true));
  EXPECT_EQ(run("path.resolve_directory", {{"directory", "app_data"}, {"path", "a/../b"}}),
            Answer::reply("/x/data/com.mareloworks.kivo/b"));
  EXPECT_EQ(run("path.resolve_directory", {{"directory", "app_config"}}),
            Answer::reply("/home/ana/.config/com.mareloworks.kivo"));
}

TEST_F(Operations, EventsReachListeningWindowsThatShowOwnPages) {
  ASSERT_FALSE(run("event.listen", {{"event", "cambio"}}, "settings").rejected);
  ASSERT_FALSE(run("event.listen", {{"event", "cambio"}}, "onboarding").rejected);
  // A listener in a window without our pages never receives anything.
  host.events.listen("main", "cambio");

  EXPECT_EQ(run("event.emit", {{"event", "cambio"}, {"payload", {{"n", 1}}}}),
            Answer::reply(nullptr));
  const auto script = event_script("cambio", {{"n", 1}});
  EXPECT_EQ(host.posted, (std::vector<std::pair<std::string, std::string>>{{"onboarding", script},
                                                                           {"settings", script}}));

  host.posted.clear();
  run("event.emit_to", {{"target", "onboarding"}, {"event", "cambio"}});
  EXPECT_EQ(host.posted, (std::vector<std::pair<std::string, std::string>>{
                             {"onboarding", event_script("cambio", nullptr)}}));

  host.posted.clear();
  run("event.unlisten", {{"event", "cambio"}}, "onboarding");
  run("event.emit_to", {{"target", "onboarding"}, {"event", "cambio"}});
  EXPECT_TRUE(host.posted.empty());
}

TEST_F(Operations, ToggleMaximizeOnlyForResizableWindows) {
  run("window.internal_toggle_maximize");
  EXPECT_TRUE(host.toggled.empty());
  run("window.internal_toggle_maximize", {{"label", "main"}});
  EXPECT_EQ(host.toggled, std::vector<std::string>{"main"});
}

}  // namespace
}  // namespace kivo::shell::bridge
