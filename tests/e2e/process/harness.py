"""Drives the real kivo-desktop binary from outside: a private X display, a throw-away home,
a stand-in installation over HTTP, a recording browser opener, and X11 helpers to find, size,
screenshot, type into and close its windows. Standard library only (ctypes for one X call).
"""

import ctypes
import ctypes.util
import http.server
import json
import os
import re
import select
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

BINARY = os.environ.get("KIVO_BINARY", "")
ARTIFACTS = (os.environ.get("KIVO_ARTIFACTS")
             or os.path.join(tempfile.gettempdir(), "kivo-e2e-artifacts"))
# Screenshots are also kept here so that people can look at them after a run.
SHOTS_COPY = os.environ.get("KIVO_SHOTS_COPY", "/tmp/kivo-shots")

CONFIG_DIR_NAME = "com.mareloworks.kivo"

# Every wait below is multiplied by this: a slow machine or a sanitizer build sets it higher
# (CMake passes KIVO_TEST_TIME_FACTOR to the tests; the C++ fixtures read it too).
TIME_FACTOR = max(1.0, float(os.environ.get("KIVO_TEST_TIME_FACTOR") or 1))


def scaled(seconds):
    """A wait of `seconds` on a quiet machine, as long as it needs to be on this one."""
    return seconds * TIME_FACTOR


class Timeout(AssertionError):
    pass


def wait_for(predicate, timeout, what, interval=0.1):
    """Polls predicate until it returns something truthy; fails naming `what` after timeout s
    (scaled)."""
    timeout = scaled(timeout)
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


# --------------------------------------------------------------------------------------------
# X display


class Xvfb:
    """A private X server, so that windows of concurrently running tests never mix."""

    def __init__(self, width=1920, height=1080):
        self.size = (width, height)
        read_fd, write_fd = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=self.log, stderr=subprocess.STDOUT)
        os.close(write_fd)
        # Xvfb writes its display number and a line feed to the descriptor once it is ready.
        number = b""
        deadline = time.monotonic() + scaled(20)
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                    raise RuntimeError(f"Xvfb did not report a display within {scaled(20):g} s")
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise RuntimeError("Xvfb ended before reporting a display")
                number += chunk
        except RuntimeError:
            self.close()
            raise
        finally:
            os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def describe(self):
        """Whether the server still runs, and the end of what it printed."""
        state = "running" if self.proc.poll() is None else f"ended with {self.proc.returncode}"
        self.log.seek(0)
        tail = self.log.read().decode("utf-8", errors="replace")[-600:]
        return f"{self.display} {state}, log: {tail!r}"

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class X:
    """xdotool and ImageMagick against one display."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *args, check=True, timeout=15):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                timeout=scaled(timeout))
        if check and result.returncode != 0:
            raise AssertionError(f"{args[0]} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def windows(self, title):
        """Ids of the mapped windows whose title is exactly `title`."""
        pattern = "^" + "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in title) + "$"
        result = self.run("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
        return [int(line) for line in result.stdout.split()]

    def named_toplevels(self):
        """Titles of all mapped top-level windows that have a title, sorted."""
        result = self.run("xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ".",
                          check=False)
        names = []
        for wid in result.stdout.split():
            name = self.run("xdotool", "getwindowname", wid, check=False)
            if name.returncode == 0 and name.stdout.strip("\n"):
                names.append(name.stdout.rstrip("\n"))
        return sorted(names)

    def wait_window(self, title, timeout=30, predicate=None):
        """The id of a mapped window titled `title` (and satisfying predicate, if given)."""
        def find():
            for wid in self.windows(title):
                if predicate is None or predicate(wid):
                    return wid
            return None
        return wait_for(find, timeout, f"a window titled {title!r}", interval=0.2)

    def geometry(self, wid):
        """(x, y, width, height) of a window, as the X server has it."""
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(wid)).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def size_hints(self, wid):
        """The window's WM_NORMAL_HINTS as xprop prints them: {'min': (w, h), 'max': (w, h)}."""
        out = self.run("xprop", "-id", str(wid), "WM_NORMAL_HINTS").stdout
        hints = {}
        for line in out.splitlines():
            line = line.strip()
            for key, label in (("min", "program specified minimum size:"),
                               ("max", "program specified maximum size:")):
                if line.startswith(label):
                    w, h = line[len(label):].split("by")
                    hints[key] = (int(w), int(h))
        return hints

    def focus(self, wid):
        # No window manager runs here: give the X input focus directly.
        self.run("xdotool", "windowfocus", "--sync", str(wid), timeout=10)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "40", text, timeout=60)

    def key(self, *keys):
        # Through XTEST to the focused window: GTK does not run menu accelerators for the
        # synthetic events that `xdotool key --window` sends.
        self.run("xdotool", "key", "--clearmodifiers", *keys)

    def close_window(self, wid):
        """Asks the window to close as a window manager does for a click on its close button."""
        send_wm_delete(self.display, wid)

    def screenshot(self, wid, name):
        """Writes a PNG of the window to the artifacts directory (and the shared copy)."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name + ".png")
        self.run("import", "-window", str(wid), "png:" + path, timeout=30)
        try:
            os.makedirs(SHOTS_COPY, exist_ok=True)
            shutil.copyfile(path, os.path.join(SHOTS_COPY, name + ".png"))
        except OSError:
            pass
        return path

    def image(self, wid):
        """The window's current content as an Image."""
        result = subprocess.run(["import", "-window", str(wid), "-depth", "8", "ppm:-"],
                                env=self.env, capture_output=True, timeout=scaled(30))
        if result.returncode != 0:
            raise AssertionError("import failed: " + result.stderr.decode(errors="replace"))
        # Binary PPM: "P6", width, height, maximum value, one white-space byte, then RGB.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", result.stdout)
        if not header:
            raise AssertionError(f"unexpected screenshot header {result.stdout[:20]!r}")
        width, height = int(header.group(1)), int(header.group(2))
        data = result.stdout[header.end():]
        if len(data) != width * height * 3:
            raise AssertionError(f"screenshot of {len(data)} bytes for {width}x{height}")
        return Image(width, height, data)


class Image:
    """Raw RGB pixels of a window, with the few measurements the tests need."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def count(self, test, top=0, bottom=None):
        """How many pixels of rows top..bottom satisfy test(r, g, b)."""
        bottom = self.height if bottom is None else bottom
        data = self.data
        count = 0
        for i in range(top * self.width * 3, bottom * self.width * 3, 3):
            if test(data[i], data[i + 1], data[i + 2]):
                count += 1
        return count

    def fraction(self, test, top=0, bottom=None):
        bottom = self.height if bottom is None else bottom
        return self.count(test, top, bottom) / max(1, (bottom - top) * self.width)

    def first_row(self, test, share=0.9):
        """The first row in which at least `share` of the pixels satisfy test, or None."""
        for y in range(self.height):
            if self.fraction(test, y, y + 1) >= share:
                return y
        return None


def near(colour, tolerance):
    """A pixel test: each channel within tolerance of colour, given as "#rrggbb"."""
    r0, g0, b0 = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return lambda r, g, b: (abs(r - r0) <= tolerance and abs(g - g0) <= tolerance
                            and abs(b - b0) <= tolerance)


def dark(r, g, b):
    return r < 70 and g < 70 and b < 70


def focus_ring(r, g, b):
    """The accent at about 13 % over the white card: the ring around a focused address field."""
    return r >= 250 and 226 <= g <= 244 and 220 <= b <= 238


_ClientMessageData = ctypes.c_long * 5


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", _ClientMessageData)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_wm_delete(display, wid):
    """Sends WM_PROTOCOLS/WM_DELETE_WINDOW to a window: what a window manager's close does.

    xdotool's windowclose destroys the X window behind the toolkit's back instead, which no
    user can do, so it would not test the application's own close handling.
    """
    libx11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    libx11.XOpenDisplay.restype = ctypes.c_void_p
    libx11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    libx11.XInternAtom.restype = ctypes.c_ulong
    libx11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    libx11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                  ctypes.POINTER(_XEvent)]
    libx11.XFlush.argtypes = [ctypes.c_void_p]
    libx11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = libx11.XOpenDisplay(display.encode())
    if not dpy:
        raise AssertionError(f"cannot open display {display}")
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.send_event = 1
        event.xclient.display = dpy
        event.xclient.window = wid
        event.xclient.message_type = libx11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = libx11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not libx11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(event)):
            raise AssertionError("XSendEvent failed")
        libx11.XFlush(dpy)
    finally:
        libx11.XCloseDisplay(dpy)


# --------------------------------------------------------------------------------------------
# Stand-in installation


class Installation:
    """A small HTTP server on 127.0.0.1 playing the customer's KIVO installation.

    Records every request (method, path, query, headers). `routes` maps a path to
    (status, headers, body); any other path gets the default page. The default page reports
    its viewport size to /viewport so that a test learns the webview's real content size.
    """

    PAGE = ("<!doctype html><html lang=es><head><meta charset=utf-8><title>Instalación</title>"
            "</head><body style='margin:0;background:#1d6b3a'>"
            "<h1 style='color:#fff'>Instalación de prueba</h1>"
            "<script src='/report.js'></script></body></html>")
    REPORT_JS = ("function kivoReport() {\n"
                 "  fetch('/viewport?w=' + window.innerWidth + '&h=' + window.innerHeight);\n"
                 "}\n"
                 "kivoReport();\n"
                 "window.addEventListener('resize', kivoReport);\n")

    def __init__(self, default_headers=None, port=0, tls=None):
        """`port` 0 takes a free one; `tls` is (certificate file, key file) for HTTPS."""
        self.requests = []
        self.lock = threading.Lock()
        self.routes = {}
        self.default_headers = list(default_headers or [])
        installation = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                parsed = urllib.parse.urlsplit(self.path)
                with installation.lock:
                    installation.requests.append({
                        "method": "GET", "path": parsed.path,
                        "query": urllib.parse.parse_qs(parsed.query),
                        "headers": {k.lower(): v for k, v in self.headers.items()},
                    })
                    route = installation.routes.get(parsed.path)
                    default_headers = list(installation.default_headers)
                if route is None:
                    if parsed.path == "/report.js":
                        route = (200, [("Content-Type", "text/javascript")],
                                 installation.REPORT_JS)
                    elif parsed.path in ("/viewport", "/favicon.ico"):
                        route = (204, [], "")
                    else:
                        route = (200, [("Content-Type", "text/html; charset=utf-8")]
                                 + default_headers, installation.PAGE)
                status, headers, body = route
                payload = body.encode() if isinstance(body, str) else body
                self.send_response(status)
                for name, value in headers:
                    self.send_header(name, value)
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(payload)))
                self.end_headers()
                if status != 204:
                    self.wfile.write(payload)

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def process_request(self, request, client_address):
                with installation.lock:
                    installation.connections += 1
                super().process_request(request, client_address)

        self.connections = 0
        self.server = Server(("127.0.0.1", port), Handler)
        self.port = self.server.server_address[1]
        scheme = "http"
        if tls is not None:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*tls)
            self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
            scheme = "https"
        self.url = f"{scheme}://127.0.0.1:{self.port}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def requests_for(self, path):
        with self.lock:
            return [r for r in self.requests if r["path"] == path]

    def count(self, path):
        return len(self.requests_for(path))

    def wait_request(self, path, timeout=30, after=0):
        """The (after+1)-th request for path."""
        return wait_for(lambda: self.requests_for(path)[after:after + 1], timeout,
                        f"request number {after + 1} for {path} on the installation")[0]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def free_port():
    """A port on 127.0.0.1 that nothing listens on now."""
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def self_signed_certificate(directory, name="cert"):
    """A new self-signed certificate for 127.0.0.1, made with openssl: (cert file, key file)."""
    cert = os.path.join(directory, f"{name}.pem")
    key = os.path.join(directory, f"{name}.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True, timeout=60)
    return cert, key


class Listener:
    """Accepts and counts TCP connections on a fixed local port (both loopback families)."""

    def __init__(self, port):
        self.port = port
        self.connections = 0
        self.sockets = []
        self.threads = []
        self.stop = threading.Event()
        for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
            try:
                sock = socket.socket(family, socket.SOCK_STREAM)
            except OSError:
                continue
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                sock.bind((host, port))
            except OSError as error:
                sock.close()
                if family == socket.AF_INET:
                    self.close()
                    raise AssertionError(f"cannot listen on {host}:{port}: {error}")
                continue  # no IPv6 loopback here
            sock.listen(16)
            sock.settimeout(0.2)
            self.sockets.append(sock)
            thread = threading.Thread(target=self._accept, args=(sock,), daemon=True)
            thread.start()
            self.threads.append(thread)

    def _accept(self, sock):
        while not self.stop.is_set():
            try:
                conn, _ = sock.accept()
            except (socket.timeout, OSError):
                continue
            self.connections += 1
            conn.close()

    def close(self):
        """Stops listening; the port is free again when this returns."""
        self.stop.set()
        for thread in self.threads:
            thread.join()  # an accept still waiting would keep the socket listening
        for sock in self.sockets:
            sock.close()


# --------------------------------------------------------------------------------------------
# The application


class Home:
    """A throw-away home directory with the XDG directories under it, and a recording opener."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.config = os.path.join(self.root, ".config")
        self.data = os.path.join(self.root, ".local", "share")
        self.cache = os.path.join(self.root, ".cache")
        self.runtime = os.path.join(self.root, "run")
        self.bin = os.path.join(self.root, "bin")
        self.opener_log = os.path.join(self.root, "xdg-open.log")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(self.bin)
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            # One line per call, its arguments separated by NUL bytes.
            f.write("#!/bin/sh\n"
                    f"{{ printf '%s\\0' \"$@\"; printf '\\n'; }} >> '{self.opener_log}'\n")
        os.chmod(opener, 0o755)

    @property
    def app_config_dir(self):
        return os.path.join(self.config, CONFIG_DIR_NAME)

    @property
    def settings_file(self):
        return os.path.join(self.app_config_dir, "settings.json")

    def seed_settings(self, text):
        os.makedirs(self.app_config_dir, exist_ok=True)
        with open(self.settings_file, "w", encoding="utf-8") as f:
            f.write(text)

    def opener_calls(self):
        try:
            with open(self.opener_log, "rb") as f:
                return [line.rstrip(b"\0").decode().split("\0") for line in f.read().splitlines()]
        except FileNotFoundError:
            return []

    def environment(self, display):
        env = {
            "HOME": self.root,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": self.data,
            "XDG_CACHE_HOME": self.cache,
            "XDG_RUNTIME_DIR": self.runtime,
            "PATH": self.bin + ":/usr/local/bin:/usr/bin:/bin",
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
        }
        if display is not None:
            env["DISPLAY"] = display
        # A binary built with the sanitizers is run with the options the test run was given.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return env

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class App:
    """One run of the binary; stdout and stderr go to files in the home."""

    def __init__(self, home, display, extra_env=None):
        if not BINARY or not os.access(BINARY, os.X_OK):
            raise AssertionError(f"KIVO_BINARY is not an executable: {BINARY!r}")
        env = home.environment(display)
        env.update(extra_env or {})
        self.home = home
        runs = len([n for n in os.listdir(home.root) if n.startswith("stderr")])
        self.stdout_path = os.path.join(home.root, f"stdout.{runs}")
        self.stderr_path = os.path.join(home.root, f"stderr.{runs}")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([BINARY], env=env, cwd=home.root, stdout=out,
                                         stderr=err, stdin=subprocess.DEVNULL,
                                         start_new_session=True)

    def wait(self, timeout=30):
        try:
            return self.proc.wait(scaled(timeout))
        except subprocess.TimeoutExpired:
            raise Timeout(f"the application did not end within {scaled(timeout):g} s")

    def running(self):
        return self.proc.poll() is None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, 9)
            except ProcessLookupError:
                pass
            self.proc.wait()
        else:
            # WebKit's helper processes share the session; make sure none outlives the test.
            try:
                os.killpg(self.proc.pid, 9)
            except ProcessLookupError:
                pass


def settings_json(url):
    """The exact bytes the application writes for a stored address."""
    return "{\n  \"server_url\": " + json.dumps(url) + "\n}"


class AppTestCase(unittest.TestCase):
    """Gives each test its own display, home and installation, and cleans all up."""

    def setUp(self):
        if not BINARY:
            self.fail("KIVO_BINARY is not set")
        self.xvfb = Xvfb()
        self.addCleanup(self.xvfb.close)
        self.x = X(self.xvfb.display)
        self.home = Home()
        self.addCleanup(self.home.remove)
        self.server = Installation()
        self.addCleanup(self.server.close)
        self.apps = []

    def start(self, display="default", extra_env=None):
        app = App(self.home, self.xvfb.display if display == "default" else display, extra_env)
        self.apps.append(app)
        self.addCleanup(app.kill)
        self.addCleanup(self._describe_on_failure, app)
        return app

    def _describe_on_failure(self, app):
        """After a failure, says what became of the run: a hang and a crash look alike otherwise."""
        result = getattr(self._outcome, "result", None)
        failed = result is not None and any(
            test is self for test, _ in [*result.failures, *result.errors])
        if not failed:
            return
        state = "still running" if app.running() else f"ended with {app.proc.returncode}"
        sys.stderr.write(f"\n[{self.id()}] application run {app.stderr_path}: {state}; "
                         f"stderr: {app.stderr()!r}; X server: {self.xvfb.describe()}\n")

    def wait_viewport(self, width, height):
        """Waits until the installation's page reports this viewport (its latest report)."""
        def latest():
            reports = self.server.requests_for("/viewport")
            return reports and (reports[-1]["query"]["w"][0],
                                reports[-1]["query"]["h"][0]) == (str(width), str(height))
        try:
            wait_for(latest, 30, f"the page to report a viewport of {width}x{height}")
        except AssertionError:
            seen = [(r["query"]["w"][0], r["query"]["h"][0])
                    for r in self.server.requests_for("/viewport")]
            self.fail(f"the page reported viewports {seen}, expected {width}x{height}")

    def main_window(self):
        """The mapped window titled KIVO that is as wide as the main window."""
        return self.x.wait_window("KIVO", predicate=lambda wid: self.x.geometry(wid)[2] == 1280)

    def shot_name(self, what):
        return f"{type(self).__name__}.{self._testMethodName}.{what}"

    def debug_shot(self, wid, what):
        """A screenshot for the record; never lets a failed capture hide the real failure."""
        try:
            return self.x.screenshot(wid, self.shot_name(what))
        except Exception:  # noqa: BLE001
            return None


# --------------------------------------------------------------------------------------------
# Running a test file


def main():
    """Runs the calling test file: every case, or those named as Class.test_name; with
    --list, prints the names of its cases one a line instead (CMake registers each as a test)."""
    if sys.argv[1:] == ["--list"]:
        def cases(suite):
            for item in suite:
                if isinstance(item, unittest.TestSuite):
                    yield from cases(item)
                else:
                    yield item.id().split(".", 1)[1]  # without the module, "__main__"
        suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules["__main__"])
        print("\n".join(cases(suite)))
        return
    unittest.main(module="__main__", verbosity=2)
