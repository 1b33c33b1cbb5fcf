"""The real binary started on a stored server address: the main window, closing, quitting and
sessions that survive a restart."""

import os

from harness import AppTestCase, main, near, wait_for

MAIN_INNER = (1280, 820)
MAIN_MIN_INNER = (900, 600)
# The installation's test page paints its background in this colour.
PAGE_GREEN = near("#1d6b3a", 6)


class StoredServer(AppTestCase):
    def test_opens_one_main_window_on_the_stored_server_and_closing_it_ends_with_0(self):
        self.home.seed_settings('{"server_url": "%s"}' % self.server.url)
        app = self.start()

        self.server.wait_request("/")
        wid = self.x.wait_window("KIVO")
        self.wait_viewport(*MAIN_INNER)

        # Only the main window: no connection window opened beside it, nothing else on screen.
        self.assertEqual(self.x.windows("KIVO"), [wid])
        self.assertEqual(self.x.windows("KIVO · Cambiar servidor"), [])
        self.assertEqual(self.x.named_toplevels(), ["KIVO"])

        # The X window holds the content area and, above it, a menu bar when the toolkit draws
        # one in the window; no window manager adds decorations here.
        _, _, width, height = self.x.geometry(wid)
        self.assertEqual(width, MAIN_INNER[0])
        bar = height - MAIN_INNER[1]
        self.assertGreaterEqual(bar, 0)
        self.assertLess(bar, 80, "more than a menu bar above the page")
        hints = self.x.size_hints(wid)
        self.assertEqual(hints.get("min"), (MAIN_MIN_INNER[0], MAIN_MIN_INNER[1] + bar))
        self.assertNotEqual(hints.get("max"), (width, height), "the main window is resizable")

        wait_for(lambda: self.x.image(wid).fraction(PAGE_GREEN) > 0.5, 30,
                 "the installation's page to be painted")
        self.x.screenshot(wid, "main-window-1280x820")

        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)
        self.assertEqual(app.stderr(), "")
        self.assertEqual(self.home.opener_calls(), [])

    def test_session_cookie_survives_a_restart_and_ctrl_q_quits(self):
        self.home.seed_settings('{"server_url": "%s"}' % self.server.url)
        page = self.server.PAGE
        self.server.routes["/"] = (200, [("Content-Type", "text/html; charset=utf-8"),
                                         ("Set-Cookie", "sesion=abc; Max-Age=3600; Path=/")], page)

        first = self.start()
        first_request = self.server.wait_request("/")
        self.assertNotIn("cookie", first_request["headers"], "a fresh home sent a cookie")
        # The page's own follow-up request shows that the cookie was taken.
        report = self.server.wait_request("/viewport")
        self.assertIn("sesion=abc", report["headers"].get("cookie", ""))
        wid = self.main_window()

        # Ctrl+Q, typed on the keyboard into the window that shows the installation's page.
        self.x.focus(wid)
        self.x.key("ctrl+q")
        self.assertEqual(first.wait(30), 0)

        data_dir = os.path.join(self.home.data, "com.mareloworks.kivo")
        self.assertTrue(os.path.isdir(data_dir) and os.listdir(data_dir),
                        "nothing kept in the application's data directory")

        del self.server.routes["/"]
        second = self.start()
        second_request = self.server.wait_request("/", after=1)
        self.assertIn("sesion=abc", second_request["headers"].get("cookie", ""),
                      "the session cookie was not kept across the restart")
        wid = self.main_window()
        self.x.close_window(wid)
        self.assertEqual(second.wait(30), 0)


if __name__ == "__main__":
    main()
