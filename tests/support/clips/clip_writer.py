#!/usr/bin/env python3
"""Writes a stored clip file the way the hub's recording store lays it out,
for the tests of the clip readers. Written from the file format alone, apart
from the program's own reader; the ciphers are openssl's command line.

Reads one JSON object on standard input and writes the clip to argv[1]:
  serverKey, cameraKey      hex, 16 bytes each
  header                    {videoCodecTag, width, height, audioCodecTag,
                             audioChannels, audioSampleRate, timeBase}
  videoExtradata, audioExtradata   hex
  seconds                   a list; each second a list of records
                            {flags, time, payload (hex)}; the first record of
                            a second is its key-frame record; an empty list
                            is a second without data
  length                    optional: the header's length (default: the
                            number of seconds)
Prints the offset and key tables as JSON on standard output.
"""
import json
import struct
import subprocess
import sys

HEAD = 708
SLOTS = 70


def seal(key_hex, plain):
    """AES-128-CBC from a zero vector, no padding: zero-filled to blocks."""
    if len(plain) % 16:
        plain += b"\0" * (16 - len(plain) % 16)
    if not plain:
        return b""
    return subprocess.run(
        ["openssl", "enc", "-aes-128-cbc", "-nopad", "-K", key_hex, "-iv", "0" * 32],
        input=plain, stdout=subprocess.PIPE, check=True).stdout


def record(r):
    payload = bytes.fromhex(r["payload"])
    return struct.pack(">BII", r["flags"] | 0x80, r["time"], len(payload)) + payload


def main():
    spec = json.load(sys.stdin)
    h = spec["header"]
    vext = bytes.fromhex(spec.get("videoExtradata", ""))
    aext = bytes.fromhex(spec.get("audioExtradata", ""))
    seconds = spec["seconds"]
    offsets = [0] * SLOTS
    keys = [0] * SLOTS
    data = b""
    for s, records in enumerate(seconds[:SLOTS]):
        if not records:
            continue
        key_unit = seal(spec["cameraKey"], record(records[0]))
        rest_unit = seal(spec["cameraKey"], b"".join(record(r) for r in records[1:]))
        offsets[s] = len(data)
        keys[s] = len(key_unit)
        data += key_unit + rest_unit
    header = bytes([0xF1, 0x00, 0x02, 0x00])
    header += struct.pack(">IHHIBIHHHH", h.get("videoCodecTag", 0), h.get("width", 0), h.get("height", 0),
                          h.get("audioCodecTag", 0), h.get("audioChannels", 0), h.get("audioSampleRate", 0),
                          h.get("timeBase", 1000), len(vext), len(aext), spec.get("length", len(seconds)))
    header += struct.pack(">70I", *offsets) + struct.pack(">70I", *keys)
    assert len(header) == 589
    sealed = header[4:] + vext + aext
    sealed += b"\0" * (HEAD - 4 - len(sealed))
    head = header[:4] + seal(spec["serverKey"], sealed)
    assert len(head) == HEAD
    with open(sys.argv[1], "wb") as out:
        out.write(head + data)
    json.dump({"offsets": offsets, "keys": keys, "size": HEAD + len(data)}, sys.stdout)


if __name__ == "__main__":
    main()
