"""An HTTPS server on 127.0.0.1 that lets in only clients with a certificate of its own test CA.

Usage: client_certificate_server.py DIR
Makes in DIR, with openssl: the test CA, the server's certificate (for 127.0.0.1, signed by the
CA), a client certificate of the CA as PKCS#12 (password "clave-p12") and as PEM files, and a
client certificate of another CA that the server turns down. Then serves until killed, writing
its port to DIR/port once it listens and one line per request to DIR/requests: the path and the
common name of the client's certificate.
"""

import http.server
import os
import ssl
import subprocess
import sys
import threading

DIR = sys.argv[1]
P12_PASSWORD = "clave-p12"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True, timeout=60)


def path(name):
    return os.path.join(DIR, name)


def make_ca(name):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-keyout",
            path(f"{name}.key"), "-out", path(f"{name}.pem"), "-subj", f"/CN={name}")


def make_signed(name, ca, subject, extensions):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", path(f"{name}.key"), "-out",
            path(f"{name}.csr"), "-subj", subject)
    with open(path(f"{name}.ext"), "w") as f:
        f.write(extensions)
    openssl("x509", "-req", "-in", path(f"{name}.csr"), "-CA", path(f"{ca}.pem"), "-CAkey",
            path(f"{ca}.key"), "-CAcreateserial", "-days", "2", "-out", path(f"{name}.pem"),
            "-extfile", path(f"{name}.ext"))


make_ca("ca")
make_ca("other-ca")
make_signed("server", "ca", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1\n")
make_signed("client", "ca", "/CN=Equipo de prueba", "extendedKeyUsage=clientAuth\n")
make_signed("stranger", "other-ca", "/CN=Desconocido", "extendedKeyUsage=clientAuth\n")
openssl("pkcs12", "-export", "-in", path("client.pem"), "-inkey", path("client.key"), "-out",
        path("client.p12"), "-passout", f"pass:{P12_PASSWORD}")

lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        peer = self.connection.getpeercert() or {}
        names = [value for rdn in peer.get("subject", ()) for key, value in rdn
                 if key == "commonName"]
        with lock, open(path("requests"), "a", encoding="utf-8") as log:
            log.write(f"{self.path} {names[0] if names else '-'}\n")
        body = ("<!doctype html><html lang=es><meta charset=utf-8><title>Dentro</title>"
                "<p id=dentro>Dentro</p>").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(path("server.pem"), path("server.key"))
context.load_verify_locations(path("ca.pem"))
context.verify_mode = ssl.CERT_REQUIRED
server = Server(("127.0.0.1", 0), Handler)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(path("port.part"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(path("port.part"), path("port"))
server.serve_forever()
