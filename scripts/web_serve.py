#!/usr/bin/env python3
"""web_serve.py PORT FOLDER: the page's server for scripts/web.sh serve, on 127.0.0.1 only.

Python's own file server, with what a site should do for the page: a file's .br or .gz twin sent
where the browser accepts that encoding (Content-Encoding, Vary: Accept-Encoding), the page's
types (application/wasm, application/manifest+json), and Cache-Control: no-cache on everything,
as no file's name carries its version: the browser keeps each file and asks whether it changed
(ETag, If-None-Match) before it uses it again.
"""
import email.utils
import errno
import http.server
import os
import sys

ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    accepted = set()
    for part in (header or "").split(","):
        name, _, parameters = part.strip().partition(";")
        quality = 1.0
        for parameter in parameters.split(";"):
            key, _, value = parameter.strip().partition("=")
            if key == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if name and quality > 0:
            accepted.add(name.strip().lower())
    return accepted


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        encoding, sent = None, path
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(path + suffix):
                encoding, sent = name, path + suffix
                break
        stat = os.stat(sent)
        tag = f'"{stat.st_size:x}-{stat.st_mtime_ns:x}-{encoding or "identity"}"'
        headers = {
            "Content-Type": self.guess_type(path),
            "ETag": tag,
            "Last-Modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
        }
        if any(os.path.isfile(path + suffix) for _, suffix in ENCODINGS):
            headers["Vary"] = "Accept-Encoding"
        if tag in (t.strip() for t in self.headers.get("If-None-Match", "").split(",")):
            self.send_response(304)
            for key, value in headers.items():
                self.send_header(key, value)
            self.end_headers()
            return None
        f = open(sent, "rb")
        self.send_response(200)
        for key, value in headers.items():
            self.send_header(key, value)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return f


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    handler = lambda *args, **kwargs: PageHandler(*args, directory=folder, **kwargs)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        reason = "it is taken" if error.errno == errno.EADDRINUSE else error.strerror
        print(f"web: cannot serve on 127.0.0.1:{port}: {reason}", file=sys.stderr)
        sys.exit(2)
    print(f"web: serving {folder} on http://127.0.0.1:{port}/", file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
