"""A static file server for the browser build's site, on the loopback address only.

It serves the site as a real host should (README, "Putting it on a web server"):
- a file's precompressed copy (name.br, name.gz) when the browser accepts that encoding,
  with Content-Encoding and Vary: Accept-Encoding, and the type of the file itself
  (application/wasm for the program, so browsers compile it while it downloads);
- files with a content hash in their name kept for a year (they never change), everything
  else (the page, the worker, the manifest) revalidated on every use, answered with
  304 Not Modified when the browser's copy is current.
"""

import argparse
import email.utils
import functools
import http.server
import os
import re
import sys

HASHED = re.compile(r"\.[0-9a-f]{10}\.[a-z]+$")
LONG_LIVED = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"
# Best first: brotli packs the program about a quarter tighter than gzip.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses one)."""
    accepted = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        match = re.search(r"q\s*=\s*([0-9.]+)", params)
        if match:
            try:
                quality = float(match.group(1))
            except ValueError:
                quality = 0.0
        if name and quality > 0:
            accepted.add(name.strip().lower())
    return accepted


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".txt": "text/plain",
        ".script": "text/plain",
        ".json": "application/json",
    }

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?", 1)[0].endswith("/"):
                return super().send_head()  # the base class redirects to the address with a slash
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path) or path.endswith((".br", ".gz")):
            self.send_error(404, "File not found")
            return None
        served, encoding = path, None
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in accepted and os.path.isfile(path + suffix):
                served, encoding = path + suffix, name
                break
        stat = os.stat(served)
        tag = f'"{stat.st_size:x}-{int(stat.st_mtime):x}{"-" + encoding if encoding else ""}"'
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        fresh = self.headers.get("If-None-Match") == tag
        if not fresh and "If-None-Match" not in self.headers and self.headers.get("If-Modified-Since"):
            try:
                since = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"]).timestamp()
                fresh = int(stat.st_mtime) <= since
            except (TypeError, ValueError, OverflowError):
                fresh = False
        self.send_response(304 if fresh else 200)
        self.send_header("Content-Type", self.guess_type(path))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", LONG_LIVED if HASHED.search(path) else REVALIDATE)
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", modified)
        if fresh:
            self.end_headers()
            return None
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return open(served, "rb")

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if self.server.quiet:
            return
        super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--directory", required=True)
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--quiet", action="store_true")
    parser.add_argument("--port-file", help="write the port chosen here once listening")
    args = parser.parse_args()
    handler = functools.partial(SiteHandler, directory=args.directory)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.quiet = args.quiet
    if args.port_file:
        with open(args.port_file + ".tmp", "w", encoding="utf-8") as f:
            f.write(str(server.server_address[1]))
        os.replace(args.port_file + ".tmp", args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
