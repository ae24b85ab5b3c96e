#!/usr/bin/env python3
"""A feed and archive server for the update tests, on 127.0.0.1 only.

Serves the files of a folder (python3 update_server.py FOLDER) like http.server, with a few
misbehaving paths: /stall answers the headers and then sends nothing, /redirect-http/NAME redirects
to plain HTTP, /redirect-https/NAME to an HTTPS address of this host, /long/NAME sends the file
with one byte more than its length, /short/NAME one byte less, and any path NAME for which a
file NAME.stall exists stalls like /stall. Prints the port on its first line.

/drip/NAME, or a path NAME for which NAME.drip exists, sends the file at three bytes a second (a
server that is never silent long enough to time out). With a second argument, the path of every
request is appended to that file as one line before it is answered.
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

    def drip(self, name):
        body = self.file_bytes(name)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for offset in range(0, len(body), 3):
                self.wfile.write(body[offset:offset + 3])
                self.wfile.flush()
                time.sleep(1)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client gave up

    def record_request(self):
        if self.server.request_log:
            with open(self.server.request_log, "a") as log:
                log.write(self.path + "\n")

    def misbehaves_more(self, first, name):
        """The drip paths; True when the request was one of them."""
        dripping = self.path.lstrip("/")
        if first == "drip":
            self.drip(name)
        elif os.path.exists(os.path.join(self.directory, dripping + ".drip")):
            self.drip(dripping)
        else:
            return False
        return True

    def do_GET(self):
        self.record_request()
        _, first, *rest = self.path.split("/", 2)
        if self.misbehaves_more(first, rest[0] if rest else ""):
            return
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
    server.request_log = sys.argv[2] if len(sys.argv) > 2 else None
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
