"""The real binary when the installation cannot be reached or cannot be trusted: our own error
page, loading by itself once the server is back, Recargar from the menu, a certificate that the
user trusts once, one that changes, and a window closed while its certificate question is up."""

import tempfile

from harness import (TIME_FACTOR, AppTestCase, Installation, Listener, free_port, main, near,
                     self_signed_certificate, settings_json, wait_for)

PAGE_GREEN = near("#1d6b3a", 6)  # the installation's test page
INK = near("#111014", 6)         # our error page, like the connection page
ACCENT = near("#ff6b3d", 12)


class FailedLoads(AppTestCase):
    def error_page_shown(self, wid):
        image = self.x.image(wid)
        return image.fraction(INK) > 0.5 and image.count(ACCENT) > 200

    def test_a_server_that_comes_back_loads_by_itself(self):
        port = free_port()
        self.home.seed_settings(settings_json(f"http://127.0.0.1:{port}/app"))
        app = self.start()
        wid = self.main_window()
        wait_for(lambda: self.error_page_shown(wid), 30, "our error page, in ink and accent")
        self.x.screenshot(wid, "server-down")

        back = Installation(port=port)
        self.addCleanup(back.close)
        # Nobody touches anything: the automatic retry (2 s, then 4 s, ...) finds it.
        back.wait_request("/app", timeout=40)
        wait_for(lambda: self.x.image(wid).fraction(PAGE_GREEN) > 0.5, 30,
                 "the installation's page")
        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)

    def test_recargar_from_the_menu_goes_to_the_failed_address_at_once(self):
        port = free_port()
        # Until the installation is back, each attempt is taken and dropped, so that the test
        # sees the automatic ones: 2 s after the first failure, then 4 s, 8 s, ... The engine
        # may open two connections for one attempt; after five, the next attempt is 8 s away.
        down = Listener(port)
        self.addCleanup(down.close)
        self.home.seed_settings(settings_json(f"http://127.0.0.1:{port}/app"))
        self.start()
        wid = self.main_window()
        wait_for(lambda: self.error_page_shown(wid), 30, "our error page")
        wait_for(lambda: down.connections >= 5, 60, "the automatic attempts")
        down.close()

        back = Installation(port=port)
        self.addCleanup(back.close)
        # KIVO › Recargar with the keyboard: F10 opens the menu bar, Recargar is the second item.
        self.x.focus(wid)
        self.x.key("F10")
        self.x.key("Down")
        self.x.key("Down")
        self.x.key("Return")
        # Well before the next automatic attempt.
        back.wait_request("/app", timeout=min(1.5, 6 / TIME_FACTOR))
        wait_for(lambda: self.x.image(wid).fraction(PAGE_GREEN) > 0.5, 30,
                 "the installation's page")

    def test_a_page_that_stops_answering_can_be_loaded_again(self):
        self.server.routes["/bucle"] = (200, [("Content-Type", "text/html; charset=utf-8")],
                                        "<!doctype html><title>bucle</title><p>ocupada</p>"
                                        "<script>setTimeout(() => { for (;;) {} }, 300);"
                                        "</script>")
        self.home.seed_settings(settings_json(self.server.url + "/bucle"))
        self.start()
        wid = self.main_window()
        self.server.wait_request("/bucle")

        # The engine notices a stuck page once it has something to give it: a click, a key. The
        # page begins its loop a moment after it loads; until then the input is simply handled.
        def nudge():
            self.x.focus(wid)
            self.x.run("xdotool", "mousemove", "--window", str(wid), "300", "300", "click", "1")
            self.x.key("a")
            return self.x.windows("La página no responde")
        prompt = wait_for(nudge, 30, "the question about the stuck page", interval=2)[0]
        self.x.screenshot(prompt, "page-not-answering")
        # "Esperar" is the default; the user picks "Volver a cargar".
        self.x.focus(prompt)
        self.x.key("Tab")
        self.x.key("Return")
        self.server.wait_request("/bucle", after=1, timeout=20)
        wait_for(lambda: not self.x.windows("La página no responde"), 20, "the prompt to go")

    def test_a_certificate_trusted_once_is_trusted_after_a_restart_until_it_changes(self):
        certs = tempfile.mkdtemp(prefix="kivo-certs-")
        self.addCleanup(lambda: __import__("shutil").rmtree(certs, ignore_errors=True))
        secure = Installation(tls=self_signed_certificate(certs, "first"))
        self.addCleanup(secure.close)
        self.home.seed_settings(settings_json(secure.url))

        first = self.start()
        wid = self.main_window()
        wait_for(lambda: self.error_page_shown(wid), 30, "the certificate page")
        self.x.screenshot(wid, "untrusted-certificate")
        self.assertEqual(secure.count("/"), 0, "a request went through an untrusted connection")

        # "Ver certificado y continuar" is the page's second link; the native question follows.
        self.x.focus(wid)
        self.x.key("Tab")
        self.x.key("Tab")
        self.x.key("Return")
        dialog = self.x.wait_window("Certificado no fiable", timeout=15)
        self.x.screenshot(dialog, "certificate-question")
        # "Cancelar" is the default; the user moves to "Confiar y continuar" on purpose.
        self.x.focus(dialog)
        self.x.key("Tab")
        self.x.key("Return")
        secure.wait_request("/", timeout=15)
        wait_for(lambda: self.x.image(wid).fraction(PAGE_GREEN) > 0.5, 30,
                 "the installation's page over the trusted connection")
        self.x.close_window(wid)
        self.assertEqual(first.wait(30), 0)

        # The next start trusts it without a question.
        second = self.start()
        wid = self.main_window()
        secure.wait_request("/", timeout=30, after=1)
        wait_for(lambda: self.x.image(wid).fraction(PAGE_GREEN) > 0.5, 30,
                 "the installation's page after a restart")
        self.x.close_window(wid)
        self.assertEqual(second.wait(30), 0)

        # Another certificate for the same host is asked about again.
        secure.close()
        renewed = Installation(port=secure.port, tls=self_signed_certificate(certs, "second"))
        self.addCleanup(renewed.close)
        self.start()
        wid = self.main_window()
        wait_for(lambda: self.error_page_shown(wid), 30, "the certificate page again")
        self.assertEqual(renewed.count("/"), 0)
        # Asked in the words of a change, not of a first meeting.
        self.x.focus(wid)
        self.x.key("Tab")
        self.x.key("Tab")
        self.x.key("Return")
        dialog = self.x.wait_window("El certificado ha cambiado", timeout=15)
        self.x.screenshot(dialog, "certificate-changed-question")
        self.assertEqual(self.x.windows("Certificado no fiable"), [])

    def test_closing_the_window_while_its_certificate_question_is_up_ends_cleanly(self):
        certs = tempfile.mkdtemp(prefix="kivo-certs-")
        self.addCleanup(lambda: __import__("shutil").rmtree(certs, ignore_errors=True))
        secure = Installation(tls=self_signed_certificate(certs, "only"))
        self.addCleanup(secure.close)
        self.home.seed_settings(settings_json(secure.url))
        app = self.start()
        wid = self.main_window()
        wait_for(lambda: self.error_page_shown(wid), 30, "the certificate page")
        self.x.focus(wid)
        self.x.key("Tab")
        self.x.key("Tab")
        self.x.key("Return")
        self.x.wait_window("Certificado no fiable", timeout=15)
        # The question is modal for the page only: the window's close button still closes it,
        # and what the question would have done afterwards finds nothing freed.
        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0, app.stderr()[-2000:])
        self.assertEqual(secure.count("/"), 0)
        for report in ("AddressSanitizer", "runtime error"):
            self.assertNotIn(report, app.stderr())


if __name__ == "__main__":
    main()
