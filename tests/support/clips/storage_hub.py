#!/usr/bin/env python3
"""A storing hub for the tests of the hub-stored recording source: it signs
in to the fake back end's application server as the hub at an address id
and serves the clip files of a folder over the storage-frame protocol, as
the hubs in the field answer viewers. Written from the server frame and the
protocol alone, apart from the program's own frame server; the ciphers are
openssl's command line.

  storage_hub.py --port P --address ID --folder DIR --server-key HEX
                 [--email E --password W] [--reply-command 86|93]
                 [--pieces 1000,7,333] [--idle SECONDS] [--pace SECONDS]
                 [--clip-second SECONDS]

Frames: FF, crypto byte (FD plain, FE AES-128-CBC from a zero vector with
PKCS#7 padding under the account key this hub signs in with), u32 body
length, body, one byte 0xFF ^ every byte after the start byte. Body: u32
sequence, u32 source, u32 destination, u8 command, u8 type, u32 payload
length, payload. A lone FE between frames is the server's keep-alive.

Requests (command 86, type 0, JSON): 1 start ("fileName", "offset",
"fastSec"), 2 stop, 7 send the header again, 8 one picture, 9 keep-alive.
Replies (type 1): one length byte L, L bytes of JSON with its line feed,
then the binary part: 5 the clip's first 708 bytes, 4 a piece of stored
records ("iskey", "playend" on the last), 6 one key-frame run, 2 an end
notice ("errorinfo" "FrameList error" for a file it does not have).

A played fetch (start code 0) goes out at the pace of a hub's own frame
server: each second of the clip, its key run and the pieces after it, spread
over --clip-second seconds (31/30: that server's 31 replies a second of clip,
one every second display frame), so a viewer gets the clip about as fast as
it plays it. A timelapse fetch is not held back: a piece every --pace
seconds (--clip-second 0 sends a played fetch so too).

Writes one line per event on standard output ("signed in as 3001",
"start clip.fm 0 0", "idle end clip.fm", ...); at the end of a stream,
"sent clip.fm in 412 pieces" after the length bytes of every reply for that
file so far, each with how many replies had it and how many of those held a
'/' in their binary part ("length bytes clip.fm 41:2/1 65:30/12 ...").
"""
import argparse
import json
import os
import select
import socket
import struct
import subprocess
import sys
import time

HEAD = 708
SLOTS = 70
KEY_OFFSETS = 29
KEY_LENGTHS = 29 + 4 * SLOTS
LENGTH_AT = 27
SERVER = 0xFFFFFFFF
CLIP_SECOND = 31 / 30  # wall seconds per second of clip in a played fetch


def say(line):
    print(line, flush=True)


def aes(key, data, decrypt, padding=True):
    args = ["openssl", "enc", "-aes-128-cbc", "-K", key.hex(), "-iv", "0" * 32]
    if decrypt:
        args.append("-d")
    if not padding:
        args.append("-nopad")
    result = subprocess.run(args, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.stdout if result.returncode == 0 else None


def frame_bytes(seq, src, dst, cmd, kind, payload, key=None):
    body = struct.pack(">IIIBBI", seq, src, dst, cmd, kind, len(payload)) + payload
    crypto = 0xFD
    if key is not None:
        body = aes(key, body, False)
        crypto = 0xFE
    out = bytes([0xFF, crypto]) + struct.pack(">I", len(body)) + body
    check = 0xFF
    for b in out[1:]:
        check ^= b
    return out + bytes([check])


class Wire:
    """The frames of one connection, read and written."""

    def __init__(self, sock, key):
        self.sock = sock
        self.key = key
        self.buffer = b""
        self.seq = 1
        self.source = 0

    def send(self, dst, cmd, kind, payload, encrypted=False):
        self.sock.sendall(frame_bytes(self.seq, self.source, dst, cmd, kind, payload,
                                      self.key if encrypted else None))
        self.seq += 1

    def frames(self):
        """Frames whole in the buffer: (src, dst, cmd, type, payload)."""
        out = []
        while True:
            while self.buffer[:1] == b"\xfe":
                self.buffer = self.buffer[1:]
            if len(self.buffer) < 6:
                return out
            if self.buffer[0] != 0xFF:
                raise ValueError("framing lost")
            length = struct.unpack(">I", self.buffer[2:6])[0]
            if len(self.buffer) < 7 + length:
                return out
            crypto = self.buffer[1]
            body = self.buffer[6:6 + length]
            check = 0xFF
            for b in self.buffer[1:6 + length]:
                check ^= b
            if check != self.buffer[6 + length]:
                raise ValueError("bad checksum")
            self.buffer = self.buffer[7 + length:]
            if crypto == 0xFE:
                body = aes(self.key, body, True)
                if body is None:
                    continue
            if len(body) < 18:
                continue
            _, src, dst, cmd, kind, size = struct.unpack(">IIIBBI", body[:18])
            out.append((src, dst, cmd, kind, body[18:18 + size]))

    def read(self, timeout):
        ready, _, _ = select.select([self.sock], [], [], timeout)
        if not ready:
            return True
        data = self.sock.recv(65536)
        if not data:
            return False
        self.buffer += data
        return True


def reply_payload(message, binary=b""):
    text = (json.dumps(message, separators=(",", ":")) + "\n").encode()
    return bytes([len(text)]) + text + binary


class Clip:
    def __init__(self, data, server_key):
        self.data = data
        plain = aes(server_key, data[4:HEAD], True, padding=False)
        head = data[:4] + plain
        self.length = struct.unpack(">H", head[LENGTH_AT:LENGTH_AT + 2])[0]
        self.offsets = struct.unpack(">70I", head[KEY_OFFSETS:KEY_OFFSETS + 4 * SLOTS])
        self.lengths = struct.unpack(">70I", head[KEY_LENGTHS:KEY_LENGTHS + 4 * SLOTS])

    def key_run(self, second):
        at = HEAD + self.offsets[second]
        return self.data[at:at + self.lengths[second]]

    def after_key(self, second):
        """The stored bytes after a second's key run, up to the next one."""
        start = HEAD + self.offsets[second] + self.lengths[second]
        end = HEAD + self.offsets[second + 1] if second + 1 < min(self.length, SLOTS) else len(self.data)
        return self.data[start:end]


class Stream:
    def __init__(self, name, peer, pieces, last_heard):
        self.name = name
        self.peer = peer
        self.pieces = pieces  # (iskey, bytes, due in seconds after the start), in sending order
        self.started = last_heard
        self.last_heard = last_heard
        self.number = 0

    def due(self, now):
        return bool(self.pieces) and now - self.started >= self.pieces[0][2]


def plan(clip, offset, fast, sizes, clip_second):
    """The pieces of a stream from a second: every second's key run and the
    bytes after it in pieces of the sizes given (in turn), spread over
    clip_second seconds each; or with a step the key runs of every step-th
    second only, all due at once."""
    pieces = []
    last = min(clip.length, SLOTS)
    step = fast if fast >= 1 else 1
    for played, second in enumerate(range(offset, last, step)):
        group = [(True, clip.key_run(second))]
        if fast < 1:
            rest = clip.after_key(second)
            turn = 0
            while rest:
                size = sizes[turn % len(sizes)]
                turn += 1
                group.append((False, rest[:size]))
                rest = rest[size:]
        pace = clip_second if fast < 1 else 0.0
        for at, (iskey, piece) in enumerate(group):
            pieces.append((iskey, piece, pace * (played + at / len(group))))
    return pieces


def sign_in(wire, args):
    login = {"email": args.email, "password": args.password, "mode": 3, "token": wire.key.hex()}
    wire.send(SERVER, 17, 0, json.dumps(login).encode())
    deadline = time.time() + 10
    while time.time() < deadline:
        if not wire.read(0.5):
            return False
        for src, dst, cmd, kind, payload in wire.frames():
            if cmd == 17 and kind == 1:
                return json.loads(payload.decode()).get("status") == 1
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--address", type=int, required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--server-key", required=True)
    parser.add_argument("--email", default="user@example.com")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--reply-command", type=int, default=86, choices=[86, 93])
    parser.add_argument("--pieces", default="1000,7,333")
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--pace", type=float, default=0.002)
    parser.add_argument("--clip-second", type=float, default=CLIP_SECOND)
    args = parser.parse_args()
    server_key = bytes.fromhex(args.server_key)
    sizes = [int(s) for s in args.pieces.split(",") if int(s) > 0]

    sock = socket.create_connection(("127.0.0.1", args.port))
    wire = Wire(sock, os.urandom(16))
    wire.source = args.address
    if not sign_in(wire, args):
        say("sign-in refused")
        return 1
    say("signed in as %d" % args.address)

    streams = []
    tallies = {}  # file name: {length byte: [replies, replies whose binary holds a '/']}

    def answer(peer, message, binary=b""):
        payload = reply_payload(message, binary)
        tally = tallies.setdefault(message["fileName"], {}).setdefault(payload[0], [0, 0])
        tally[0] += 1
        tally[1] += 1 if b"/" in binary else 0
        wire.send(peer, args.reply_command, 1, payload)

    def say_tallies(name):
        counted = sorted(tallies.get(name, {}).items())
        say("length bytes %s %s" % (name, " ".join("%d:%d/%d" % (length, n, slashed) for length, (n, slashed) in counted)))

    def end(peer, name, **more):
        message = {"command": 2, "fileName": name}
        message.update(more)
        answer(peer, message)

    def open_clip(name):
        # Plain names inside the folder only.
        if not name or "/" in name or name.startswith("."):
            return None
        path = os.path.join(args.folder, name)
        try:
            with open(path, "rb") as handle:
                data = handle.read()
            return Clip(data, server_key) if len(data) >= HEAD else None
        except (OSError, struct.error, TypeError):
            return None

    def on_request(peer, request):
        command = request.get("command")
        name = request.get("fileName", "")
        if not isinstance(name, str):
            return
        mine = [s for s in streams if s.name == name and s.peer == peer]
        if command in (1, 8):
            for s in mine:
                streams.remove(s)
            clip = open_clip(name)
            offset = request.get("offset", 0)
            if clip is None or not isinstance(offset, int) or not 0 <= offset < min(clip.length, SLOTS):
                say("no file %s" % name)
                end(peer, name, bGetMotion=False, errorinfo="FrameList error: no such file")
                return
            if command == 8:
                say("picture %s %d" % (name, offset))
                answer(peer, {"command": 6, "fileName": name, "iskey": True}, clip.key_run(offset))
                return
            fast = request.get("fastSec", 0)
            fast = fast if isinstance(fast, int) else 0
            say("start %s %d %d" % (name, offset, fast))
            answer(peer, {"command": 5, "fileName": name, "length": HEAD}, clip.data[:HEAD])
            streams.append(Stream(name, peer, plan(clip, offset, fast, sizes, args.clip_second), time.time()))
        elif command == 2:
            for s in mine:
                streams.remove(s)
            say("stop %s" % name)
        elif command in (7, 9):
            for s in mine:
                s.last_heard = time.time()
            if command == 7 and mine:
                clip = open_clip(name)
                if clip is not None:
                    answer(peer, {"command": 5, "fileName": name, "length": HEAD}, clip.data[:HEAD])

    while True:
        wait = 0.2
        if streams:
            soonest = min(s.started + s.pieces[0][2] for s in streams) - time.time()
            wait = min(wait, max(args.pace, soonest))
        if not wire.read(wait):
            say("connection closed")
            return 0
        try:
            frames = wire.frames()
        except ValueError as error:
            say("framing: %s" % error)
            return 1
        for src, dst, cmd, kind, payload in frames:
            if cmd != 86 or kind != 0 or dst != args.address:
                continue
            try:
                request = json.loads(payload.decode())
            except (UnicodeDecodeError, ValueError):
                continue
            if isinstance(request, dict):
                on_request(src, request)
        now = time.time()
        for s in list(streams):
            if now - s.last_heard > args.idle:
                streams.remove(s)
                say("idle end %s" % s.name)
                end(s.peer, s.name, bGetMotion=False, errorinfo="idle")
                continue
            if not s.due(now):
                continue
            iskey, piece, _ = s.pieces.pop(0)
            s.number += 1
            message = {"command": 4, "fileName": s.name, "iskey": iskey, "length": len(piece),
                       "iCurNUMber": s.number}
            if not s.pieces:
                message["playend"] = 1
                streams.remove(s)
            answer(s.peer, message, piece)
            if s not in streams:
                say_tallies(s.name)
                say("sent %s in %d pieces" % (s.name, s.number))


if __name__ == "__main__":
    sys.exit(main())
