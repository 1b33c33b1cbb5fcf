"""The real binary with unusual settings files: a named pipe, a file kept elsewhere behind a
symbolic link, and a save under a file-size limit."""

import os
import resource
import stat

from harness import AppTestCase, focus_ring, main, near, settings_json, wait_for

ERROR_BOX = near("#fbe9ed", 3)


class SettingsFile(AppTestCase):
    def onboarding_ready(self):
        """The onboarding window once its page has put the focus in the address field."""
        wid = self.x.wait_window("KIVO", timeout=30)
        self.x.focus(wid)
        try:
            wait_for(lambda: self.x.image(wid).count(focus_ring) > 800, 30,
                     "the connection page with the focus in its address field")
        except AssertionError:
            self.debug_shot(wid, "not-ready")
            raise
        return wid

    def connect(self, wid):
        self.x.type(f"http://127.0.0.1:{self.server.port}/")
        self.x.key("Return")

    def test_a_named_pipe_holds_no_address_and_start_up_does_not_wait_for_it(self):
        os.makedirs(self.home.app_config_dir)
        os.mkfifo(self.home.settings_file, 0o600)
        app = self.start()
        # Reading the pipe would block start-up for good: no window would ever show.
        wid = self.onboarding_ready()
        self.assertEqual(self.x.named_toplevels(), ["KIVO"])
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.home.settings_file).st_mode))

        self.x.close_window(wid)
        self.assertEqual(app.wait(30), 0)
        self.assertEqual(app.stderr(), "")

    def test_a_linked_settings_file_stays_linked_and_keeps_its_permissions(self):
        dotfiles = os.path.join(self.home.root, "dotfiles")
        os.makedirs(dotfiles)
        target = os.path.join(dotfiles, "kivo.json")
        with open(target, "w", encoding="utf-8") as f:
            f.write('{"server_url": ""}')
        os.chmod(target, 0o600)
        os.makedirs(self.home.app_config_dir)
        os.symlink(os.path.relpath(target, self.home.app_config_dir), self.home.settings_file)

        app = self.start()
        onboarding = self.onboarding_ready()
        self.connect(onboarding)
        self.server.wait_request("/")
        wait_for(lambda: onboarding not in self.x.windows("KIVO"), 30,
                 "the onboarding window to close")

        self.assertTrue(os.path.islink(self.home.settings_file), "the link was replaced")
        self.assertEqual(os.path.realpath(self.home.settings_file), os.path.realpath(target))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), settings_json(self.server.url).encode())
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o600)
        self.assertEqual(sorted(os.listdir(dotfiles)), ["kivo.json"])
        self.assertEqual(sorted(os.listdir(self.home.app_config_dir)), ["settings.json"])

        self.x.close_window(self.main_window())
        self.assertEqual(app.wait(30), 0)

    def test_a_save_beyond_the_file_size_limit_is_reported_and_the_app_lives_on(self):
        app = self.start()
        onboarding = self.onboarding_ready()
        # From now on the process may write files of 20 bytes at most; the settings need 50.
        _, hard = resource.prlimit(app.proc.pid, resource.RLIMIT_FSIZE)
        resource.prlimit(app.proc.pid, resource.RLIMIT_FSIZE, (20, hard))
        self.connect(onboarding)

        def error_shown_or_ended():
            return not app.running() or self.x.image(onboarding).count(ERROR_BOX) > 2000
        try:
            wait_for(error_shown_or_ended, 30, "the page's error box")
        except AssertionError:
            self.debug_shot(onboarding, "no-error")
            raise
        self.assertTrue(app.running(), "the write past the limit ended the application")
        self.assertEqual(self.x.windows("KIVO"), [onboarding])
        self.assertEqual(self.server.count("/"), 0)
        # Nothing was stored, and the half-written temporary file is gone.
        self.assertEqual(os.listdir(self.home.app_config_dir), [])

        self.x.close_window(onboarding)
        self.assertEqual(app.wait(30), 0)


if __name__ == "__main__":
    main()
