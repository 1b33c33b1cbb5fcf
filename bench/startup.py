#!/usr/bin/env python3
"""Start-up benchmark: KIVO Desktop against surf and Chromium's app mode, in one interleaved run.

Every round starts each program once (the order rotates from round to round) on a private Xvfb
display, pointed at a small page that this script serves on loopback. The page reports its own
timing with a beacon once its load event has finished; a second later the script sums the memory
of every process the program started, then ends them all. Each program gets a new, empty home
(and XDG directories) every run. See bench/README.md for what each figure means.
"""

import argparse
import ctypes
import datetime
import json
import os
import platform
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from collections import defaultdict
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PAGE = ROOT / "bench" / "startup_page"
SHIM = ROOT / "bench" / "window_size_shim.c"
WIDTH, HEIGHT = 1280, 820  # our main window's content area
SETTINGS_DIR = "com.mareloworks.kivo"
APPS = ("ours", "surf", "chromium")
PR_SET_CHILD_SUBREAPER = 36


# --- the page -------------------------------------------------------------------------------


def logo_png(size=96, seed=7):
    """A gradient with some noise, a few KB as PNG; the same bytes every run."""
    noise = random.Random(seed)
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        for x in range(size):
            rows += bytes(((x * 255) // size, (y * 255) // size, 160 + noise.randrange(48)))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


class Recorder:
    """What the page server saw during the current run."""

    def __init__(self):
        self._changed = threading.Condition()
        self.reset()

    def reset(self):
        with self._changed:
            self.document_at = None
            self.beacon = None

    def document(self, at):
        with self._changed:
            if self.document_at is None:
                self.document_at = at

    def report(self, beacon):
        with self._changed:
            if self.beacon is None:
                self.beacon = beacon
                self._changed.notify_all()

    def wait(self, timeout):
        with self._changed:
            self._changed.wait_for(lambda: self.beacon is not None, timeout)
            return self.document_at, self.beacon


def serve_page(recorder):
    files = {
        "/": ("text/html; charset=utf-8", (PAGE / "index.html").read_bytes()),
        "/style.css": ("text/css; charset=utf-8", (PAGE / "style.css").read_bytes()),
        "/app.js": ("text/javascript; charset=utf-8", (PAGE / "app.js").read_bytes()),
        "/logo.png": ("image/png", logo_png()),
    }

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            at = time.time()
            if self.path == "/":
                recorder.document(at)
            kind, body = files.get(self.path, ("text/plain", b"not found\n"))
            self.reply(200 if self.path in files else 404, kind, body)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
            if self.path == "/beacon":
                try:
                    recorder.report(json.loads(body))
                except ValueError:
                    pass
            self.reply(204, "text/plain", b"")

        def reply(self, status, kind, body):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# --- processes ------------------------------------------------------------------------------


def start_xvfb(timeout=10):
    """A private display; returns the process and the display's name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    text = b""
    deadline = time.monotonic() + timeout
    while not text.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.1)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            text += chunk
    os.close(read_end)
    if not text.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        sys.exit("Xvfb did not start")
    return xvfb, ":" + text.decode().strip()


def processes():
    """pid -> (parent pid, state letter) of every process."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = Path("/proc", entry, "stat").read_text()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        found[int(entry)] = (int(fields[1]), fields[0])
    return found


def descendants(exclude):
    """Every process below this one, but those in `exclude` and theirs. This script is the
    subreaper of what it starts, so a process whose parent ended still counts."""
    table = processes()
    children = defaultdict(list)
    for pid, (parent, _) in table.items():
        children[parent].append(pid)
    found, stack = [], [os.getpid()]
    while stack:
        for child in children[stack.pop()]:
            if child not in exclude:
                found.append(child)
                stack.append(child)
    return found, table


def end_all(exclude, grace):
    """Ends everything the run started: SIGTERM, then SIGKILL after `grace` seconds. Returns
    whether all of it is gone."""
    me = os.getpid()
    for sig in (signal.SIGTERM, signal.SIGKILL):
        pids, _ = descendants(exclude)
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            pids, table = descendants(exclude)
            for pid in pids:
                if table[pid] == (me, "Z"):
                    try:
                        os.waitpid(pid, os.WNOHANG)
                    except ChildProcessError:
                        pass
            if not pids:
                return True
            time.sleep(0.02)
    return False


def memory_and_cpu(pids):
    """Sums over `pids`: RSS and anonymous PSS in MiB, CPU time (user + system, with the
    children each one waited for) in seconds."""
    rss_kib = pss_anon_kib = ticks = 0
    for pid in pids:
        try:
            for line in Path("/proc", str(pid), "smaps_rollup").read_text().splitlines():
                name, _, rest = line.partition(":")
                if name == "Rss":
                    rss_kib += int(rest.split()[0])
                elif name == "Pss_Anon":
                    pss_anon_kib += int(rest.split()[0])
            stat = Path("/proc", str(pid), "stat").read_text()
            fields = stat[stat.rindex(")") + 2:].split()
            ticks += sum(int(f) for f in fields[11:15])  # utime stime cutime cstime
        except (OSError, ValueError, IndexError):
            pass  # ended meanwhile
    return rss_kib / 1024, pss_anon_kib / 1024, ticks / os.sysconf("SC_CLK_TCK")


# --- the programs ---------------------------------------------------------------------------


def environment(home, display):
    """A clean environment with every per-user directory inside `home`, no session bus and no
    Wayland, the same for every program."""
    dirs = {
        "XDG_CONFIG_HOME": home / "config",
        "XDG_DATA_HOME": home / "data",
        "XDG_CACHE_HOME": home / "cache",
        "XDG_STATE_HOME": home / "state",
        "XDG_RUNTIME_DIR": home / "runtime",
    }
    for path in dirs.values():
        path.mkdir(mode=0o700)
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": str(home),
        "LANG": "C.UTF-8",
        "DISPLAY": display,
        "NO_AT_BRIDGE": "1",
        "DBUS_SESSION_BUS_ADDRESS": f"unix:path={home}/no-session-bus",
        **{name: str(path) for name, path in dirs.items()},
    }


def command(app, options, home, url, env):
    """The command line for one run of `app`; may add to `env`."""
    if app == "ours":
        settings = home / "config" / SETTINGS_DIR
        settings.mkdir(parents=True)
        (settings / "settings.json").write_text('{\n  "server_url": "%s"\n}' % url.rstrip("/"))
        return [options.ours]
    if app == "surf":
        if options.shim:
            env["LD_PRELOAD"] = options.shim
            env["KIVO_BENCH_WINDOW_SIZE"] = f"{WIDTH}x{HEIGHT}"
        return [options.surf, url]
    # Our page is in Spanish: a browser in another language would offer to translate it.
    profile = home / "chromium" / "Default"
    profile.mkdir(parents=True)
    (profile / "Preferences").write_text('{"translate": {"enabled": false}}')
    argv = [
        options.chromium, f"--app={url}", f"--user-data-dir={home / 'chromium'}",
        "--no-first-run", "--disable-background-networking", "--disable-component-update",
        "--disable-sync", "--password-store=basic", "--disable-gpu",
        # Our page is in Spanish and the browser's locale is not: no offer to translate.
        f"--window-size={WIDTH},{HEIGHT}",
    ]
    if os.geteuid() == 0:
        # --test-type hides the warning bar that --no-sandbox brings, which takes 56 px.
        argv += ["--no-sandbox", "--test-type"]
    return argv


def run_once(app, options, context):
    home = Path(tempfile.mkdtemp(prefix=f"{app}-", dir=context["work"]))
    env = environment(home, context["display"])
    argv = command(app, options, home, context["url"], env)
    recorder = context["recorder"]
    recorder.reset()
    with open(home / "output.log", "wb") as log:
        start = time.time()
        subprocess.Popen(argv, env=env, cwd=home, stdin=subprocess.DEVNULL, stdout=log,
                         stderr=subprocess.STDOUT)
        document_at, beacon = recorder.wait(options.timeout)
        result = {"app": app}
        if beacon is None:
            result["error"] = f"no load report within {options.timeout} s"
        else:
            time.sleep(options.settle)
            pids, _ = descendants(context["exclude"])
            rss, pss_anon, cpu = memory_and_cpu(pids)
            result.update({
                "loaded_ms": beacon["loadEventEnd"] - start * 1000,
                "in_page_ms": beacon["loadEventEnd"] - beacon["fetchStart"],
                "in_page_from_navigation_ms": beacon["loadEventEnd"] - beacon["navigationStart"],
                "html_request_ms": (document_at - start) * 1000 if document_at else None,
                "rss_mib": rss,
                "pss_anon_mib": pss_anon,
                "cpu_s": cpu,
                "processes": len(pids),
                "viewport": f"{beacon['width']}x{beacon['height']}",
                "rows": beacon.get("rows"),
                "image": beacon.get("imageLoaded"),
            })
    if not end_all(context["exclude"], options.grace):
        result["warning"] = "some processes did not end"
    if "error" in result:
        result["log"] = (home / "output.log").read_text(errors="replace")[-2000:]
    shutil.rmtree(home, ignore_errors=True)
    return result


# --- the report -----------------------------------------------------------------------------

METRICS = [  # key, label, unit, format
    ("loaded_ms", "time to loaded", "ms", "{:.0f}"),
    ("in_page_ms", "in-page load", "ms", "{:.0f}"),
    ("html_request_ms", "HTML request", "ms", "{:.0f}"),
    ("rss_mib", "RSS, all processes", "MiB", "{:.1f}"),
    ("pss_anon_mib", "anonymous PSS, all processes", "MiB", "{:.1f}"),
    ("cpu_s", "CPU time, all processes", "ms", "{:.0f}"),
]


def value(result, key):
    v = result.get(key) if result else None
    if v is None:
        return None
    return v * 1000 if key == "cpu_s" else v


def report(rounds, apps):
    """A Markdown table: medians, ratios of medians, and the paired differences ours − peer."""
    peers = [a for a in apps if a != "ours"]
    head = ["metric"] + apps
    for peer in peers:
        head += [f"ours/{peer}", f"ours−{peer} (median of pairs)", f"ours lower"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for key, label, unit, fmt in METRICS:
        series = {a: [value(r.get(a), key) for r in rounds] for a in apps}
        medians = {a: statistics.median([v for v in series[a] if v is not None] or [float("nan")])
                   for a in apps}
        row = [f"{label} ({unit})"] + [fmt.format(medians[a]) for a in apps]
        for peer in peers:
            pairs = [(o, p) for o, p in zip(series["ours"], series[peer])
                     if o is not None and p is not None]
            differences = [o - p for o, p in pairs]
            ratio = medians["ours"] / medians[peer] if medians[peer] else float("nan")
            middle = statistics.median(differences) if differences else float("nan")
            row += [f"{ratio:.2f}", ("+" if middle > 0 else "") + fmt.format(middle),
                    f"{sum(d < 0 for d in differences)}/{len(differences)}"]
        lines.append("| " + " | ".join(row) + " |")
    return "\n".join(lines)


def machine():
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                  if line.startswith("model name")), platform.machine())
    memory = next(int(line.split()[1]) for line in open("/proc/meminfo")
                  if line.startswith("MemTotal"))
    return f"{model}, {os.cpu_count()} cores, {memory / 1048576:.0f} GiB"


def package_version(name):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True,
                         text=True)
    return out.stdout.strip() or "?"


def webkit_api(binary):
    out = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    return ", ".join(sorted({part.split()[0] for part in out.splitlines()
                             if "libwebkit2gtk" in part or "libsoup" in part})) or "?"


# --- main -----------------------------------------------------------------------------------


def build_shim(work):
    """Compiles the window-size shim for surf; None (and a warning) without a C compiler."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    target = work / "window_size_shim.so"
    if compiler and subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", str(target),
                                    str(SHIM), "-ldl"]).returncode == 0:
        return str(target)
    print("warning: no C compiler; surf keeps its own window size", file=sys.stderr)
    return None


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=12, help="measured rounds (default 12)")
    parser.add_argument("--warmup", type=int, default=1,
                        help="rounds run first and not counted (default 1)")
    parser.add_argument("--apps", default=",".join(APPS),
                        help="which programs, comma-separated (default ours,surf,chromium)")
    parser.add_argument("--ours", default=str(ROOT / "build" / "release" / "kivo-desktop"),
                        help="our binary (default build/release/kivo-desktop)")
    parser.add_argument("--surf", default="surf")
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds between the load report and the memory sample (default 1)")
    parser.add_argument("--timeout", type=float, default=30,
                        help="seconds to wait for a load report (default 30)")
    parser.add_argument("--grace", type=float, default=5,
                        help="seconds between SIGTERM and SIGKILL when ending a run (default 5)")
    parser.add_argument("--pause", type=float, default=0.5,
                        help="idle seconds between runs (default 0.5)")
    parser.add_argument("--json", help="also write every run's figures to this file")
    options = parser.parse_args()
    options.apps = [a for a in options.apps.split(",") if a]
    if "ours" not in options.apps or not set(options.apps) <= set(APPS):
        parser.error(f"--apps: 'ours' and any of {', '.join(APPS[1:])}")
    for app in options.apps:
        binary = getattr(options, app)
        if not shutil.which(binary):
            parser.error(f"{app}: {binary} not found")
    return options


def main():
    options = parse_arguments()
    # Ended from outside, still end everything started here (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    work = Path(tempfile.mkdtemp(prefix="kivo-startup-bench-"))
    recorder = Recorder()
    server = serve_page(recorder)
    xvfb, display = start_xvfb()
    context = {
        "work": work,
        "display": display,
        "recorder": recorder,
        "url": f"http://127.0.0.1:{server.server_address[1]}/",
        "exclude": {xvfb.pid},
    }
    options.shim = build_shim(work) if "surf" in options.apps else None
    load_before = os.getloadavg()
    began = datetime.datetime.now().astimezone()
    rounds = []
    try:
        total = options.warmup + options.rounds
        for number in range(total):
            shift = number % len(options.apps)
            order = options.apps[shift:] + options.apps[:shift]
            results = {}
            for app in order:
                results[app] = run_once(app, options, context)
                time.sleep(options.pause)
            measured = number >= options.warmup
            if measured:
                rounds.append(results)
            summary = "  ".join(
                f"{app} " + (f"{r['loaded_ms']:.0f} ms {r['pss_anon_mib']:.0f} MiB"
                             if "error" not in r else "FAILED")
                for app, r in results.items())
            print(f"{'round' if measured else 'warm-up'} {number + 1}/{total}: {summary}",
                  file=sys.stderr, flush=True)
            for app, r in results.items():
                if "error" in r:
                    print(f"  {app}: {r['error']}\n{r['log']}", file=sys.stderr)
    finally:
        end_all(context["exclude"], options.grace)
        xvfb.terminate()
        try:
            xvfb.wait(timeout=5)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    load_after = os.getloadavg()
    apps = options.apps
    viewports = {a: sorted({r[a].get("viewport") for r in rounds if r[a].get("viewport")})
                 for a in apps}
    failures = {a: sum("error" in r[a] for r in rounds) for a in apps}
    print(f"# Start-up: {', '.join(apps)}; {options.rounds} rounds (+{options.warmup} warm-up), "
          f"interleaved\n")
    print(f"- date: {began:%Y-%m-%d %H:%M %Z}; machine: {machine()}; {platform.platform()}")
    print(f"- load average (1 min) before/after: {load_before[0]:.2f} / {load_after[0]:.2f}")
    print(f"- ours: {options.ours} ({webkit_api(options.ours)})")
    for peer in (a for a in apps if a != "ours"):
        print(f"- {peer}: Debian package {package_version(peer)}")
    print(f"- viewports: " + "; ".join(f"{a} {', '.join(v) or '?'}" for a, v in viewports.items()))
    if any(failures.values()):
        print(f"- runs without a load report: {failures}")
    print()
    print(report(rounds, apps))
    if options.json:
        Path(options.json).write_text(json.dumps(
            {"date": began.isoformat(), "options": {k: v for k, v in vars(options).items()},
             "rounds": rounds}, indent=1))
    return 0 if not any(failures.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
