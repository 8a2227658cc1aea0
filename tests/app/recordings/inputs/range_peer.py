# Ranged HTTP answers that misbehave, for the clip reader's tests, on
# 127.0.0.1 at the port argv[1] (0: one the system picks), serving the files of the folder argv[2]
# as /<mode>/<name>:
#   ok        206 with the asked range and Content-Range
#   full      200 with the whole file (a 200 for a 206)
#   chunk200  the head as "ok", every other range as "full"
#   short     206 whose body is cut to 100 bytes, the head's Content-Range kept
#   stall     reads the request and never answers
# Prints "listening <port>" once it accepts, and "request <path> <range>
# from <client port>" as each request arrives (with the Range value).
import http.server
import os
import re
import sys

folder = sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, code, body, extra=()):
        self.send_response(code)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        raw = [line for line in str(self.headers).split("\n") if line.lower().startswith("range:")]
        print("request %s %s from %d" % (self.path, raw[0][6:] if raw else "-", self.client_address[1]), flush=True)
        parts = self.path.split("/")
        if len(parts) != 3:
            return self.send(404, b"")
        mode, name = parts[1], os.path.basename(parts[2])
        if mode == "stall":
            while self.rfile.read(1):
                pass
            return
        try:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
        except OSError:
            return self.send(404, b"")
        match = re.search(r"bytes=(\d+)-(\d+)", self.headers.get("Range", ""))
        first, last = (int(match.group(1)), int(match.group(2))) if match else (0, len(data) - 1)
        last = min(last, len(data) - 1)
        if mode == "full" or (mode == "chunk200" and first != 0):
            return self.send(200, data)
        body = data[first:last + 1]
        if mode == "short":
            body = body[:100]
        self.send(206, body, [("Content-Range", "bytes %d-%d/%d" % (first, last, len(data)))])


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", int(sys.argv[1])), Handler)
print("listening %d" % server.server_address[1], flush=True)
server.serve_forever()
