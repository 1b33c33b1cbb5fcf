"""The real binary's main window under a user's hands: its page area never smaller than 900 x 600,
quitting with unsaved work asks first, its menu and close button stay the user's while the page
asks in a dialog or the print dialog, and the window closed while its page asks whether to leave
(run under the sanitizers in CI, where a use of freed state would end the run)."""

import time

from harness import AppTestCase, focus_ring, main, wait_for

MAIN_INNER = (1280, 820)
MAIN_MIN_INNER = (900, 600)

# Unsaved work: a field that has the keyboard, and a warning before the page goes.
DRAFT = ("<!doctype html><html lang=es><head><meta charset=utf-8><title>Borrador</title></head>"
         "<body><textarea id=texto autofocus></textarea><script>"
         "addEventListener('beforeunload', e => {"
         " if (document.getElementById('texto').value) e.preventDefault(); });"
         "</script></body></html>")


class MainWindow(AppTestCase):
    def draft(self):
        """Starts on the draft page and types into it, as the user does."""
        self.server.routes["/borrador"] = (200, [("Content-Type", "text/html; charset=utf-8")],
                                           DRAFT)
        self.home.seed_settings('{"server_url": "%s/borrador"}' % self.server.url)
        app = self.start()
        self.server.wait_request("/borrador")
        wid = self.main_window()
        time.sleep(1)  # the page has put the keyboard in its field
        self.x.focus(wid)
        self.x.type("sin guardar")
        return app, wid

    def leave_question(self, main):
        """The window of the question before leaving: titled as the main window, smaller."""
        return self.x.wait_window("KIVO", timeout=20,
                                  predicate=lambda wid: wid != main
                                  and self.x.geometry(wid)[2] < MAIN_INNER[0])

    def assert_page_minimum(self, wid):
        """The window system is told the page's minimum plus what lies above the page."""
        _, _, width, height = self.x.geometry(wid)
        self.assertEqual(width, MAIN_INNER[0])
        above = height - MAIN_INNER[1]
        self.assertEqual(self.x.size_hints(wid).get("min"),
                         (MAIN_MIN_INNER[0], MAIN_MIN_INNER[1] + above))

    def test_the_page_area_minimum_holds_from_the_first_start_and_from_a_stored_address(self):
        app = self.start()
        onboarding = self.x.wait_window("KIVO")
        self.x.focus(onboarding)
        # The page has put the keyboard in its address field.
        wait_for(lambda: self.x.image(onboarding).count(focus_ring) > 800, 30,
                 "the focus ring of the address field")
        self.x.type(f"http://127.0.0.1:{self.server.port}/")
        self.x.key("Return")
        self.wait_viewport(*MAIN_INNER)
        # Once the onboarding window has gone: it must not vanish while windows are looked at.
        wait_for(lambda: onboarding not in self.x.windows("KIVO"), 30,
                 "the onboarding window to close")
        main = self.main_window()
        self.assert_page_minimum(main)
        self.x.close_window(main)
        self.assertEqual(app.wait(30), 0)

        again = self.start()
        main = self.main_window()
        self.wait_viewport(*MAIN_INNER)
        self.assert_page_minimum(main)
        self.x.close_window(main)
        self.assertEqual(again.wait(30), 0)

    def test_ctrl_q_with_unsaved_work_asks_and_the_answer_holds(self):
        app, wid = self.draft()
        self.x.key("ctrl+q")
        question = self.leave_question(wid)
        self.x.screenshot(question, "quit-with-unsaved-work")
        # "Quedarse" is the default.
        self.x.key("Return")
        wait_for(lambda: question not in self.x.windows("KIVO"), 20, "the question to go")
        time.sleep(3)
        self.assertTrue(app.running(), "quit although the user stayed")

        self.x.focus(wid)
        self.x.key("ctrl+q")
        self.leave_question(wid)
        self.x.key("alt+s")
        self.assertEqual(app.wait(30), 0)
        self.assertEqual(app.stderr(), "")

    def test_the_menu_and_the_close_button_stay_the_users_while_the_page_asks(self):
        # A page that asks for ever, in its own question or in the print dialog (titled in the
        # desktop's language).
        traps = [("confirm", "while (!confirm('¿Salir?')) {}", ["KIVO"]),
                 ("print", "print()", ["Imprimir", "Print"])]
        for name, script, titles in traps:
            with self.subTest(name):
                path = "/trampa-" + name
                self.server.routes[path] = (
                    200, [("Content-Type", "text/html; charset=utf-8")],
                    "<!doctype html><meta charset=utf-8><title>Trampa</title>"
                    f"<script>setTimeout(() => {{ {script} }}, 300)</script>")
                self.home.seed_settings('{"server_url": "%s%s"}' % (self.server.url, path))
                app = self.start()
                main = self.main_window()

                def questions():
                    return [wid for title in titles for wid in self.x.windows(title)
                            if wid != main]
                wait_for(questions, 20, f"the page's {name} question")
                # KIVO › Cambiar servidor… with the keyboard: F10 opens the menu bar, the first
                # item comes with Down.
                self.x.focus(main)
                self.x.key("F10")
                self.x.key("Down")
                self.x.key("Return")
                settings = self.x.wait_window("KIVO \u00B7 Cambiar servidor", timeout=20)
                self.debug_shot(settings, name + "-settings-over-a-question")
                self.assertTrue(questions(), "the page's question went with the menu")
                # The main window's close button closes it, question and all.
                self.x.close_window(main)
                wait_for(lambda: not questions() and main not in self.x.windows("KIVO"), 20,
                         "the main window and its question to go")
                self.x.close_window(settings)
                self.assertEqual(app.wait(30), 0)
                # The print dialog's printer lookup says so when the machine has no system bus.
                said = [line for line in app.stderr().splitlines()
                        if line and "Couldn't connect to D-Bus system bus" not in line]
                self.assertEqual(said, [])

    def test_closing_the_window_while_its_page_asks_whether_to_leave(self):
        app, wid = self.draft()
        # F5 reloads, and the page asks first.
        self.x.key("F5")
        question = self.leave_question(wid)
        self.x.screenshot(question, "leave-question-before-reload")
        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)
        self.assertEqual(app.stderr(), "")
        self.assertEqual(self.server.count("/borrador"), 1, "the page was loaded again")


if __name__ == "__main__":
    main()
