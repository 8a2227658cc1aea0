"""A peer of the local video server for its tests, speaking plain sockets.

    local_video_peer.py raw PORT HEX [HEX...]   sends the byte parts (one send
        each, a short gap between them so they travel as separate segments),
        then prints the hex of everything received until the server closes
    local_video_peer.py video PORT KEYS [split] sends "GET_VIDEO" (in two
        segments with split), reads the stream head and records until KEYS key
        records and one record after the last have come, prints the lines
        "head HEX" and "record TYPE HEX" and closes
    local_video_peer.py pictures PORT TARGET COUNT  GETs TARGET, reads the
        reply head and COUNT picture parts, prints the lines "head HEX" and
        "part HEADERHEX BODYHEX" and closes

Every read has a time-out, so a server that never answers fails the run.
"""
import socket
import struct
import sys
import time

TIMEOUT = 20.0
SEGMENT_GAP = 0.2  # lets the server read the first part on its own


def connect(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def read_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError("closed after %d of %d bytes" % (len(data), count))
        data += chunk
    return data


def read_until(sock, marker, buffered):
    while marker not in buffered:
        chunk = sock.recv(65536)
        if not chunk:
            raise EOFError("closed before %r" % marker)
        buffered += chunk
    at = buffered.index(marker) + len(marker)
    return buffered[:at], buffered[at:]


def raw(port, parts):
    sock = connect(port)
    for index, part in enumerate(parts):
        if index:
            time.sleep(SEGMENT_GAP)
        sock.sendall(bytes.fromhex(part))
    received = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            break
        received += chunk
    print(received.hex())


def video(port, keys, split):
    sock = connect(port)
    if split:
        sock.sendall(b"GET_")
        time.sleep(SEGMENT_GAP)
        sock.sendall(b"VIDEO")
    else:
        sock.sendall(b"GET_VIDEO")
    (length,) = struct.unpack("<H", read_exact(sock, 2))
    head = read_exact(sock, length)
    records = []
    seen = 0
    while True:
        kind, size = struct.unpack(">BI", read_exact(sock, 5))
        records.append([kind, read_exact(sock, size).hex()])
        if seen == keys:
            break
        if kind == 2:
            seen += 1
    sock.close()
    print("head " + head.hex())
    for kind, body in records:
        print("record %d %s" % (kind, body))


def pictures(port, target, count):
    sock = connect(port)
    sock.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % target).encode())
    head, rest = read_until(sock, b"\r\n\r\n", b"")
    parts = []
    for _ in range(count):
        block, rest = read_until(sock, b"\r\n\r\n", rest)
        headers = {}
        for line in block.decode().split("\r\n"):
            if ": " in line:
                name, value = line.split(": ", 1)
                headers[name] = value
        size = int(headers["Content-Length"])
        while len(rest) < size:
            chunk = sock.recv(65536)
            if not chunk:
                raise EOFError("picture cut short")
            rest += chunk
        parts.append((block.hex(), rest[:size].hex()))
        rest = rest[size:]
    sock.close()
    print("head " + head.hex())
    for block, body in parts:
        print("part %s %s" % (block, body))


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "raw":
        raw(port, sys.argv[3:])
    elif mode == "video":
        video(port, int(sys.argv[3]), len(sys.argv) > 4 and sys.argv[4] == "split")
    elif mode == "pictures":
        pictures(port, sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
