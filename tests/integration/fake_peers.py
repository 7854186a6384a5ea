"""Loopback stand-ins for the peers of the assistant and update commands, for the end-to-end tests.

ScriptedServer answers each path as a test wrote down beforehand (status, body pieces, pauses, a
connection cut mid-body, extra headers) over HTTP or, given a TestCa, HTTPS, and records every
request. TestCa makes a certificate authority with the openssl command and a server certificate for
the maker's host names; the program under test trusts it through MORVANE_TEST_CA_FILE and still
verifies it. Signer makes a key pair at run time and signs packages in the updater's form (Base64 of
a minisign signature file). Everything listens on 127.0.0.1 and an ephemeral port only.
"""

import base64
import hashlib
import http.server
import os
import socket
import ssl
import subprocess
import tempfile
import threading
import time

from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

MAKER_HOSTS = ("morvane.app", "api.morvane.app", "downloads.morvane.app")


class Reply:
    def __init__(self, status=200, body=b"", chunks=None, content_type="application/json", before_status=0.0,
                 between_chunks=0.0, cut_short=None, headers=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.status = status
        self.chunks = [c.encode("utf-8") if isinstance(c, str) else c for c in chunks] if chunks is not None else [body]
        self.content_type = content_type
        self.before_status = before_status
        self.between_chunks = between_chunks
        self.cut_short = cut_short  # an announced length the pieces fall short of; the connection then closes
        self.headers = headers or {}


class ScriptedServer:
    def __init__(self, ca=None):
        self.scripts = {}
        self.requests = []
        self.lock = threading.Lock()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                self.answer()

            def do_POST(self):
                self.answer()

            def answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                with owner.lock:
                    owner.requests.append({"method": self.command, "target": self.path,
                                           "headers": dict(self.headers), "body": body})
                    reply = owner.scripts.get(self.path.split("?", 1)[0])
                if reply is None:
                    reply = Reply(599, "no script for this path", content_type="text/plain")
                time.sleep(reply.before_status)
                self.send_response(reply.status)
                self.send_header("Content-Type", reply.content_type)
                for name, value in reply.headers.items():
                    self.send_header(name, value)
                if reply.cut_short is not None:
                    self.send_header("Content-Length", str(reply.cut_short))
                    self.end_headers()
                    for chunk in reply.chunks:
                        self.wfile.write(chunk)
                    self.wfile.flush()
                    self.close_connection = True
                    self.connection.shutdown(socket.SHUT_RDWR)
                    return
                if len(reply.chunks) == 1 and not reply.between_chunks:
                    self.send_header("Content-Length", str(len(reply.chunks[0])))
                    self.end_headers()
                    self.wfile.write(reply.chunks[0])
                    return
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for i, chunk in enumerate(reply.chunks):
                    if i:
                        time.sleep(reply.between_chunks)
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                    self.wfile.flush()
                self.wfile.write(b"0\r\n\r\n")

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.tls = ca is not None
        if ca is not None:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(ca.cert_file, ca.key_file)
            self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def base_url(self):
        return "%s://127.0.0.1:%d" % ("https" if self.tls else "http", self.port)

    def connect_to(self):
        """MORVANE_TEST_CONNECT_TO entries that send the maker's hosts here."""
        return ",".join("%s:443:127.0.0.1:%d" % (host, self.port) for host in MAKER_HOSTS)

    def script(self, path, reply):
        with self.lock:
            self.scripts[path] = reply

    def received(self, path=None):
        with self.lock:
            return [r for r in self.requests if path is None or r["target"].split("?", 1)[0] == path]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class TestCa:
    """A throw-away CA and a certificate for the maker's hosts, made in `folder`."""

    def __init__(self, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="morvane-ca-")
        self.ca_file = os.path.join(self.folder, "ca.pem")
        self.cert_file = os.path.join(self.folder, "server.pem")
        self.key_file = os.path.join(self.folder, "server.key")
        ca_key = os.path.join(self.folder, "ca.key")
        csr = os.path.join(self.folder, "server.csr")
        ext = os.path.join(self.folder, "server.ext")
        with open(ext, "w") as f:
            f.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\nsubjectAltName=%s\n"
                    % ",".join("DNS:" + host for host in MAKER_HOSTS))
        ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        self._openssl(["req", "-x509"] + ec + ["-days", "2", "-subj", "/CN=Morvane Test CA",
                      "-addext", "basicConstraints=critical,CA:TRUE",
                      "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", ca_key, "-out", self.ca_file])
        self._openssl(["req"] + ec + ["-subj", "/CN=morvane.app", "-keyout", self.key_file, "-out", csr])
        self._openssl(["x509", "-req", "-days", "2", "-in", csr, "-CA", self.ca_file, "-CAkey", ca_key,
                       "-CAcreateserial", "-extfile", ext, "-out", self.cert_file])

    @staticmethod
    def _openssl(arguments):
        subprocess.run(["openssl"] + arguments, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _b64(data):
    return base64.b64encode(data).decode("ascii")


class Signer:
    """An Ed25519 key pair in minisign's form; the secret key stays in memory."""

    def __init__(self):
        self.key = Ed25519PrivateKey.generate()
        self.key_id = os.urandom(8)
        raw = self.key.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)
        key_file = "untrusted comment: minisign public key for tests\n%s\n" % _b64(b"Ed" + self.key_id + raw)
        self.public_key = _b64(key_file.encode("ascii"))  # the MORVANE_TEST_UPDATE_PUBKEY form

    def sign(self, package, prehashed=True, trusted_comment="timestamp:1700000000\tfile:Morvane.AppImage"):
        message = hashlib.blake2b(package, digest_size=64).digest() if prehashed else package
        signature = self.key.sign(message)
        global_signature = self.key.sign(signature + trusted_comment.encode("utf-8"))
        text = "untrusted comment: signature from a test key\n%s\ntrusted comment: %s\n%s\n" % (
            _b64((b"ED" if prehashed else b"Ed") + self.key_id + signature), trusted_comment, _b64(global_signature))
        return _b64(text.encode("utf-8"))
