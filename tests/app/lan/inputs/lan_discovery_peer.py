# A device on the far side of a veth pair, speaking the LAN discovery
# frames on UDP port 6161. It waits for the client's first frame, answers
# with a set of datagrams (announcements, malformed frames, two frames in
# one datagram, a binding frame RSA-encrypted for the client's key with
# openssl, no padding), then prints every frame it receives with the
# interface it came in on.
#   lan_discovery_peer.py 4 PUBLIC_KEY_PEM
#   lan_discovery_peer.py 6 PUBLIC_KEY_PEM IFNAME...
import socket
import struct
import subprocess
import sys

family, public_key, interfaces = sys.argv[1], sys.argv[2], sys.argv[3:]
PORT = 6161


def frame(crypto, command, kind, payload):
    return struct.pack(">BBBBI", 0xFF, crypto, command, kind, len(payload)) + payload


def rsa_for_client(text):
    block = text + b"\0" * (128 - len(text))
    return subprocess.run(["openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", public_key,
                           "-pkeyopt", "rsa_padding_mode:none"],
                          input=block, stdout=subprocess.PIPE, check=True).stdout


datagrams = [
    bytes.fromhex("FFFD0203000000027B7D"),
    frame(0xFD, 5, 2, b"{\"lost\":1}")[:-1],                   # a length past the datagram
    frame(0xFD, 6, 2, b""),                                     # an empty payload
    frame(0xFD, 3, 2, b"{\"status\":1}") + frame(0xFD, 4, 2, b"{\"status\":2}"),
    frame(0xFF, 1, 1, rsa_for_client(b"{\"userId\":7}")),
    frame(0xFD, 9, 9, b"{\"end\":1}"),
]

if family == "4":
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    sock.bind(("0.0.0.0", PORT))
else:
    sock = socket.socket(socket.AF_INET6, socket.SOCK_DGRAM)
    sock.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    sock.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_RECVPKTINFO, 1)
    sock.bind(("::", PORT))
    for name in interfaces:
        group = socket.inet_pton(socket.AF_INET6, "ff02::1") + struct.pack("@I", socket.if_nametoindex(name))
        sock.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_JOIN_GROUP, group)
print("ready", flush=True)


def receive():
    data, ancillary, _, sender = sock.recvmsg(4096, 256)
    index = 0
    for level, kind, value in ancillary:
        if level == socket.IPPROTO_IPV6 and kind == socket.IPV6_PKTINFO:
            index = struct.unpack("@I", value[16:20])[0]
    name = socket.if_indextoname(index) if index else "-"
    print("got %s from %s on %s" % (data.hex(), sender[0], name), flush=True)
    return sender


client = receive()
for datagram in datagrams:
    if family == "4":
        sock.sendto(datagram, (client[0], PORT))
    else:
        for name in interfaces:
            sock.sendto(datagram, ("ff02::1", PORT, 0, socket.if_nametoindex(name)))
if family == "4":
    sock.sendto(frame(0xFD, 2, 3, b"{\"broadcast\":1}"), ("10.77.0.255", PORT))
print("sent", flush=True)
while True:
    receive()
