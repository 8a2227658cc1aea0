# The HTTP peers nginx will not play, on 127.0.0.1 at the port given (0:
# one the system picks):
#   /slow       answers "slow" once /fast has been answered, or after 1 s
#   /slow-until-released  answers "slow" once /release has been asked
#               (30 s at most)
#   /release    lets that answer go; answers "released"
#   /fast       answers "fast" at once
#   /stall      reads the request and never answers
#   /truncated  promises 1000 body bytes, sends 10 and closes
# Prints "listening <port>" once it accepts, and "request <path>" as each
# request arrives.
import http.server
import sys
import threading

fast_seen = threading.Event()
released = threading.Event()
forever = threading.Event()
# Requests are served on threads of their own: each line goes out whole, or
# two at once could interleave their text and newline.
print_lock = threading.Lock()


def say(line):
    with print_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        say("request " + self.path)
        if self.path == "/slow":
            fast_seen.wait(1.0)
            fast_seen.clear()
            self.answer(b"slow")
        elif self.path == "/slow-until-released":
            released.wait(30.0)
            released.clear()
            self.answer(b"slow")
        elif self.path == "/release":
            released.set()
            self.answer(b"released")
        elif self.path == "/fast":
            self.answer(b"fast")
            self.wfile.flush()
            fast_seen.set()
        elif self.path == "/stall":
            forever.wait()
        elif self.path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        else:
            self.send_error(404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", int(sys.argv[1])), Handler)
print("listening %d" % server.server_address[1], flush=True)
server.serve_forever()
