// The keys and buttons of a remote page's window, typed for real through the X server: back and
// forward, zoom, and find in page. The page gets every key first.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "http_server.h"
#include "remote_windows.h"
#include "shell/testing/testing_windows.h"

namespace kivo::e2e {
namespace {

using shell::testing::current_url;
using shell::testing::pump_for;
using shell::testing::run_app;
using shell::testing::wait_for_page;
using shell::testing::wait_until;

// Every page names its path; /a links to the other site's /b.
HttpResponse plain_page(const HttpRequest& request, const std::string& other) {
  // With an empty `other` the link becomes the relative "/b" and stays on the page's own server.
  return html("<!doctype html><meta charset=\"utf-8\"><title>" + request.path +
              "</title><a id=\"salir\" href=\"" + other + "/b\">B</a>");
}

TEST(MovingAround, AltArrowsAndMouseButtonsGoBackAndForward) {
  // The second loopback address makes this a different site. It is declared before the server
  // whose handler refers to it, so it also outlives that server.
  HttpServer other([](const HttpRequest& request) { return plain_page(request, ""); }, "127.0.0.2");
  HttpServer installation(
      [&](const HttpRequest& request) { return plain_page(request, other.origin()); });
  const auto a = installation.origin() + "/a";
  const auto b = other.origin() + "/b";
  auto site = standard_site();
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", a)));
    ASSERT_TRUE(wait_for_page(app, "main", a));
    // Following the link with a real key builds the history the steps walk through: first a, then
    // b, with b on show.
    js(app, "main", "document.getElementById('salir').focus(); return 1");
    press(app, "main", "Return");
    ASSERT_TRUE(wait_for_page(app, "main", b));

    struct Step {
      const char* input;
      std::string url;
    };
    // Each step starts where the last one ended: from b back to a, forward to b, then the same
    // again with the mouse. X numbers the back and forward buttons 8 and 9.
    const Step steps[] = {{"alt+Left", a}, {"alt+Right", b}, {"button 8", a}, {"button 9", b}};
    for (const auto& step : steps) {
      SCOPED_TRACE(step.input);
      const std::string input = step.input;
      if (input.starts_with("button ")) {
        // "button " is seven characters long, so the conversion starts at the digit: "button 8"
        // gives 8.
        click(app, "main", std::atoi(input.c_str() + 7));
      } else {
        press(app, "main", input);
      }
      EXPECT_TRUE(wait_until([&] { return current_url(app, "main") == step.url; }, 10s))
          << current_url(app, "main").value_or("");
      // The address can change before the page has loaded, and the next input needs a loaded page
      // to act on.
      ASSERT_TRUE(wait_for_page(app, "main", step.url));
    }

    // After moving through history, F5 reloads the page shown now, on the other site.
    const auto loads = other.count("/b");
    // Only the difference from these counts matters, so it makes no difference whether the history
    // steps fetched the pages again or not.
    const auto home_loads = installation.count("/a");
    press(app, "main", "F5");
    EXPECT_TRUE(wait_until([&] { return other.count("/b") == loads + 1; }, 10s));
    ASSERT_TRUE(wait_for_page(app, "main", b));
    EXPECT_EQ(installation.count("/a"), home_loads);
  });
  ASSERT_TRUE(status) << status.error();
}

TEST(MovingAround, ZoomKeysAndCtrlWheelZoomThePageForTheWindowsLife) {
  // A page taller than the window, that keeps Ctrl+plus and Ctrl+F to itself when asked to.
  HttpServer installation([](const HttpRequest& request) {
    return html("<!doctype html><meta charset=\"utf-8\"><title>" + request.path +
                R"(</title><body style="margin:0"><div style="height:3000px">zoom</div>
                <script>
                  addEventListener('keydown', event => {
                    if (window.ownKeys && event.ctrlKey && ['+', 'f'].includes(event.key))
                      event.preventDefault();
                  });
                </script>)");
  });
  const auto first = installation.origin() + "/uno";
  const auto second = installation.origin() + "/dos";
  auto site = standard_site();
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", first)));
    ASSERT_TRUE(wait_for_page(app, "main", first));
    // The unzoomed width is the base for the 640 expected further down.
    ASSERT_EQ(js(app, "main", "return innerWidth"), "800");
    struct Step {
      const char* input;
      double zoom;
    };
    // The steps depend on each other, as each moves one level from where the last one stopped: 1,
    // 1.1, 1.25, 1.5, then down again, with ctrl+0 returning to 1 from 1.1. The last one must
    // leave 1.25, which the rest of the test relies on.
    const Step steps[] = {
        {"ctrl+plus", 1.1},     {"ctrl+equal", 1.25},      {"ctrl+KP_Add", 1.5},
        {"ctrl+minus", 1.25},   {"ctrl+KP_Subtract", 1.1}, {"ctrl+0", 1.0},
        {"ctrl+wheel up", 1.1}, {"ctrl+wheel up", 1.25},   {"ctrl+wheel down", 1.1},
        {"ctrl+plus", 1.25},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.input);
      const std::string input = step.input;
      if (input.starts_with("ctrl+wheel")) {
        const auto id = shell::testing::x11_window(app, "main");
        ASSERT_TRUE(id);
        // X reports the wheel as clicks of button 4 for up and 5 for down. The pointer is first
        // moved inside the window, and Ctrl is held just around the click.
        const std::string command = "xdotool mousemove --window " + std::to_string(*id) +
                                    " 400 300 keydown ctrl click " +
                                    (input.ends_with("up") ? "4" : "5") + " keyup ctrl";
        ASSERT_EQ(std::system(command.c_str()), 0);
      } else {
        press(app, "main", input);
      }
      EXPECT_TRUE(wait_until(
          [&] {
            // A missing zoom level counts as 0, which matches no step; the tolerance absorbs
            // floating-point rounding.
            return std::abs(shell::testing::zoom_level(app, "main").value_or(0) - step.zoom) < 1e-6;
          },
          5s))
          << shell::testing::zoom_level(app, "main").value_or(0);
    }
    // The page is laid out for the zoom: 800 pixels hold 640 of its own at 125 %.
    EXPECT_EQ(js(app, "main", "return innerWidth"), "640");

    // Kept on the next page.
    js(app, "main", "location.href = '/dos'; return 1");
    // The second page is on the same server, and the window must still lay it out 640 wide.
    ASSERT_TRUE(wait_for_page(app, "main", second));
    EXPECT_EQ(js(app, "main", "return innerWidth"), "640");

    // A page that takes the keys itself keeps them.
    js(app, "main", "window.ownKeys = true; return 1");
    // The page now cancels both keys. Had the window acted on them anyway, the zoom would go from
    // 1.25 to 1.5 and the find bar would open.
    press(app, "main", "ctrl+plus");
    press(app, "main", "ctrl+f");
    // Nothing is expected to change, so there is no condition to wait for, only time to let pass.
    pump_for(700ms);
    EXPECT_DOUBLE_EQ(shell::testing::zoom_level(app, "main").value_or(0), 1.25);
    const auto bar = shell::testing::find_bar(app, "main");
    // A bar that does not exist and one that is hidden are equally good.
    EXPECT_FALSE(bar && bar->shown);
  });
  ASSERT_TRUE(status) << status.error();
}

TEST(MovingAround, CtrlFOpensAFindBarThatCountsTheMatches) {
  HttpServer installation([](const HttpRequest&) {
    return html(R"(<!doctype html><meta charset="utf-8"><title>Frutas</title>
      <p>Una manzana, dos manzanas y la Manzana del barrio.</p><p>Peras: ninguna.</p>)");
  });
  const auto page = installation.origin() + "/frutas";
  auto site = standard_site();
  const auto status = run_app({}, test_context(site.table()), [&](shell::App& app) {
    ASSERT_TRUE(app.create_window(external_window("main", page)));
    ASSERT_TRUE(wait_for_page(app, "main", page));
    press(app, "main", "ctrl+f");
    // xdotool types into whatever has the focus, so the bar must have it, not merely be visible.
    ASSERT_TRUE(wait_until(
        [&] {
          const auto bar = shell::testing::find_bar(app, "main");
          return bar && bar->shown && bar->focused;
        },
        5s));
    ASSERT_EQ(std::system("xdotool type --delay 30 manzana"), 0);

    struct Step {
      const char* keys;  // nothing: just look
      const char* status;
    };
    // The three matches are "manzana", "manzanas" and "Manzana", so the search ignores case and
    // finds parts of words. Return goes from 3 round to 1, and shift+Return from 1 back round to
    // 3. Typing x makes the text "manzanax", which matches nothing; BackSpace restores it and the
    // count starts at 1 again.
    const Step steps[] = {
        {nullptr, "1 de 3"},     {"Return", "2 de 3"},       {"Return", "3 de 3"},
        {"Return", "1 de 3"},    {"shift+Return", "3 de 3"}, {"shift+Return", "2 de 3"},
        {"x", "Sin resultados"}, {"BackSpace", "1 de 3"},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.keys != nullptr ? step.keys : "(typed)");
      if (step.keys != nullptr) press(app, "main", step.keys);
      EXPECT_TRUE(wait_until(
          [&] { return shell::testing::find_bar(app, "main")->status == step.status; }, 5s))
          << shell::testing::find_bar(app, "main")->status;
    }
    EXPECT_EQ(shell::testing::find_bar(app, "main")->text, "manzana");
    // From "1 de 3", where BackSpace left it, one Return leads to the second match.
    press(app, "main", "Return");
    ASSERT_TRUE(
        wait_until([&] { return shell::testing::find_bar(app, "main")->status == "2 de 3"; }, 5s));
    keep_window_picture(app, "main", "find-bar.png");

    // Escape closes the bar and gives the keyboard back to the page.
    press(app, "main", "Escape");
    EXPECT_TRUE(wait_until([&] { return !shell::testing::find_bar(app, "main")->shown; }, 5s));
    EXPECT_TRUE(wait_js(app, "main", "return document.hasFocus()"));
    // With the bar gone, the page has the full 600 pixels of height again.
    EXPECT_EQ(shell::testing::window_state(app, "main")->client, (shell::Size{800, 600}));
    EXPECT_EQ(js(app, "main", "return innerHeight"), "600");
  });
  ASSERT_TRUE(status) << status.error();
}

}  // namespace
}  // namespace kivo::e2e
