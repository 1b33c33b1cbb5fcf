#!/usr/bin/env python3
"""Start-up benchmark: KIVO Desktop against surf and Chromium's app mode, in one interleaved run.

Every round starts each program once (the order rotates from round to round) on a private Xvfb
display, pointed at a small page that this script serves on loopback. The page reports its own
timing with a beacon once its load event has finished; a second later the script sums the memory
of every process the program started, then ends them all. Each program gets a new, empty home
(and XDG directories) every run. See bench/README.md for what each figure means.
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from page_server import Recorder, serve_page
from process_tree import become_subreaper, descendants, end_all, memory_and_cpu, start_xvfb
from window_maps import WindowMaps

ROOT = Path(__file__).resolve().parent.parent
SHIM = ROOT / "bench" / "window_size_shim.c"
WIDTH, HEIGHT = 1280, 820  # our main window's content area
SETTINGS_DIR = "com.mareloworks.kivo"
APPS = ("ours", "surf", "chromium", "base")  # base: another build of ours, with --base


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
    if app in ("ours", "base"):
        settings = home / "config" / SETTINGS_DIR
        settings.mkdir(parents=True)
        (settings / "settings.json").write_text('{\n  "server_url": "%s"\n}' % url.rstrip("/"))
        return [getattr(options, app)]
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
        elif beacon.get("rows") != 40 or not beacon.get("imageLoaded"):
            result["error"] = f"the page loaded incompletely: {beacon}"
        else:
            time.sleep(options.settle)
            pids, _ = descendants(context["exclude"])
            rss, pss_anon, cpu = memory_and_cpu(pids)
            mapped_at = context["maps"].first_since(start * 1000)
            result.update({
                "loaded_ms": beacon["loadEventEnd"] - start * 1000,
                "mapped_ms": mapped_at - start * 1000 if mapped_at else None,
                "in_page_ms": beacon["loadEventEnd"] - beacon["fetchStart"],
                "in_page_from_navigation_ms": beacon["loadEventEnd"] - beacon["navigationStart"],
                "html_request_ms": (document_at - start) * 1000 if document_at else None,
                "rss_mib": rss,
                "pss_anon_mib": pss_anon,
                "cpu_s": cpu,
                "processes": len(pids),
                "viewport": f"{beacon['width']}x{beacon['height']}",
            })
    if not end_all(context["exclude"], options.grace):
        result["warning"] = "some processes did not end"
    if "error" in result:
        result["log"] = "\n".join(
            (home / "output.log").read_text(errors="replace").splitlines()[-10:])
    shutil.rmtree(home, ignore_errors=True)
    return result


# --- the report -----------------------------------------------------------------------------

METRICS = [  # key, label, unit, format
    ("loaded_ms", "time to loaded", "ms", "{:.0f}"),
    ("mapped_ms", "window mapped", "ms", "{:.0f}"),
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


def quartiles(values):
    """Median, first and third quartile; NaNs when there is nothing."""
    if not values:
        return (float("nan"),) * 3
    if len(values) == 1:
        return (values[0],) * 3
    q1, q2, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return q2, q1, q3


def report(rounds, apps):
    """A Markdown table: each program's median with its interquartile range, the ratio of medians
    ours/peer with the interquartile range of the per-round ratios, the median of the paired
    differences (ours − peer) and in how many rounds ours was lower."""
    peers = [a for a in apps if a != "ours"]
    head = ["metric"] + [f"{a} (IQR)" for a in apps]
    for peer in peers:
        head += [f"ours/{peer} (IQR per round)", f"ours−{peer} (median of pairs)", "ours lower"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for key, label, unit, fmt in METRICS:
        series = {a: [value(r.get(a), key) for r in rounds] for a in apps}
        spread = {a: quartiles([v for v in series[a] if v is not None]) for a in apps}
        row = [f"{label} ({unit})"] + [
            f"{fmt.format(spread[a][0])} ({fmt.format(spread[a][1])}–{fmt.format(spread[a][2])})"
            for a in apps]
        for peer in peers:
            pairs = [(o, p) for o, p in zip(series["ours"], series[peer])
                     if o is not None and p is not None]
            differences = [o - p for o, p in pairs]
            _, low, high = quartiles([o / p for o, p in pairs if p])
            ratio = spread["ours"][0] / spread[peer][0] if spread[peer][0] else float("nan")
            middle = statistics.median(differences) if differences else float("nan")
            row += [f"{ratio:.2f} ({low:.2f}–{high:.2f})",
                    ("+" if middle > 0 else "") + fmt.format(middle),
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
    parser.add_argument("--apps", default="ours,surf,chromium",
                        help="which programs, comma-separated: ours, surf, chromium, base "
                        "(default ours,surf,chromium)")
    parser.add_argument("--ours", default=str(ROOT / "build" / "release" / "kivo-desktop"),
                        help="our binary (default build/release/kivo-desktop)")
    parser.add_argument("--base", help="another build of ours to set beside it (app 'base'), "
                        "such as the one before a change")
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
        if not binary or not shutil.which(binary):
            parser.error(f"{app}: {binary} not found")
    return options


def main():
    options = parse_arguments()
    # Ended from outside, still end everything started here (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    become_subreaper()
    work = Path(tempfile.mkdtemp(prefix="kivo-startup-bench-"))
    recorder = Recorder()
    server = serve_page(recorder)
    xvfb, display = start_xvfb()
    maps = WindowMaps(display, work)
    context = {
        "work": work,
        "display": display,
        "recorder": recorder,
        "maps": maps,
        "url": f"http://127.0.0.1:{server.server_address[1]}/",
        "exclude": {xvfb.pid, maps.pid},
    }
    options.shim = build_shim(work) if "surf" in options.apps else None
    load_before = os.getloadavg()
    load_during = []  # the 1-minute load average after each round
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
                load_during.append(os.getloadavg()[0])
            summary = "  ".join(
                f"{app} " + (f"{r['loaded_ms']:.0f} ms {r['pss_anon_mib']:.0f} MiB"
                             if "error" not in r else "FAILED")
                for app, r in results.items())
            label = (f"round {number - options.warmup + 1}/{options.rounds}" if measured else
                     f"warm-up {number + 1}/{options.warmup}")
            print(f"{label}: {summary}", file=sys.stderr, flush=True)
            for app, r in results.items():
                if "error" in r:
                    print(f"  {app}: {r['error']}; its output ends:\n{r['log']}", file=sys.stderr)
    finally:
        end_all(context["exclude"], options.grace)
        maps.stop()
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
    during = quartiles(load_during)
    print(f"- load average (1 min): before {load_before[0]:.2f}, after {load_after[0]:.2f}; "
          f"after each round median {during[0]:.2f} (IQR {during[1]:.2f}–{during[2]:.2f}, "
          f"max {max(load_during, default=float('nan')):.2f})")
    print(f"- ours: {options.ours} ({webkit_api(options.ours)})")
    if "base" in apps:
        print(f"- base: {options.base} ({webkit_api(options.base)})")
    for peer in (a for a in apps if a not in ("ours", "base")):
        print(f"- {peer}: Debian package {package_version(peer)}")
    print(f"- viewports: " + "; ".join(f"{a} {', '.join(v) or '?'}" for a, v in viewports.items()))
    if any(failures.values()):
        print(f"- failed runs: {failures}")
    print()
    print(report(rounds, apps))
    if options.json:
        Path(options.json).write_text(json.dumps(
            {"date": began.isoformat(), "options": {k: v for k, v in vars(options).items()},
             "load_before": load_before, "load_after": load_after, "load_during": load_during,
             "rounds": rounds}, indent=1))
    return 0 if not any(failures.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
