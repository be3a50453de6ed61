#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1, as a plain static host would.

  serve.py FOLDER [PORT] [--isolated] [--quiet]

Hands out the compressed copy of a file (FILE.gz) to a browser that takes
gzip, with the types browsers want for WebAssembly and manifests. The page,
its script and the service worker are always revalidated; files whose names
change with their content may be kept for a year. --isolated adds the
cross-origin isolation headers. PORT 0 picks a free port; the address is
printed on the first line.
"""
import http.server
import os
import socketserver
import sys

TYPES = {
    ".wasm": "application/wasm",
    ".js": "text/javascript",
    ".html": "text/html; charset=utf-8",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".gz": "application/octet-stream",
    ".pack": "application/octet-stream",
}
ALWAYS_FRESH = {"", "index.html", "shell.js", "sw.js"}


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = False
    quiet = False

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        name = os.path.basename(path)
        if not os.path.isfile(path) or os.path.islink(path):
            self.send_error(404)
            return None
        body = path
        encoded = False
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path + ".gz"):
            body, encoded = path + ".gz", True
        f = open(body, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        if encoded:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        fresh = name in ALWAYS_FRESH or name.endswith(".webmanifest") or name.startswith("icon")
        self.send_header("Cache-Control", "no-cache" if fresh else "public, max-age=31536000, immutable")
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.end_headers()
        return f


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not args:
        sys.exit(__doc__)
    folder = args[0]
    port = int(args[1]) if len(args) > 1 else 8080
    Handler.isolated = "--isolated" in sys.argv
    Handler.quiet = "--quiet" in sys.argv
    os.chdir(folder)

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

    with Server(("127.0.0.1", port), Handler) as httpd:
        print(f"http://127.0.0.1:{httpd.server_address[1]}/", flush=True)
        try:
            httpd.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
