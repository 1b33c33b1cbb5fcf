// Windows that a remote page opens: popups of the application related to their opener, so that a
// sign-in through an identity provider's popup completes, on the page's own site or another.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_extra.h"

namespace kivo::e2e {
namespace {

using shell::testing::run_app;
using shell::testing::wait_until;
using shell::testing::window_labels;
using shell::testing::window_state;

// The installation's page opens the provider's sign-in in a popup and waits for its message;
// the provider's page answers its opener and closes itself.
HttpResponse sign_in_pages(const HttpRequest& request) {
  if (request.path.starts_with("/app")) {
    return html(R"(<!doctype html><meta charset="utf-8"><title>Instalación</title>
      <button id="entrar">Entrar</button>
      <script>
        const query = new URLSearchParams(location.search);
        const provider = query.get('idp');
        window.signedIn = null;
        addEventListener('message', event => {
          if (event.origin === provider) window.signedIn = event.data;
        });
        document.getElementById('entrar').onclick = () => {
          window.open(provider + '/login?vuelta=' + encodeURIComponent(location.origin),
                      'acceso', query.get('features') || '');
        };
      </script>)");
  }
  if (request.path.starts_with("/login")) {
    return html(R"(<!doctype html><meta charset="utf-8"><title>Acceso</title>
      <h1>Acceso a KIVO</h1><p>Cuenta: ana@miempresa.example</p>
      <button id="continuar">Continuar</button>
      <script>
        window.hadOpener = window.opener !== null;
        document.getElementById('continuar').onclick = () => {
          const back = new URLSearchParams(location.search).get('vuelta');
          window.opener.postMessage({token: 'ficha-' + location.host}, back);
          window.close();
        };
      </script>)");
  }
  HttpResponse missing;
  missing.status = 404;
  return missing;
}

std::string only_popup(shell::App& app) {
  for (const auto& label : window_labels(app)) {
    if (label != "main") return label;
  }
  return {};
}

TEST(Popups, SignInThroughAPopupCompletesOnTheSameSiteAndOnAnother) {
  HttpServer installation(sign_in_pages);
  HttpServer provider(sign_in_pages, "127.0.0.2");
  struct Case {
    std::string provider;
    std::string features;
    shell::Size content;
    std::string picture;
  };
  const Case cases[] = {
      {installation.origin(), "", {600, 700}, "popup-same-site.png"},
      {provider.origin(), "width=500,height=620", {500, 620}, "popup-cross-site.png"},
  };
  auto site = standard_site();
  shell::Builder builder;
  // A menu bar, as the program's windows have: the page still gets the content size it asked for.
  builder.setup = [](shell::App& app) {
    ASSERT_TRUE(app.set_menu({{{"Archivo", true, {{shell::MenuItem::Kind::quit, "", "Salir"}}}}}));
  };
  const auto status = run_app(std::move(builder), test_context(site.table()), [&](shell::App& app) {
    auto main = external_window("main", "about:blank");
    main.inner = {1280, 820};
    ASSERT_TRUE(app.create_window(main));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.provider);
      const auto page =
          installation.origin() + "/app?idp=" + c.provider + "&features=" + c.features;
      js(app, "main", "location.href = '" + page + "'; return 1");
      ASSERT_TRUE(shell::testing::wait_for_page(app, "main", page));
      ASSERT_EQ(js(app, "main", "document.getElementById('entrar').focus(); return 1"), "1");
      // A real key on the button: the user's gesture that lets a page open a window.
      press(app, "main", "Return");
      ASSERT_TRUE(wait_until(
          [&] {
            const auto label = only_popup(app);
            const auto state = window_state(app, label);
            return state && state->shown && state->title.ends_with("Acceso");
          },
          10s));
      const auto popup = only_popup(app);
      EXPECT_TRUE(popup.starts_with("popup-")) << popup;
      // Named after the site it comes from, first.
      EXPECT_EQ(window_state(app, popup)->title,
                c.provider.substr(std::string("http://").size(),
                                  c.provider.rfind(':') - std::string("http://").size()) +
                    " — Acceso");
      ASSERT_TRUE(shell::testing::wait_for_page(app, popup, c.provider + "/login"));
      EXPECT_EQ(js(app, popup, "return window.hadOpener"), "true");

      const auto opener = window_state(app, "main");
      const auto shown = window_state(app, popup);
      ASSERT_TRUE(opener && shown);
      EXPECT_EQ(shown->client, c.content);
      EXPECT_EQ(
          js(app, popup, "return [innerWidth, innerHeight]"),
          "[" + std::to_string(c.content.width) + "," + std::to_string(c.content.height) + "]");
      // Over the window that opened it.
      EXPECT_NEAR(shown->x + shown->outer.width / 2.0, opener->x + opener->outer.width / 2.0, 1);
      EXPECT_NEAR(shown->y + shown->outer.height / 2.0, opener->y + opener->outer.height / 2.0, 1);
      keep_window_picture(app, popup, c.picture);

      ASSERT_EQ(js(app, popup, "document.getElementById('continuar').focus(); return 1"), "1");
      press(app, popup, "Return");
      // The provider's answer reaches the installation's page, and the popup is gone.
      EXPECT_TRUE(wait_js(app, "main", "return window.signedIn !== null"));
      EXPECT_EQ(js(app, "main", "return window.signedIn.token"),
                "\"ficha-" + c.provider.substr(std::string("http://").size()) + "\"");
      EXPECT_TRUE(wait_until([&] { return only_popup(app).empty(); }, 10s))
          << "still open: " << only_popup(app);
    }
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(provider.count("/login?vuelta=" + std::string("http%3A%2F%2F127.0.0.1%3A") +
                           std::to_string(installation.port())),
            1u);
}

// A page cannot pass its windows off as ours: our own pages never open for it, in a popup or in
// its own window, however it spells our scheme, and a popup it writes itself is named after the
// page's site whatever title it gives itself.
TEST(Popups, NoPageShowsOurPagesOrTakesOurTitles) {
  HttpServer installation([](const HttpRequest&) {
    return html(R"(<!doctype html><meta charset="utf-8"><title>Instalación</title>
      <button id="abrir">Abrir</button>
      <script>
        window.opened = [];
        const targets = ['kivo://localhost/', 'KIVO://localhost/index.html', 'kivo:index.html'];
        document.getElementById('abrir').onclick = () => {
          for (const target of targets) window.opened.push(window.open(target));
          const copy = window.open('', 'copia', 'width=540,height=700');
          copy.document.write('<title>KIVO · Cambiar servidor</title><p>Conectar</p>');
          copy.document.close();
          copy.opener.location = 'kivo://localhost/';
        };
      </script>)");
  });
  const auto page = installation.origin() + "/";
  auto site = standard_site();
  std::vector<std::string> titles, urls;
  std::string main_url;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", page)));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", page));
    ASSERT_EQ(js(app, "main", "document.getElementById('abrir').focus(); return 1"), "1");
    press(app, "main", "Return");
    ASSERT_TRUE(wait_until(
        [&] {
          for (const auto& label : window_labels(app)) {
            const auto state = window_state(app, label);
            if (state && state->title.ends_with("Cambiar servidor")) return true;
          }
          return false;
        },
        10s));
    // Whatever the refused ones would have loaded has had its time.
    shell::testing::pump_for(2s);
    for (const auto& label : window_labels(app)) {
      if (label == "main") continue;
      titles.push_back(window_state(app, label)->title);
      urls.push_back(shell::testing::current_url(app, label).value_or("?"));
    }
    main_url = shell::testing::current_url(app, "main").value_or("?");
    keep_window_picture(app, "main", "popups-posing.png");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(main_url, page);
  for (const auto& url : urls) {
    EXPECT_FALSE(url.starts_with("kivo:") || url.starts_with("KIVO:")) << url;
  }
  // Every window of the page's names 127.0.0.1 first; none is called as ours are.
  ASSERT_FALSE(titles.empty());
  EXPECT_NE(std::ranges::find(titles, "127.0.0.1 — KIVO · Cambiar servidor"), titles.end());
  for (const auto& title : titles) {
    EXPECT_TRUE(title.starts_with("127.0.0.1")) << title;
  }
}

}  // namespace
}  // namespace kivo::e2e
