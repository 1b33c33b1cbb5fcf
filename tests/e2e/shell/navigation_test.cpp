// A connection window holds nothing but our own pages, in any frame; the main window goes where
// its remote page leads.
#include <gtest/gtest.h>

#include "fixture.h"
#include "http_server.h"

namespace kivo::e2e {
namespace {

using shell::testing::current_url;
using shell::testing::pump_for;
using shell::testing::run_app;

HttpResponse remote_page(const HttpRequest& request) {
  if (request.path == "/redirect") {
    HttpResponse response;
    response.status = 302;
    return response;  // Location filled in by the test that needs it
  }
  // The path in the text tells apart the pages served to frames, popups and the top level.
  return html("<!doctype html><title>remota</title><p>remota " + request.path + "</p>");
}

// One script tries a frame, a data: frame, window.open, a _blank link, a form and a top-level
// navigation. The proof is on the other side: the remote server must not have received a single
// request.
TEST(Navigation, AConnectionWindowRefusesEveryWayToAnotherOrigin) {
  HttpServer server(remote_page);
  const auto remote = server.origin();
  auto site = standard_site();
  std::optional<std::string> url_after;
  std::vector<std::string> labels_after;
  std::string own_frame, own_navigation;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    // The address is joined on outside the raw string because the port is known only at run time.
    // The top-level navigation waits 100 ms so that the script can return its value and the form
    // gets its own attempt first.
    const std::string script = "const remote = '" + remote + "';" + R"(
      const frame = document.createElement('iframe');
      frame.src = remote + '/frame';
      document.body.append(frame);
      const data = document.createElement('iframe');
      data.src = 'data:text/html,<p>datos</p>';
      document.body.append(data);
      window.open(remote + '/popup');
      const link = document.createElement('a');
      link.href = remote + '/blank-link';
      link.target = '_blank';
      document.body.append(link);
      link.click();
      const form = document.createElement('form');
      form.action = remote + '/form';
      document.body.append(form);
      form.submit();
      setTimeout(() => { location.href = remote + '/top'; }, 100);
      return true;)";
    ASSERT_EQ(js(app, "onboarding", script), "true");
    // This outlasts the script's 100 ms timer and leaves time for a request that should not be
    // made.
    pump_for(1500ms);
    url_after = current_url(app, "onboarding");
    // Looks up each label by name, so a window that has vanished or one opened under another of
    // these labels changes the list.
    for (const char* label : {"main", "onboarding", "settings"}) {
      if (app.window(label) != nullptr) labels_after.emplace_back(label);
    }
    // Our own pages still load, in a frame and at the top.
    own_frame = js(app, "onboarding", R"(
      const own = document.createElement('iframe');
      own.src = '/frame.html';
      document.body.append(own);
      await new Promise(resolve => own.onload = resolve);
      return own.contentDocument.title;)");
    // The same page is now loaded at the top level, so both checks expect the title "marco".
    js(app, "onboarding", "location.href = 'kivo://localhost/frame.html'; return 1");
    shell::testing::wait_for_page(app, "onboarding", "kivo://localhost/frame.html");
    own_navigation = js(app, "onboarding", "return document.title");
  });
  ASSERT_TRUE(status) << status.error();
  // GoogleTest evaluates the streamed message only when the check fails, so front() is never
  // called on an empty list.
  EXPECT_TRUE(server.requests().empty())
      << "the remote server was reached: " << server.requests().front().path;
  EXPECT_EQ(url_after, "kivo://localhost/index.html");
  EXPECT_EQ(labels_after, std::vector<std::string>{"onboarding"});
  EXPECT_EQ(own_frame, "\"marco\"");
  EXPECT_EQ(own_navigation, "\"marco\"");
}

TEST(Navigation, TheMainWindowGoesWhereItsPageLeads) {
  HttpServer server(remote_page);
  auto site = standard_site();
  std::optional<std::string> url_after;
  std::string opened;
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    // Unlike the connection window, this one starts on the remote server and its page may move it.
    ASSERT_TRUE(app.create_window(external_window("main", server.origin() + "/a")));
    ASSERT_TRUE(shell::testing::wait_for_page(app, "main", server.origin() + "/a"));
    // A page asking for a new window gets a popup of its own, and stays where it is.
    opened = js(app, "main", "return window.open('/popup') !== null");
    // The popup loads on its own schedule; waiting for its request keeps the count below from
    // depending on timing.
    shell::testing::wait_until([&] { return server.count("/popup") == 1; }, 10s);
    // The frame has to finish loading before the page leaves, or its request might never be made.
    // The zero timeout lets the script return before the navigation replaces the page.
    js(app, "main", R"(
      const frame = document.createElement('iframe');
      frame.src = '/frame';
      document.body.append(frame);
      await new Promise(resolve => frame.onload = resolve);
      setTimeout(() => { location.href = '/b'; }, 0);
      return 1;)");
    shell::testing::wait_for_page(app, "main", server.origin() + "/b");
    url_after = current_url(app, "main");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(url_after, server.origin() + "/b");
  EXPECT_EQ(server.count("/frame"), 1u);
  // window.open returns null when no window is granted, so true means that the page got one.
  EXPECT_EQ(opened, "true");
  EXPECT_EQ(server.count("/popup"), 1u);
}

TEST(Navigation, InADevelopmentBuildTheDevServerIsOwnAndARedirectAwayIsRefused) {
  HttpServer elsewhere(remote_page);
  auto site = standard_site();
  // A small stand-alone bridge: invoke files a promise under a fresh id and posts the call as
  // JSON, and __KIVO_SETTLE__ finds it by that id and settles it. appLoaded is set last, so once
  // the test sees it, invoke can be used.
  const std::string page = R"(<!doctype html><meta charset="utf-8"><title>dev</title>
    <script type="module">
      const pending = new Map(); let next = 1;
      window.__KIVO_SETTLE__ = (id, ok, value) => {
        const call = pending.get(id); pending.delete(id); (ok ? call.resolve : call.reject)(value);
      };
      window.invoke = (cmd, args = {}) => new Promise((resolve, reject) => {
        const id = next++; pending.set(id, { resolve, reject });
        window.webkit.messageHandlers.kivo.postMessage(JSON.stringify({ id, cmd, args }));
      });
      window.appLoaded = true;
    </script>)";
  // Every path but /redirect gets the same page, so /index.html needs no case of its own.
  HttpServer dev([&](const HttpRequest& request) {
    if (request.path == "/redirect") {
      HttpResponse response;
      response.status = 302;
      response.headers.emplace_back("Location", elsewhere.origin() + "/landing");
      return response;
    }
    return html(page);
  });
  auto context = test_context(site.table());
  // With this set, the packaged window loads its page from the local server, as the count of
  // /index.html confirms.
  context.dev_url = dev.origin() + "/";
  std::string label, reply;
  std::optional<std::string> url_after;
  shell::Builder builder;
  // Echoes the text whatever the command, so "local" coming back shows that a page from this
  // server can make calls and get answers.
  builder.page_calls = [](shell::App&, std::string_view, const shell::Json& args) {
    return std::optional(shell::Answer::reply(args.value("text", "")));
  };
  const auto status = run_app(std::move(builder), std::move(context), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(packaged_window("onboarding")));
    ASSERT_TRUE(wait_js(app, "onboarding", "return window.appLoaded === true"));
    label = js(app, "onboarding", "return window.__KIVO_SHELL__.label");
    reply = js(app, "onboarding", "return await invoke('echo', {text: 'local'})");
    // The navigation starts at the window's own origin and leaves it only through the Location
    // header, so checking the first address alone would not be enough.
    js(app, "onboarding", "setTimeout(() => { location.href = '/redirect'; }, 0); return 1");
    pump_for(1500ms);
    url_after = current_url(app, "onboarding");
  });
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(dev.count("/index.html"), 1u);
  EXPECT_EQ(label, "\"onboarding\"");
  EXPECT_EQ(reply, "\"local\"");
  // The redirect target must not even be requested, which is stricter than not being shown.
  EXPECT_EQ(elsewhere.count("/landing"), 0u);
  EXPECT_NE(url_after.value_or(""), elsewhere.origin() + "/landing");
}

}  // namespace
}  // namespace kivo::e2e
