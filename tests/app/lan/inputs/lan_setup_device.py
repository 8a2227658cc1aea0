# A stand-in for a device's set-up service: binds the given loopback port
# (0: one the system picks) and prints "bound on <port>", listens and
# prints "listening on <port>", reads the command (the given number of
# bytes), prints it and answers with JSON replies behind a little-endian
# 16-bit length. With "later" it listens only once it gets SIGUSR1: until
# then the bound port refuses connections, as a device whose service has
# not started yet does, and no other program can take the port.
#   lan_setup_device.py MODE PORT COMMAND_LENGTH [later]
#   MODE: wifi ({"status":1}), add (the identity, then {"status":1})
import json
import signal
import socket
import struct
import sys
import time

mode, port, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
later = sys.argv[4:] == ["later"]
# Held from the start, so a signal sent once "bound on" is out is not lost.
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", port))
port = server.getsockname()[1]
print("bound on %d" % port, flush=True)
if later:
    signal.sigwait({signal.SIGUSR1})
server.listen(1)
print("listening on %d" % port, flush=True)
client, _ = server.accept()
command = b""
while len(command) < length:
    chunk = client.recv(length - len(command))
    if not chunk:
        break
    command += chunk
print("command %s" % command.hex(), flush=True)


def reply(value):
    text = json.dumps(value).encode()
    client.sendall(struct.pack("<H", len(text)) + text)


if mode == "wifi":
    reply({"status": 1})
else:
    reply({"publickey": "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n",
           "association": True, "serial_number": "CAM-77"})
    # The device's own pace: its status comes later, in a read of its own.
    time.sleep(0.3)
    reply({"status": 1})
print("replied", flush=True)
while client.recv(4096):
    pass
print("client closed", flush=True)
