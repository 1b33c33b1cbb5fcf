#include "shell/rules/link_routes.h"

#include <gtest/gtest.h>

namespace kivo::shell::rules {
namespace {

TEST(NavigationRoute, OtherAppsOnlyFromAGestureAndUnknownSchemesNowhere) {
  struct Case {
    const char* url;
    NavigationRoute with_gesture;
    NavigationRoute without;
  };
  using enum NavigationRoute;
  const Case cases[] = {
      {"https://miempresa.example/a", engine, engine},
      {"http://miempresa.example/a", engine, engine},
      {"about:blank", engine, engine},
      {"blob:https://miempresa.example/1", engine, engine},
      {"data:text/html,x", engine, engine},
      {"webkit-pdfjs-viewer://pdfjs/web/viewer.html", engine, engine},
      // Never handed out: the engine refuses it to a remote page itself.
      {"file:///etc/passwd", engine, engine},
      // Our own pages are no remote page's, however spelled: it could pass them off as ours.
      {"kivo://localhost/index.html", ignore, ignore},
      {"kivo://localhost/", ignore, ignore},
      {"KIVO://localhost/", ignore, ignore},
      {"Kivo:index.html", ignore, ignore},
      {"mailto:ana@miempresa.example?subject=Hola", other_app, ignore},
      {"MAILTO:ana@miempresa.example", other_app, ignore},
      {"tel:+34600000000", other_app, ignore},
      {"sms:+34600000000", other_app, ignore},
      {"webcal://miempresa.example/calendario.ics", other_app, ignore},
      {"zoommtg://zoom.example/join", ignore, ignore},
      {"ms-teams:/l/meetup", ignore, ignore},
      {"intent://x#Intent;end", ignore, ignore},
      {"ftp://ftp.example/a", ignore, ignore},
      {"/relative", engine, engine},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_route(c.url, true), c.with_gesture) << c.url;
    EXPECT_EQ(navigation_route(c.url, false), c.without) << c.url;
  }
}

TEST(NewWindowRoute, LinksToAnotherSiteGoToTheBrowserAndScriptsGetPopups) {
  struct Case {
    const char* target;
    bool link;
    bool gesture;
    NewWindowRoute route;
  };
  using enum NewWindowRoute;
  const char* page = "https://app.miempresa.example/informes";
  const Case cases[] = {
      {"https://app.miempresa.example/detalle", true, true, popup},
      {"https://login.miempresa.example/", true, true, popup},
      // The gesture is WebKit's business for popups: no blocking of our own.
      {"https://app.miempresa.example/detalle", true, false, popup},
      {"https://otra.example/docs?x=1#y", true, true, browser},
      {"https://otra.example/docs", true, false, ignore},
      {"http://app.miempresa.example/", true, true, browser},
      // window.open and forms make popups, whatever the site.
      {"https://idp.example/login", false, true, popup},
      {"https://idp.example/login", false, false, popup},
      {"about:blank", true, true, popup},
      {"blob:https://app.miempresa.example/1", true, true, popup},
      {"mailto:ana@miempresa.example", true, true, other_app},
      {"mailto:ana@miempresa.example", false, false, ignore},
      {"file:///home/ana/informe.pdf", true, true, ignore},
      {"kivo://localhost/index.html", false, true, ignore},
      {"KIVO://localhost/", false, true, ignore},
      {"kivo://localhost/", true, true, ignore},
      {"zoommtg://zoom.example/join", true, true, ignore},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        new_window_route(
            {.page_url = page, .target_url = c.target, .link = c.link, .user_gesture = c.gesture}),
        c.route)
        << c.target << " link=" << c.link << " gesture=" << c.gesture;
  }
  // A page without a site of its own (about:blank) sends every link to another site away.
  EXPECT_EQ(new_window_route({.page_url = "about:blank",
                              .target_url = "https://app.miempresa.example/",
                              .link = true,
                              .user_gesture = true}),
            browser);
}

}  // namespace
}  // namespace kivo::shell::rules
