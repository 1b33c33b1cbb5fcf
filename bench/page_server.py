"""The loopback page of the start-up benchmark: startup_page/ plus a generated logo, and what
the server saw of it during the current run (the document request and the page's load report)."""

import json
import random
import struct
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

PAGE = Path(__file__).resolve().parent / "startup_page"


def logo_png(size=64, seed=7):
    """A gradient with some noise, about 4.5 KB as PNG; the same bytes every run."""
    noise = random.Random(seed)
    rows = bytearray()
    for y in range(size):
        row = bytes(v for x in range(size)
                    for v in ((x * 255) // size, (y * 255) // size, 160 + noise.randrange(32)))
        rows.append(1)  # the "Sub" filter: each byte less the one of the pixel before
        rows += bytes((row[i] - (row[i - 3] if i >= 3 else 0)) & 255 for i in range(len(row)))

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
