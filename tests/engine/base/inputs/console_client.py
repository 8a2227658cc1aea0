# A scripted client of the debug console: one or more TCP connections to
# 127.0.0.1:<port>, driven by steps read from standard input, one a line:
#
#   <client> <bytes to send, hex or -> <text to wait for, hex, EOF or CLOSE> [count]
#
# Each step sends its bytes on that client's connection (opened on first
# use), then reads until the text has arrived count times (default 1), or
# until the console closes the connection (EOF). What arrived up to there is
# printed as one hex line per step; the rest stays for the next step of
# that client. CLOSE closes the client's connection at once (and prints an
# empty line). Each wait has a deadline, so a console that never answers
# fails the step (exit status 1) instead of hanging the test.
import socket
import sys

DEADLINE_SECONDS = 30


def main():
    port = int(sys.argv[1])
    connections = {}
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        parts = line.split()
        client, to_send, wanted = parts[0], parts[1], parts[2]
        count = int(parts[3]) if len(parts) > 3 else 1
        if client not in connections:
            sock = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE_SECONDS)
            connections[client] = [sock, b""]
        sock, pending = connections[client]
        if to_send != "-":
            sock.sendall(bytes.fromhex(to_send))
        if wanted == "CLOSE":
            sock.close()
            del connections[client]
            print("", flush=True)
            continue
        if wanted == "EOF":
            while True:
                data = sock.recv(65536)
                if not data:
                    break
                pending += data
            print(pending.hex(), flush=True)
            connections[client][1] = b""
            continue
        text = bytes.fromhex(wanted)
        while pending.count(text) < count:
            data = sock.recv(65536)
            if not data:
                print(pending.hex(), flush=True)
                sys.exit(1)
            pending += data
        end = 0
        for _ in range(count):
            end = pending.index(text, end) + len(text)
        print(pending[:end].hex(), flush=True)
        connections[client][1] = pending[end:]
    for sock, _ in connections.values():
        sock.close()


if __name__ == "__main__":
    main()
