"""A web server on the loopback interface for the show's tests: it serves the
pages a test registers and logs every request it is sent, with the time, so a
test can tell which pages the show loaded, in what order and when.

    server = WebServer()
    server.page("/a", "<body style='background: red'>A</body>")
    server.never_finish("/slow")
    ... start the show with server.url("/a") in its list ...
    server.wait_for_pages(4)        # [(time, "/a"), ...]
    server.close()

A route may also answer each request in its own way: `server.answer(path,
respond)` calls respond(request) for every request of `path`, with the
method, headers, cookies and form fields sent, and sends the Route it returns
(see signed_in_route for a page behind a login).

Times are time.monotonic() when the request line arrived. Every answer says
"no-store", so each visit of a page is a request here.
"""

import base64
import http.cookies
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import urllib.parse
from dataclasses import dataclass

# The smallest PNG there is: one transparent pixel.
ONE_PIXEL_PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==")


@dataclass
class Route:
    body: bytes
    content_type: str
    status: int = 200
    headers: tuple = ()
    # Seconds to wait before answering.
    delay: float = 0.0
    # Send the headers and the body, then hold the connection open, never
    # sending the rest the headers promised, until the server stops.
    never_finish: bool = False

    def is_page(self):
        return self.content_type.startswith("text/html")


@dataclass
class Request:
    method: str
    # With its query.
    path: str
    headers: object
    # Name to value, from the Cookie header.
    cookies: dict
    # Name to value, from the query and a form's body.
    fields: dict


def _request_of(handler):
    cookies = http.cookies.SimpleCookie(handler.headers.get("Cookie", ""))
    length = int(handler.headers.get("Content-Length") or 0)
    body = handler.rfile.read(length).decode("utf-8", "replace") if length else ""
    query = urllib.parse.urlsplit(handler.path).query
    fields = dict(urllib.parse.parse_qsl(query))
    fields.update(urllib.parse.parse_qsl(body))
    return Request(handler.command, handler.path, handler.headers,
                   {name: morsel.value for name, morsel in cookies.items()}, fields)


def html_page(colour, body="", script=""):
    """A page of one solid background colour."""
    script_element = f"<script>{script}</script>" if script else ""
    return (f"<!DOCTYPE html><html><head><meta charset='utf-8'><title>{colour}</title></head>"
            f"<body style='margin: 0; background: {colour}'>{body}{script_element}</body></html>")


def unreachable_url():
    """An address on which nothing listens: a loopback port just closed."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    return f"http://127.0.0.1:{port}/"


class _Handler(http.server.BaseHTTPRequestHandler):
    server_version = "websaver-test"

    def do_GET(self):
        owner = self.server.owner
        owner._log(self.path)
        # Read in any case: a body left unread would be taken for the next
        # request on the connection.
        request = _request_of(self)
        route = owner._route(self.path.split("?", 1)[0])
        if callable(route):
            route = route(request)
        if route is None:
            self._answer(404, "text/plain", b"not found")
            return
        if route.delay and owner._stopping.wait(route.delay):
            return
        if route.never_finish:
            self._start(route.status, route.content_type, len(route.body) + 1_000_000, route.headers)
            self._write(route.body)
            owner._stopping.wait()
            self.close_connection = True
            return
        self._answer(route.status, route.content_type, route.body, route.headers)

    do_POST = do_GET
    do_HEAD = do_GET

    def _start(self, status, content_type, length, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        self.send_header("Cache-Control", "no-store")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()

    def _answer(self, status, content_type, body, headers=()):
        self._start(status, content_type, len(body), headers)
        if self.command != "HEAD":
            self._write(body)

    def _write(self, data):
        try:
            self.wfile.write(data)
            self.wfile.flush()
        except OSError:
            pass  # the browser gave up on this page: nothing to tell

    def log_message(self, *args):
        pass


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # connections the browser drops half-way are normal here


class WebServer:
    def __init__(self):
        self._routes = {}
        self._requests = []
        self._changed = threading.Condition()
        self._stopping = threading.Event()
        self._servers = []
        self._tls_folder = None
        self._http = self._serve(_Server(("127.0.0.1", 0), _Handler))
        self.port = self._http.server_address[1]
        self._tls_port = None

    def _serve(self, server):
        server.owner = self
        thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        thread.start()
        self._servers.append((server, thread))
        return server

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self._stopping.set()
        for server, thread in self._servers:
            server.shutdown()
            server.server_close()
            thread.join(timeout=5)
        if self._tls_folder:
            shutil.rmtree(self._tls_folder, ignore_errors=True)

    # Routes.

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def route(self, path, body, content_type="text/html; charset=utf-8", **options):
        """Serves `body` (str or bytes) at `path`; `options` are Route's."""
        if isinstance(body, str):
            body = body.encode("utf-8")
        with self._changed:
            self._routes[path] = Route(body, content_type, **options)
        return self.url(path)

    def page(self, path, body, **options):
        return self.route(path, body, **options)

    def answer(self, path, respond):
        """Serves at `path` what respond(request) returns for each request:
        a Route, or None for "not found"."""
        with self._changed:
            self._routes[path] = respond
        return self.url(path)

    def signed_in_route(self, path, signed_in, signed_out, cookie="session"):
        """A page behind a login, at `path`: `signed_out` (HTML) while the
        browser holds no cookie `cookie`, else `signed_in`. A form sent to
        `path` (POST) signs in: the answer sets the cookie, kept for a day,
        and sends the browser back to `path` to look at it."""
        def respond(request):
            if request.method == "POST":
                return Route(b"", "text/plain", 303, (
                    ("Set-Cookie", f"{cookie}=yes; Max-Age=86400; Path=/; SameSite=Lax"), ("Location", path)))
            page = signed_in if request.cookies.get(cookie) == "yes" else signed_out
            return Route(page.encode("utf-8"), "text/html; charset=utf-8")

        return self.answer(path, respond)

    def image(self, path):
        return self.route(path, ONE_PIXEL_PNG, "image/png")

    def never_finish(self, path, body=html_page("rgb(40, 40, 40)", "loading")):
        return self.route(path, body, never_finish=True)

    def tls_error_url(self):
        """An https address whose certificate no one vouches for: a TLS
        server with a certificate of its own making. Without the openssl
        tool, the plain HTTP port, where the TLS handshake fails instead."""
        if self._tls_port is None:
            self._tls_port = self._start_tls_server() or self.port
        return f"https://127.0.0.1:{self._tls_port}/"

    def _start_tls_server(self):
        if not shutil.which("openssl"):
            return None
        self._tls_folder = tempfile.mkdtemp(prefix="websaver-tls-")
        key = os.path.join(self._tls_folder, "key.pem")
        certificate = os.path.join(self._tls_folder, "certificate.pem")
        made = subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
             "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", certificate],
            capture_output=True)
        if made.returncode != 0:
            return None
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server = _Server(("127.0.0.1", 0), _Handler)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        self._serve(server)
        return server.server_address[1]

    def _route(self, path):
        with self._changed:
            return self._routes.get(path)

    # The log.

    def _log(self, path):
        with self._changed:
            self._requests.append((time.monotonic(), path))
            self._changed.notify_all()

    def requests(self):
        """Every request so far: (time, path), path with its query."""
        with self._changed:
            return list(self._requests)

    def paths(self):
        return [path for _, path in self.requests()]

    def times_of(self, path):
        return [when for when, requested in self.requests() if requested == path]

    def page_requests(self):
        """The requests for registered pages (not images, scripts, unknown
        paths), in order: the pages the show visited."""
        with self._changed:
            return [(when, path) for when, path in self._requests
                    if (route := self._routes.get(path.split("?", 1)[0]))
                    and (callable(route) or route.is_page())]

    def page_order(self):
        return [path for _, path in self.page_requests()]

    def _wait(self, ready, timeout):
        with self._changed:
            return self._changed.wait_for(ready, timeout)

    def wait_for_requests(self, count, timeout=20):
        """True once `count` requests have come."""
        return self._wait(lambda: len(self._requests) >= count, timeout)

    def wait_for_path(self, path, count=1, timeout=20):
        """True once `path` has been requested `count` times."""
        return self._wait(lambda: sum(1 for _, p in self._requests if p == path) >= count, timeout)

    def wait_for_pages(self, count, timeout=20):
        """The first `count` page requests; fewer if they did not come in
        time."""
        with self._changed:
            self._changed.wait_for(lambda: len(self.page_requests()) >= count, timeout)
        return self.page_requests()[:count]
