"""The files the real binary keeps for the user: answers that another writer of the profile puts
in the permissions file meanwhile are kept beside the instance's own, a trust that cannot be saved
still holds for the run and is said, and a site's zoom comes back after a restart until Ctrl+0
forgets it."""

import fcntl
import json
import os
import shutil
import tempfile

from harness import (AppTestCase, Installation, Timeout, main, near, self_signed_certificate,
                     settings_json, wait_for)

INK = near("#111014", 6)  # our error page

# A page that asks for a permission when the user types a key into it, once per key: "n" for
# notifications, "g" for the location. It reports each answer back, and that it is ready.
ASKING_PAGE = """<!doctype html><html lang=es><head><meta charset=utf-8><title>Permisos</title>
</head><body><h1>Permisos</h1><script>
function report(kind, value) { fetch('/answered?kind=' + kind + '&value=' + value); }
const typed = new Set();
addEventListener('keydown', (event) => {
  if (typed.has(event.key)) return;
  typed.add(event.key);
  if (event.key === 'n') Notification.requestPermission().then((p) => report('notifications', p));
  if (event.key === 'g') navigator.geolocation.getCurrentPosition(
      () => report('geolocation', 'position'), (error) => report('geolocation', error.code));
});
fetch('/ready');
</script></body></html>"""


class KeptFiles(AppTestCase):
    def data_file(self, name):
        return os.path.join(self.home.data, "com.mareloworks.kivo", name)

    def read_json(self, name):
        with open(self.data_file(name), encoding="utf-8") as f:
            return json.load(f)

    def start_on(self, installation, runtime):
        """An instance whose stored server is `installation`; its main window once the page is
        ready. Each instance gets a runtime folder of its own, as separate sessions would."""
        self.home.seed_settings('{"server_url": "%s"}' % installation.url)
        runtime_dir = os.path.join(self.home.root, runtime)
        os.makedirs(runtime_dir, mode=0o700, exist_ok=True)
        app = self.start(extra_env={"XDG_RUNTIME_DIR": runtime_dir})
        installation.wait_request("/ready")
        known = set(self.windows)
        wid = wait_for(lambda: [w for w in self.x.windows("KIVO")
                                if w not in known and self.x.geometry(w)[2] == 1280], 30,
                       "the new instance's main window")[0]
        self.windows.append(wid)
        return app, wid

    def answer(self, installation, wid, key, button, kind):
        """Types `key` into the window's page and answers the question that comes with the
        button's access key, until the page reports the answer: the question may ignore input
        for a moment after it shows."""
        done = installation.count("/answered")

        def asked():
            question = [w for w in self.x.windows("KIVO") if w not in self.windows]
            if not question:
                # Both main windows lie at the same place: this one goes on top, and a click on
                # its page gives the page the keyboard, which the window does not always hand
                # back to it once another process's window had it. Typed again until the
                # question shows.
                self.x.run("xdotool", "windowraise", str(wid))
                self.x.focus(wid)
                self.x.run("xdotool", "mousemove", "--window", str(wid), "300", "300", "click",
                           "1")
                self.x.key(key)
            return question
        question = wait_for(asked, 30, f"the question about {kind}", interval=1)[0]

        def answered():
            if installation.count("/answered") > done:
                return True
            if question in self.x.windows("KIVO"):
                self.x.focus(question)
                self.x.key(button)
            return False
        try:
            wait_for(answered, 30, f"the page to hear the answer about {kind}", interval=0.5)
        except Timeout:
            self.debug_shot(question, f"unanswered-{kind}")
            raise
        report = installation.requests_for("/answered")[done]["query"]
        self.assertEqual(report["kind"], [kind])
        return report["value"][0]

    def write_as_another_instance(self, origin, answers):
        """What another writer of the profile does (an instance of another session that shares
        this home): under the lock on the folder, the file read, changed and replaced whole."""
        folder = os.path.dirname(self.data_file("x"))
        os.makedirs(folder, exist_ok=True)
        lock = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(lock, fcntl.LOCK_EX)
            try:
                kept = self.read_json("site-permissions.json")
            except FileNotFoundError:
                kept = {"version": 1, "sites": {}}
            kept["sites"].setdefault(origin, {}).update(answers)
            temporary = self.data_file(".site-permissions.json.otra")
            with open(temporary, "w", encoding="utf-8") as f:
                json.dump(kept, f)
            os.replace(temporary, self.data_file("site-permissions.json"))
        finally:
            os.close(lock)  # closing releases the lock

    def test_answers_written_meanwhile_by_another_instance_are_kept(self):
        # One instance per profile is the rule, but a home shared between sessions can still
        # have two writers: each answer is merged with what the file holds by then.
        site = self.server
        site.routes["/"] = (200, [("Content-Type", "text/html; charset=utf-8")], ASKING_PAGE)
        site.routes["/ready"] = site.routes["/answered"] = (204, [], "")
        other = "http://127.0.0.1:1"
        self.windows = []
        app, wid = self.start_on(site, "run-1")

        # The instance read the file at start, before the other writer wrote anything: without a
        # merge, each of its writes would put back its old picture of the file.
        self.write_as_another_instance(other, {"notifications": "block"})
        self.assertEqual(self.answer(site, wid, "n", "alt+p", "notifications"), "granted")
        self.write_as_another_instance(other, {"geolocation": "allow"})
        self.assertEqual(self.answer(site, wid, "g", "alt+b", "geolocation"), "1")

        self.assertEqual(self.read_json("site-permissions.json")["sites"], {
            site.url: {"notifications": "allow", "geolocation": "block"},
            other: {"notifications": "block", "geolocation": "allow"},
        })
        # Nothing was set aside, and no temporary file is left beside the answers.
        self.assertEqual(sorted(n for n in os.listdir(os.path.dirname(
            self.data_file("x"))) if n.startswith((".site", "site"))), ["site-permissions.json"])

        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)

    def test_a_sites_zoom_comes_back_after_a_restart_until_ctrl_0(self):
        self.home.seed_settings('{"server_url": "%s"}' % self.server.url)
        app = self.start()
        wid = self.main_window()
        self.wait_viewport(1280, 820)

        # At 125 % the page has fewer CSS pixels across the same window.
        self.x.focus(wid)
        self.x.key("ctrl+plus")
        self.x.key("ctrl+plus")
        self.wait_viewport(1024, 656)
        self.assertEqual(self.read_json("site-zoom.json")["sites"], {self.server.url: 1.25})
        self.x.focus(wid)
        self.x.key("ctrl+q")
        self.assertEqual(app.wait(30), 0)

        reports = len(self.server.requests_for("/viewport"))
        app = self.start()
        wid = self.main_window()
        wait_for(lambda: len(self.server.requests_for("/viewport")) > reports, 30,
                 "the page to report its size after the restart")
        self.wait_viewport(1024, 656)
        self.assertEqual(self.server.requests_for("/viewport")[reports]["query"]["w"], ["1024"],
                         "the page was first shown at another zoom")

        self.x.focus(wid)
        self.x.key("ctrl+0")
        self.wait_viewport(1280, 820)
        self.assertEqual(self.read_json("site-zoom.json")["sites"], {})
        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)
        self.assertEqual(app.stderr(), "")

    def test_a_trust_that_cannot_be_saved_holds_for_the_run_and_is_said(self):
        certs = tempfile.mkdtemp(prefix="kivo-certs-")
        self.addCleanup(shutil.rmtree, certs, ignore_errors=True)
        secure = Installation(tls=self_signed_certificate(certs))
        self.addCleanup(secure.close)
        self.home.seed_settings(settings_json(secure.url))
        # Something in the file's place that no save can replace.
        os.makedirs(os.path.join(self.data_file("trusted-certificates.json"), "dentro"))

        app = self.start()
        wid = self.main_window()
        wait_for(lambda: self.x.image(wid).fraction(INK) > 0.5, 30, "the certificate page")
        # "Ver certificado y continuar", then "Confiar y continuar" in the native question.
        self.x.focus(wid)
        self.x.key("Tab")
        self.x.key("Tab")
        self.x.key("Return")
        dialog = self.x.wait_window("Certificado no fiable", timeout=15)
        self.x.focus(dialog)
        self.x.key("Tab")
        self.x.key("Return")

        # The page loads over the trusted connection, below a notice bar that takes some of
        # the window's height.
        secure.wait_request("/", timeout=15)
        report = secure.wait_request("/viewport")
        wait_for(lambda: int(secure.requests_for("/viewport")[-1]["query"]["h"][0]) < 800, 30,
                 "the notice bar above the page")
        self.assertEqual(report["query"]["w"], ["1280"])
        self.debug_shot(wid, "trust-not-saved")
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.data_file("x")))).count(
            "trusted-certificates.json"), 1)
        self.assertTrue(os.path.isdir(self.data_file("trusted-certificates.json")))
        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)


if __name__ == "__main__":
    main()
