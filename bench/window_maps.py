"""When each program's first window appears: a watcher on the private display
(window_map_watch.c, compiled at start) reports every top-level window that is mapped."""

import shutil
import subprocess
import threading
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent / "window_map_watch.c"


class WindowMaps:
    """Collects the wall-clock times (ms) at which windows were mapped on `display`."""

    def __init__(self, display, work):
        compiler = shutil.which("cc") or shutil.which("gcc")
        binary = Path(work) / "window_map_watch"
        if not compiler or subprocess.run([compiler, "-O2", "-o", str(binary), str(SOURCE),
                                           "-lX11"]).returncode != 0:
            raise RuntimeError("cannot build window_map_watch (a C compiler and libx11-dev)")
        self._times = []
        self._lock = threading.Lock()
        self._process = subprocess.Popen([str(binary)], env={"DISPLAY": display},
                                         stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                         text=True)
        if self._process.stdout.readline().strip() != "ready":
            raise RuntimeError("window_map_watch did not start")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self._process.stdout:
            with self._lock:
                self._times.append(float(line.split()[0]))

    def first_since(self, start_ms, timeout=2.0):
        """The first window mapped at or after `start_ms`, or None; waits up to `timeout` s for a
        report still in the pipe."""
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                later = [t for t in self._times if t >= start_ms]
            if later or time.monotonic() >= deadline:
                return min(later) if later else None
            time.sleep(0.02)

    @property
    def pid(self):
        return self._process.pid

    def stop(self):
        self._process.terminate()
        self._process.wait(timeout=5)
