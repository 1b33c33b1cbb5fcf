#!/usr/bin/env python3
"""Soak benchmark: what a long day leaves in KIVO Desktop's process, next to surf doing the same
window cycles.

Each run starts one program on a private Xvfb display, pointed at a loopback page that this script
serves, and drives one kind of cycle with real keys and clicks (xdotool), many times over:

- switch (ours): the menu's "Cambiar servidor…", the other loopback address typed into the
  connection window, Enter; the connection window closes and the main window loads the page
  from the other address (127.0.0.1 and 127.0.0.2 take turns).
- popup: a click on the page's link to a new window; the page in the window closes it again
  (ours only: in surf the page's window.close() left such a window open).
- reload: the program's reload (our menu's "Recargar", surf's Ctrl+R).

After a warm-up, and then every --every cycles, it samples the program's own process (the UI
process): open descriptors, threads and resident memory. The report gives, per run, the figures
after the warm-up and at the end, and their growth per 100 cycles (from a least-squares line
through the samples). See bench/README.md.
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from process_tree import become_subreaper, end_all, start_xvfb, stop_xvfb
from startup import environment, machine, package_version, webkit_api

ROOT = Path(__file__).resolve().parent.parent
SETTINGS_DIR = "com.mareloworks.kivo"
HOSTS = ("127.0.0.1", "127.0.0.2")

MAIN_PAGE = b"""<!doctype html><meta charset="utf-8"><title>Soak</title>
<style>html, body { margin: 0; height: 100% } a { position: fixed; inset: 0; background: #eef }</style>
<a href="/ventana" target="_blank">Abrir una ventana</a>"""
# Closes itself once shown: a window opened by a link, with one page in its history.
POPUP_PAGE = b"""<!doctype html><meta charset="utf-8"><title>Ventana</title><p>Ventana</p>
<script>setTimeout(() => window.close(), 100);</script>"""


class Pages:
    """The loopback page on two addresses (two sites) at one port, counting what it serves."""

    def __init__(self):
        self._changed = threading.Condition()
        self._served = Counter()
        pages = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                path = self.path.split("?")[0]
                body = {"/": MAIN_PAGE, "/ventana": POPUP_PAGE}.get(path, b"")
                self.send_response(200 if body else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)
                with pages._changed:
                    pages._served[(self.server.server_address[0], path)] += 1
                    pages._changed.notify_all()

            def log_message(self, *args):
                pass

        self.servers = [ThreadingHTTPServer((HOSTS[0], 0), Handler)]
        self.port = self.servers[0].server_address[1]
        self.servers.append(ThreadingHTTPServer((HOSTS[1], self.port), Handler))
        for server in self.servers:
            server.daemon_threads = True
            threading.Thread(target=server.serve_forever, daemon=True).start()

    def url(self, host):
        return f"http://{host}:{self.port}/"

    def served(self, host, path):
        with self._changed:
            return self._served[(host, path)]

    def wait(self, host, path, more_than, timeout):
        with self._changed:
            return self._changed.wait_for(lambda: self._served[(host, path)] > more_than, timeout)

    def shutdown(self):
        for server in self.servers:
            server.shutdown()


# --- the display ----------------------------------------------------------------------------


def xdotool(*args, env):
    out = subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True)
    return out.stdout.split()


def windows(env, name, pid=None):
    """Shown windows whose title matches `name` (a regular expression)."""
    args = ["search", "--onlyvisible"] + (["--pid", str(pid)] if pid else []) + ["--name", name]
    return xdotool(*args, env=env)


def key_names(text):
    """The keys that type an address on a US layout."""
    names = {":": "shift+semicolon", "/": "slash", ".": "period", "-": "minus"}
    return [names.get(char, char) for char in text]


def wait_for(condition, timeout, step=0.02):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


# --- the programs and their cycles ----------------------------------------------------------


class Failed(Exception):
    """A cycle that did not complete, and the step where it stopped."""


class Run:
    """One program under test, started on the page at the first address."""

    def __init__(self, app, options, pages, display, work):
        self.app = app
        self.pages = pages
        self.home = Path(tempfile.mkdtemp(prefix=f"{app}-", dir=work))
        self.env = environment(self.home, display)
        url = pages.url(HOSTS[0])
        if app == "ours":
            settings = self.home / "config" / SETTINGS_DIR
            settings.mkdir(parents=True)
            (settings / "settings.json").write_text(json.dumps({"server_url": url.rstrip("/")}))
            argv = [options.ours]
        else:
            argv = [options.surf, url]
        self.host = HOSTS[0]
        self.log = open(self.home / "output.log", "wb")
        self.process = subprocess.Popen(argv, env=self.env, cwd=self.home,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        if not pages.wait(self.host, "/", 0, options.timeout):
            raise RuntimeError(f"{app}: the page was not asked for within {options.timeout} s")
        if not wait_for(lambda: self.main_window() is not None, options.timeout):
            raise RuntimeError(f"{app}: no main window within {options.timeout} s")
        time.sleep(1)  # the page has drawn

    def main_window(self):
        found = windows(self.env, "^KIVO$") if self.app == "ours" else windows(
            self.env, "Soak", pid=self.process.pid)
        return found[0] if found else None

    def wait_main_window(self, timeout):
        found = []
        if not wait_for(lambda: found.append(self.main_window()) or found[-1] is not None,
                        timeout):
            raise Failed("no main window")
        return found[-1]

    def keys(self, window, *keys):
        xdotool("windowfocus", "--sync", window, "key", "--clearmodifiers", *keys, env=self.env)

    def switch(self, timeout):
        """Cambiar servidor…, the other address, Enter: the main window shows the other site."""
        target = HOSTS[1] if self.host == HOSTS[0] else HOSTS[0]
        before = self.pages.served(target, "/")
        self.change_server(self.pages.url(target), timeout)
        # Keys typed while the connection page loads can be lost, and what is left may still be
        # an address (`ttp//127.0.0.1:…`).
        if self.saved_server() != self.pages.url(target).rstrip("/"):
            raise Failed(f"{target} was not saved but {self.saved_server()}")
        if not self.pages.wait(target, "/", before, timeout):
            raise Failed(f"the page at {target} was not asked for")
        self.host = target

    def change_server(self, url, timeout):
        self.keys(self.wait_main_window(timeout), "F10", "Down", "Return")
        if not wait_for(lambda: windows(self.env, "Cambiar servidor"), timeout):
            raise Failed("the connection window did not open")
        # The page fills the field with the stored address and selects it once it has loaded, and
        # no request tells when; keys typed before that are lost or mixed in (`ttp//127.0.0.1:…`
        # was saved). First only the host's last digit changes (127.0.0.1 and .2 take turns); if
        # the window stays, the fill has come since, and the whole address is typed again.
        prefix = "http://127.0.0."
        if not (self.saved_server() or "").startswith(prefix) or not url.startswith(prefix):
            raise Failed(f"not a loopback address: {self.saved_server()}")
        time.sleep(1.5)
        edits = [["Home", *["Right"] * len(prefix), "Delete", url[len(prefix)]],
                 ["ctrl+a", "BackSpace", *key_names(url)]]
        for keys in edits:
            settings = windows(self.env, "Cambiar servidor")
            if not settings:
                raise Failed("the connection window went by itself")
            # The first key after the focus moves was sometimes lost: End goes first, for nothing.
            xdotool("windowfocus", "--sync", settings[0], "sleep", "0.2", "key", "--delay", "60",
                    "End", *keys, env=self.env)
            time.sleep(0.3)
            xdotool("key", "Return", env=self.env)
            if wait_for(lambda: not windows(self.env, "Cambiar servidor"), 5):
                return
        raise Failed("the connection window stayed")

    def saved_server(self):
        settings = self.home / "config" / SETTINGS_DIR / "settings.json"
        try:
            return json.loads(settings.read_text()).get("server_url", "").rstrip("/")
        except (OSError, ValueError):
            return None

    def popup(self, timeout):
        """A click on the page's link: a window opens, and its page closes it."""
        before = self.pages.served(self.host, "/ventana")
        # A click that lands while the last window is still going away is lost; click again.
        for _ in range(3):
            window = self.wait_main_window(timeout)
            xdotool("windowfocus", "--sync", window, "mousemove", "--window", window, "400",
                    "300", "click", "1", env=self.env)
            if self.pages.wait(self.host, "/ventana", before, timeout / 3):
                break
        else:
            raise Failed("the window's page was not asked for")
        if not wait_for(lambda: not windows(self.env, "Ventana"), timeout):
            raise Failed("the window did not close")

    def reload(self, timeout):
        before = self.pages.served(self.host, "/")
        if self.app == "ours":
            self.keys(self.wait_main_window(timeout), "F10", "Down", "Down", "Return")
        else:
            self.keys(self.wait_main_window(timeout), "ctrl+r")
        if not self.pages.wait(self.host, "/", before, timeout):
            raise Failed("the page was not asked for again")

    def sample(self):
        """The UI process: open descriptors, threads, resident memory (MiB)."""
        proc = Path("/proc", str(self.process.pid))
        rss_kib = next(int(line.split()[1]) for line in (proc / "status").read_text().splitlines()
                       if line.startswith("VmRSS:"))
        return {"fds": len(os.listdir(proc / "fd")), "threads": len(os.listdir(proc / "task")),
                "rss": rss_kib / 1024}

    def end(self, exclude, grace):
        ended = end_all(exclude, grace)
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)
        return ended


def slope_per_100(points):
    """Least-squares growth per 100 cycles through (cycle, value) points."""
    if len(points) < 2:
        return float("nan")
    n = len(points)
    mean_x = sum(x for x, _ in points) / n
    mean_y = sum(y for _, y in points) / n
    spread = sum((x - mean_x) ** 2 for x, _ in points)
    return 100 * sum((x - mean_x) * (y - mean_y) for x, y in points) / spread if spread else 0.0


def soak(app, kind, options, pages, display, work, exclude):
    run = Run(app, options, pages, display, work)
    cycle = getattr(run, kind)
    samples = []
    try:
        for number in range(1, options.warmup + options.cycles + 1):
            try:
                cycle(options.timeout)
            except Failed as failure:
                raise RuntimeError(f"{app} {kind}: cycle {number}: {failure}") from None
            counted = number - options.warmup
            if counted == 0 or (counted > 0 and counted % options.every == 0):
                time.sleep(options.settle)
                samples.append((counted, run.sample()))
                figures = samples[-1][1]
                print(f"{app} {kind} {counted}/{options.cycles}: {figures['fds']} fds, "
                      f"{figures['threads']} threads, {figures['rss']:.1f} MiB", file=sys.stderr,
                      flush=True)
    finally:
        if not run.end(exclude, options.grace):
            print(f"{app} {kind}: some processes did not end", file=sys.stderr)
    return samples


def report(results, options):
    head = ["program", "cycle", "cycles", "fds after warm-up → end", "fds per 100",
            "threads after warm-up → end", "threads per 100", "RSS after warm-up → end (MiB)",
            "RSS per 100 (MiB)"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for (app, kind), samples in results.items():
        first, last = samples[0][1], samples[-1][1]
        row = [app, kind, str(samples[-1][0])]
        for key, fmt in (("fds", "{:.0f}"), ("threads", "{:.0f}"), ("rss", "{:.1f}")):
            slope = slope_per_100([(x, s[key]) for x, s in samples])
            row += [f"{fmt.format(first[key])} → {fmt.format(last[key])}",
                    ("+" if slope > 0 else "") + f"{slope:.2f}"]
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cycles", type=int, default=1000, help="counted cycles (default 1000)")
    parser.add_argument("--warmup", type=int, default=50,
                        help="cycles run first and not counted (default 50)")
    parser.add_argument("--every", type=int, default=100,
                        help="cycles between samples (default 100)")
    parser.add_argument("--runs", default="ours:switch,ours:popup,ours:reload,surf:reload",
                        help="program:cycle pairs, comma-separated (default: every one)")
    parser.add_argument("--ours", default=str(ROOT / "build" / "release" / "kivo-desktop"))
    parser.add_argument("--surf", default="surf")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="idle seconds before each sample (default 1)")
    parser.add_argument("--timeout", type=float, default=30,
                        help="seconds a step may take before the run fails (default 30)")
    parser.add_argument("--grace", type=float, default=5,
                        help="seconds between SIGTERM and SIGKILL when ending a run (default 5)")
    options = parser.parse_args()
    options.runs = [tuple(pair.split(":")) for pair in options.runs.split(",") if pair]
    options.ours = shutil.which(options.ours) and os.path.abspath(shutil.which(options.ours))
    for app, kind in options.runs:
        if (app, kind) not in {("ours", "switch"), ("ours", "popup"), ("ours", "reload"),
                               ("surf", "reload")}:
            parser.error(f"--runs: {app}:{kind} is not one of the runs")
        if not getattr(options, app) or not shutil.which(getattr(options, app)):
            parser.error(f"{app}: {getattr(options, app)} not found")
    return options


def main():
    options = parse_arguments()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    become_subreaper()
    work = Path(tempfile.mkdtemp(prefix="kivo-soak-bench-"))
    pages = Pages()
    xvfb, display = start_xvfb()
    exclude = {xvfb.pid}
    began = datetime.datetime.now().astimezone()
    load_before = os.getloadavg()
    results = {}
    try:
        for app, kind in options.runs:
            results[(app, kind)] = soak(app, kind, options, pages, display, work, exclude)
    finally:
        end_all(exclude, options.grace)
        stop_xvfb(xvfb)
        pages.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    load_after = os.getloadavg()
    print(f"# Soak: {options.cycles} cycles after {options.warmup} of warm-up, sampled every "
          f"{options.every}\n")
    print(f"- date: {began:%Y-%m-%d %H:%M %Z}; machine: {machine()}; {platform.platform()}")
    print(f"- load average (1 min) before/after: {load_before[0]:.2f} / {load_after[0]:.2f}")
    print(f"- ours: {options.ours} ({webkit_api(options.ours)})")
    if any(app == "surf" for app, _ in options.runs):
        print(f"- surf: Debian package {package_version('surf')}")
    print()
    print(report(results, options))
    return 0


if __name__ == "__main__":
    sys.exit(main())
