"""An FTP client that sends its uploads at once, without waiting for the
125: one session, then per step "<order>:<bytes>" a PASV, a data
connection and a STOR, with the data sent right after the STOR ("after"),
sent and the data connection closed before it ("before"), or half before
and half after ("around").

    python3 eager_upload.py PORT USER PASSWORD after:25600 before:1

Prints per upload its reply codes and what came back on the data
connection ("nothing-back" when the server only closed it), then
"quit <code>". Upload i of a run holds the bytes pattern(n) of its size.
"""
import re
import socket
import sys


def pattern(n):
    return bytes((i * 2654435761 >> 13) & 255 for i in range(n))


def main():
    port, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    control = socket.create_connection(("127.0.0.1", port), timeout=30)
    replies = control.makefile("rb")

    def code():
        try:
            return replies.readline().decode()[:3] or "end"
        except socket.timeout:
            return "none"

    code()
    control.sendall(("USER %s\r\n" % user).encode())
    code()
    control.sendall(("PASS %s\r\n" % password).encode())
    code()
    for step in sys.argv[4:]:
        order, size = step.split(":")
        data = pattern(int(size))
        control.sendall(b"PASV\r\n")
        n = [int(x) for x in re.search(r"\(([\d,]+)\)", replies.readline().decode()).group(1).split(",")]
        data_connection = socket.create_connection(("127.0.0.1", n[4] * 256 + n[5]), timeout=30)
        before = {"before": len(data), "around": len(data) // 2}.get(order, 0)
        data_connection.sendall(data[:before])
        if order == "before":
            data_connection.shutdown(socket.SHUT_WR)
        control.sendall(b"STOR clip.mp4\r\n")
        if order != "before":
            data_connection.sendall(data[before:])
            data_connection.shutdown(socket.SHUT_WR)
        try:
            back = "nothing-back" if data_connection.recv(1) == b"" else "bytes-back"
        except OSError:
            back = "reset"
        data_connection.close()
        codes = [code()]
        if codes[0] == "125":
            codes.append(code())
        print(" ".join(codes), back, flush=True)
    control.sendall(b"QUIT\r\n")
    print("quit", code(), flush=True)


main()
