// Links of a remote page that lead out of the application: to another site's new window (the
// default browser), to another application (mail, phone), or to nothing the view can show. The
// page stays where it is in every case.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_extra.h"
#include "shell/testing/testing_windows.h"

namespace kivo::e2e {
namespace {

using shell::testing::current_url;
using shell::testing::pump_for;
using shell::testing::run_app;
using shell::testing::wait_until;
using shell::testing::window_labels;

TEST(Links, OtherSitesAndApplicationsLeaveThroughTheOpenerWhileThePageStays) {
  HttpServer elsewhere([](const HttpRequest&) { return html("<title>Docs</title>"); }, "127.0.0.2");
  const std::string docs = elsewhere.origin() + "/docs?x=1&y=%C3%B1#parte";
  const std::string page = R"(<!doctype html><meta charset="utf-8"><title>Enlaces</title>
    <a id="docs" href=")" + docs +
                           R"(" target="_blank">Documentación</a>
    <a id="correo" href="mailto:ana@miempresa.example?subject=Informe%20mensual">Correo</a>
    <a id="telefono" href="tel:+34600000000">Llamar</a>
    <a id="reunion" href="zoommtg://zoom.example/join?confno=1">Reunión</a>
    <a id="fichero" href="file:///etc/hosts">Fichero</a>
    <a id="propia" href="kivo://localhost/index.html" target="_blank">Propia</a>
    <a id="detalle" href="/detalle" target="_blank">Detalle</a>)";
  HttpServer installation([&](const HttpRequest& request) {
    if (request.path == "/detalle") return html("<title>Detalle</title><p>Detalle</p>");
    return html(page);
  });
  RecordingOpener opener;
  struct Case {
    const char* link;
    std::vector<std::vector<std::string>> calls;  // all the opener's calls so far
  };
  const Case cases[] = {
      {"docs", {{docs}}},
      {"correo", {{docs}, {"mailto:ana@miempresa.example?subject=Informe%20mensual"}}},
      {"telefono",
       {{docs}, {"mailto:ana@miempresa.example?subject=Informe%20mensual"}, {"tel:+34600000000"}}},
      // Neither shown nor handed out.
      {"reunion",
       {{docs}, {"mailto:ana@miempresa.example?subject=Informe%20mensual"}, {"tel:+34600000000"}}},
      {"fichero",
       {{docs}, {"mailto:ana@miempresa.example?subject=Informe%20mensual"}, {"tel:+34600000000"}}},
      {"propia",
       {{docs}, {"mailto:ana@miempresa.example?subject=Informe%20mensual"}, {"tel:+34600000000"}}},
  };
  const std::string links = installation.origin() + "/enlaces";
  auto site = standard_site();
  std::vector<std::string> popup_titles;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", links)));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", links));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.link);
      ASSERT_EQ(js(app, "main",
                   "document.getElementById('" + std::string(c.link) +
                       "').focus(); return document.activeElement.id"),
                "\"" + std::string(c.link) + "\"");
      // A real key on the link: the user's own gesture.
      press(app, "main", "Return");
      wait_until([&] { return opener.calls().size() >= c.calls.size(); }, 5s);
      // Time for anything that should not happen.
      pump_for(700ms);
      EXPECT_EQ(opener.calls(), c.calls);
      EXPECT_EQ(current_url(app, "main"), links);
      EXPECT_EQ(js(app, "main", "return document.title"), "\"Enlaces\"");
      EXPECT_EQ(window_labels(app), std::vector<std::string>{"main"});
    }

    // A link to a new window on the page's own site opens a popup, which the user closes.
    ASSERT_EQ(js(app, "main", "document.getElementById('detalle').focus(); return 1"), "1");
    press(app, "main", "Return");
    ASSERT_TRUE(wait_until([&] { return window_labels(app).size() == 2; }, 10s));
    const auto popup = window_labels(app).back();
    ASSERT_TRUE(shell::testing::wait_for_page(app, popup, installation.origin() + "/detalle"));
    // A popup's title names the site it comes from before the page's own.
    EXPECT_TRUE(wait_until(
        [&] { return shell::testing::window_state(app, popup)->title == "127.0.0.1 — Detalle"; },
        5s))
        << shell::testing::window_state(app, popup)->title;
    ASSERT_TRUE(shell::testing::close_as_window_manager(app, popup));
    EXPECT_TRUE(wait_until([&] { return app.window(popup) == nullptr; }, 5s));
    EXPECT_EQ(current_url(app, "main"), links);

    // The context menu's "open in new window" on a link to another site goes to the browser too.
    const auto where = js(app, "main", R"(
      const box = document.getElementById('docs').getBoundingClientRect();
      return Math.round(box.left + 5) + ' ' + Math.round(box.top + box.height / 2);)");
    const auto id = shell::testing::x11_window(app, "main");
    ASSERT_TRUE(id);
    const auto before = opener.calls().size();
    ASSERT_EQ(std::system(("xdotool mousemove --window " + std::to_string(*id) + " " +
                           where.substr(1, where.size() - 2) + " click 3")
                              .c_str()),
              0);
    pump_for(shell::testing::scaled(500ms));  // the menu opens
    // Open link, then open link in new window.
    ASSERT_EQ(std::system("xdotool key Down Down Return"), 0);
    EXPECT_TRUE(wait_until([&] { return opener.calls().size() == before + 1; }, 5s));
    EXPECT_EQ(opener.calls().back(), std::vector<std::string>{docs});
    EXPECT_EQ(current_url(app, "main"), links);
    EXPECT_EQ(window_labels(app), std::vector<std::string>{"main"});
  });
  ASSERT_TRUE(status) << status.error();
  // The other site was reached by the browser only, never by the application.
  EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace kivo::e2e
