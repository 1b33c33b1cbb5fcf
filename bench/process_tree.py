"""Processes of the start-up benchmark: the private display, and every process a run started
(found below this one, which is their subreaper), with their memory and CPU time."""

import ctypes
import os
import select
import signal
import subprocess
import sys
import time
from collections import defaultdict
from pathlib import Path

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    """Processes whose parent ends come to this one instead of init, so they stay countable."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def start_xvfb(timeout=10):
    """A private display; returns the process and the display's name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
         "-noreset"],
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


def stop_xvfb(xvfb, grace=5):
    xvfb.terminate()
    try:
        xvfb.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        xvfb.kill()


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
