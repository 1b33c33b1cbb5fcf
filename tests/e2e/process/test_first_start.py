"""The real binary without a usable stored address: the onboarding window, its page, and the
whole first run typed on the keyboard."""

import os

from harness import (AppTestCase, Listener, dark, focus_ring, main, near, settings_json,
                     wait_for)

ONBOARDING_INNER = (540, 700)
CARD = near("#fffdf9", 4)
ACCENT = near("#ff6b3d", 10)
# A release build must never reach for the development server's port.
DEV_SERVER_PORT = 1420


class FirstStart(AppTestCase):
    def setUp(self):
        super().setUp()
        self.dev_server = Listener(DEV_SERVER_PORT)
        self.addCleanup(self.dev_server.close)

    def painted_page(self, wid):
        """The window's image once the connection page shows: ink, card and accent."""
        image = self.x.image(wid)
        top = image.first_row(dark)
        if top is None:
            return None
        if (image.fraction(dark, top) > 0.4 and image.fraction(CARD, top) > 0.1
                and image.count(ACCENT, top) > 2000):
            return image
        return None

    def onboarding(self):
        """Waits for the onboarding window and its page; checks its size, place and frame."""
        wid = self.x.wait_window("KIVO")
        try:
            image = wait_for(lambda: self.painted_page(wid), 30, "the connection page")
        except AssertionError as error:
            self.debug_shot(wid, "not-painted")
            self.fail(f"{error}; connections to port {DEV_SERVER_PORT} so far: "
                      f"{self.dev_server.connections}")
        x, y, width, height = self.x.geometry(wid)
        self.assertEqual((image.width, image.height), (width, height))
        # A menu bar, if the toolkit puts one in the window, sits above the page.
        page_top = image.first_row(dark)
        self.assertEqual((width, height - page_top), ONBOARDING_INNER)
        self.assertLess(page_top, 80, "more than a menu bar above the page")
        # Not resizable: the toolkit pins the size hints to the current size.
        self.assertEqual(self.x.size_hints(wid).get("max"), (width, height))
        screen_width, screen_height = self.xvfb.size
        self.assertLessEqual(abs(x - (screen_width - width) // 2), 2, f"not centred: x={x}")
        self.assertLessEqual(abs(y - (screen_height - height) // 2), 2, f"not centred: y={y}")
        return wid

    def wait_focus_ring(self, wid):
        try:
            wait_for(lambda: self.x.image(wid).count(focus_ring) > 800, 20,
                     "the focus ring of the address field (the page puts the keyboard focus "
                     "there at start; keys typed now would go nowhere)")
        except AssertionError:
            self.debug_shot(wid, "no-focus-ring")
            raise

    def assert_nothing_contacted(self):
        self.assertEqual(self.server.connections, 0, "a server was contacted")
        self.assertEqual(self.dev_server.connections, 0,
                         f"a connection reached port {DEV_SERVER_PORT}")
        self.assertEqual(self.home.opener_calls(), [])

    def test_without_settings_the_onboarding_page_shows_and_ctrl_q_quits(self):
        app = self.start()
        wid = self.onboarding()
        self.x.screenshot(wid, "onboarding-540x700")

        self.assertEqual(self.x.named_toplevels(), ["KIVO"])
        self.assertEqual(self.x.windows("KIVO"), [wid])
        # Reading the (absent) settings made their directory, and nothing was written in it.
        self.assertTrue(os.path.isdir(self.home.app_config_dir))
        self.assertFalse(os.path.exists(self.home.settings_file))

        # Ctrl+Q with the keyboard focus in the page's address field.
        self.x.focus(wid)
        self.wait_focus_ring(wid)
        self.x.key("ctrl+q")
        self.assertEqual(app.wait(30), 0)
        self.assertEqual(app.stderr(), "")
        self.assertFalse(os.path.exists(self.home.settings_file))
        self.assert_nothing_contacted()

    def test_the_onboarding_window_is_ink_from_its_first_frame(self):
        self.start()
        wid = wait_for(lambda: self.x.windows("KIVO"), 30, "the onboarding window", 0.02)[0]
        frames = []
        while len(frames) < 200:
            image = self.x.image(wid)
            frames.append(image)
            if self.painted_page(wid):
                break
        self.assertIsNotNone(self.painted_page(wid), "the page never painted")
        # Before the page draws, the window shows the page's own ink, never a light flash.
        for number, image in enumerate(frames):
            top = image.first_row(dark) or 0
            self.assertGreater(image.fraction(dark, top), 0.4, f"frame {number} is not ink")

    def test_an_unparseable_stored_address_opens_the_onboarding_window_silently(self):
        for stored in ("servidor.example", f"127.0.0.1:{self.server.port}"):
            with self.subTest(stored=stored):
                content = '{"server_url": "%s"}' % stored
                self.home.seed_settings(content)
                app = self.start()
                wid = self.onboarding()

                # No main window, no message box: the onboarding window alone.
                self.assertEqual(self.x.named_toplevels(), ["KIVO"])
                self.assertEqual(self.x.windows("KIVO"), [wid])
                self.assertTrue(app.running())
                with open(self.home.settings_file, encoding="utf-8") as f:
                    self.assertEqual(f.read(), content, "the stored file was changed")

                self.x.close_window(wid)
                self.assertEqual(app.wait(30), 0)
                self.assertEqual(app.stderr(), "")
                self.assert_nothing_contacted()

    def test_the_first_run_typed_on_the_keyboard_connects_and_stores_the_address(self):
        app = self.start()
        onboarding = self.onboarding()

        # The page puts the focus in the address field by itself: typing goes straight in.
        self.x.focus(onboarding)
        self.wait_focus_ring(onboarding)
        self.x.type(f"http://127.0.0.1:{self.server.port}/")
        self.x.screenshot(onboarding, "onboarding-address-typed")
        self.x.key("Return")

        self.server.wait_request("/")
        main = self.main_window()
        wait_for(lambda: onboarding not in self.x.windows("KIVO"), 30,
                 "the onboarding window to close")
        self.assertEqual(self.x.windows("KIVO"), [main])
        self.assertEqual(self.x.named_toplevels(), ["KIVO"])
        self.wait_viewport(1280, 820)
        self.assertTrue(app.running(), "the application ended with the onboarding window")

        with open(self.home.settings_file, "rb") as f:
            self.assertEqual(f.read(), settings_json(self.server.url).encode())
        self.assertEqual(self.dev_server.connections, 0)
        self.assertEqual(self.home.opener_calls(), [])

        self.x.close_window(main)
        self.assertEqual(app.wait(30), 0)


if __name__ == "__main__":
    main()
