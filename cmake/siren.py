#!/usr/bin/env python3
"""Writes the alarm overlay's siren: a two-tone (high, low) warning sound as
headerless 16-bit signed little-endian mono PCM at 8000 Hz, the format of
the program's audio output. The overlay plays it in a loop.

    siren.py <output file>
"""
import math
import os
import struct
import sys

RATE = 8000          # samples per second
HIGH_HZ = 960.0      # the two tones, alternating
LOW_HZ = 640.0
TONE_SECONDS = 0.5   # each tone's length
CYCLES = 2           # high-low pairs in the file (2 s)
PEAK = 0.6 * 32767   # below full scale, so nothing clips
EDGE_SAMPLES = 80    # 10 ms fade at each tone's edges: no clicks


def tone(frequency, count):
    samples = []
    for n in range(count):
        gain = min(1.0, (n + 1) / EDGE_SAMPLES, (count - n) / EDGE_SAMPLES)
        samples.append(int(round(PEAK * gain * math.sin(2.0 * math.pi * frequency * n / RATE))))
    return samples


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: siren.py <output file>")
    per_tone = int(RATE * TONE_SECONDS)
    samples = []
    for _ in range(CYCLES):
        samples += tone(HIGH_HZ, per_tone)
        samples += tone(LOW_HZ, per_tone)
    data = struct.pack("<%dh" % len(samples), *samples)
    path = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


if __name__ == "__main__":
    main()
