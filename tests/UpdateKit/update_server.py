#!/usr/bin/env python3
"""A feed and archive server for the update tests, on 127.0.0.1 only.

Serves the files of a folder (python3 update_server.py FOLDER) like http.server, with a few
misbehaving paths: /stall answers the headers and then sends nothing, /redirect-http/NAME redirects
to plain HTTP, /redirect-https/NAME to an HTTPS address of this host, /long/NAME sends the file
with one byte more than its length, /short/NAME one byte less, and any path NAME for which a
file NAME.stall exists stalls like /stall. Prints the port on its first line.
"""
import functools
import http.server
import os
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def file_bytes(self, name):
        with open(os.path.join(self.directory, name), "rb") as f:
            return f.read()

    def send_body(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, scheme, name):
        self.send_response(302)
        port = self.server.server_address[1]
        self.send_header("Location", f"{scheme}://127.0.0.1:{port}/{name}")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def stall(self):
        self.send_response(200)
        self.send_header("Content-Length", "100")
        self.end_headers()
        self.wfile.flush()
        time.sleep(600)

    def do_GET(self):
        _, first, *rest = self.path.split("/", 2)
        name = rest[0] if rest else ""
        marker = os.path.join(self.directory, self.path.lstrip("/") + ".stall")
        if first == "stall" or os.path.exists(marker):
            self.stall()
        elif first == "redirect-http":
            self.redirect("http", name)
        elif first == "redirect-https":
            self.redirect("https", name)
        elif first == "long":
            self.send_body(self.file_bytes(name) + b"x")
        elif first == "short":
            self.send_body(self.file_bytes(name)[:-1])
        else:
            super().do_GET()


def main():
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
