#!/usr/bin/env python3
"""Reads a stored clip file from the file format alone, apart from the
program's own reader; the ciphers are openssl's command line.

    clip_reader.py CLIP SERVER_KEY_HEX CAMERA_KEY_HEX

Prints one JSON object: "lead" (bytes 0-3), "header" (the fields in host
order), "videoExtradata" and "audioExtradata" (hex), "offsets" and "keys"
(the two 70-slot tables), "units" (each enciphered unit's place: "at",
"size", "key"), and "records" (every record of every unit in file order:
"flags", "time", "size", "payload" as hex, "key" when it is a key unit's).
"""
import json
import struct
import subprocess
import sys

HEAD = 708
SLOTS = 70
HEADER = 589


def open_cbc(key_hex, data):
    if not data:
        return b""
    return subprocess.run(
        ["openssl", "enc", "-d", "-aes-128-cbc", "-nopad", "-K", key_hex, "-iv", "0" * 32],
        input=data, stdout=subprocess.PIPE, check=True).stdout


def cut(plain):
    records = []
    at = 0
    while at + 9 <= len(plain):
        flags, time, size = struct.unpack(">BII", plain[at:at + 9])
        if not flags & 0x80 or at + 9 + size > len(plain):
            break
        records.append({"flags": flags, "time": time, "size": size,
                        "payload": plain[at + 9:at + 9 + size].hex()})
        at += 9 + size
    return records


def main():
    data = open(sys.argv[1], "rb").read()
    server_key, camera_key = sys.argv[2], sys.argv[3]
    head = data[:4] + open_cbc(server_key, data[4:HEAD])
    fields = struct.unpack(">4BIHHIBIHHHH", head[:29])
    names = ["videoCodecTag", "width", "height", "audioCodecTag", "audioChannels", "audioSampleRate",
             "timeScale", "videoExtradataLength", "audioExtradataLength", "length"]
    header = dict(zip(names, fields[4:]))
    offsets = list(struct.unpack(">70I", head[29:29 + 4 * SLOTS]))
    keys = list(struct.unpack(">70I", head[309:309 + 4 * SLOTS]))
    video_end = HEADER + header["videoExtradataLength"]
    audio_end = video_end + header["audioExtradataLength"]
    # The units: a chain before the first index point, then per indexed
    # second its key unit and the chain after it up to the next one.
    starts = sorted((offsets[s], s) for s in range(SLOTS) if keys[s] and (s == 0 or offsets[s]))
    units = []
    if starts and starts[0][0] > 0:
        units.append((0, starts[0][0], False))
    for i, (offset, second) in enumerate(starts):
        units.append((offset, keys[second], True))
        rest_end = starts[i + 1][0] if i + 1 < len(starts) else len(data) - HEAD
        if rest_end > offset + keys[second]:
            units.append((offset + keys[second], rest_end - offset - keys[second], False))
    records = []
    for at, size, key in units:
        for record in cut(open_cbc(camera_key, data[HEAD + at:HEAD + at + size])):
            record["key"] = key
            records.append(record)
    json.dump({"lead": list(data[:4]), "header": header,
               "videoExtradata": head[HEADER:video_end].hex(), "audioExtradata": head[video_end:audio_end].hex(),
               "offsets": offsets, "keys": keys,
               "units": [{"at": a, "size": s, "key": k} for a, s, k in units], "records": records}, sys.stdout)


main()
