# A stand-in for camera mode's local video server: accepts one viewer,
# reads the request and answers as the device does - the stream header in
# clear behind a little-endian length, then records of a type byte, a
# big-endian length and a body: key records encrypted by themselves and
# stream chunks cut from one continuous AES-CBC chain (openssl enc), then
# records of other types. Prints what it read and sent, one line each.
#   lan_video_device.py MODE KEYHEX
#   MODE: stream (stays until the viewer closes), stream-close (closes
#   once the stream is sent), close (closes after the request), oversized
#   (a record head stating 2 GiB)
import socket
import struct
import subprocess
import sys

mode, key = sys.argv[1], sys.argv[2]
ZERO_IV = "00" * 16


def encrypt(plain):
    plain += b"\0" * (-len(plain) % 16)
    return subprocess.run(["openssl", "enc", "-aes-128-cbc", "-nopad", "-K", key, "-iv", ZERO_IV],
                          input=plain, stdout=subprocess.PIPE, check=True).stdout


def packet(flags, time_ms, payload):
    return struct.pack(">BII", flags, time_ms, len(payload)) + payload


def record(kind, body):
    print("record %d %s" % (kind, body.hex()), flush=True)
    return struct.pack(">BI", kind, len(body)) + body


server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(1)
print("port %d" % server.getsockname()[1], flush=True)
viewer, _ = server.accept()
request = b""
while len(request) < 9:
    chunk = viewer.recv(9 - len(request))
    if not chunk:
        break
    request += chunk
print("request %s" % request.hex(), flush=True)
if mode == "close":
    viewer.close()
    print("closed", flush=True)
    sys.exit(0)

header = bytes(range(40)) + b"HEADER"
print("header %s" % header.hex(), flush=True)
stream = struct.pack("<H", len(header)) + header
if mode == "oversized":
    stream += struct.pack(">BI", 3, 0x80000000)
else:
    stream += record(2, encrypt(packet(0x82, 0, b"KEYFRAME" * 5)))
    chain = encrypt(packet(0x81, 10, b"aac-one") + packet(0x80, 20, b"video-two!"))
    stream += record(3, chain[:16]) + record(3, chain[16:])
    stream += record(0, b"plain zero") + record(255, b"") + record(2, encrypt(packet(0x82, 40, b"K2")))
viewer.sendall(stream)
print("sent", flush=True)
if mode == "stream-close":
    viewer.close()
    sys.exit(0)
while viewer.recv(4096):
    pass
print("viewer closed", flush=True)
