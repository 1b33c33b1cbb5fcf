"""The real binary on a machine without a usable display: a fatal start-up failure."""

import unittest

from harness import App, Home, Installation, main

PREFIX = "error al ejecutar KIVO Desktop: "


class NoDisplay(unittest.TestCase):
    def test_without_a_display_it_exits_101_with_one_line_on_stderr(self):
        # DISPLAY unset, and DISPLAY naming a server that is not there.
        for display in (None, ":65000"):
            with self.subTest(display=display):
                home = Home()
                self.addCleanup(home.remove)
                server = Installation()
                self.addCleanup(server.close)
                # A stored address must not be acted on when the toolkit cannot start.
                home.seed_settings('{"server_url": "%s"}' % server.url)
                app = App(home, display)
                self.addCleanup(app.kill)

                self.assertEqual(app.wait(30), 101)
                stderr = app.stderr()
                lines = stderr.splitlines()
                self.assertEqual(len(lines), 1, f"expected one line on stderr, got {stderr!r}")
                self.assertTrue(stderr.endswith("\n"), repr(stderr))
                self.assertTrue(lines[0].startswith(PREFIX), repr(lines[0]))
                self.assertTrue(lines[0][len(PREFIX):].strip(), "no reason after the prefix")
                self.assertEqual(server.connections, 0)


if __name__ == "__main__":
    main()
