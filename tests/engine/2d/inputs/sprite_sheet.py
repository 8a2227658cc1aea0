"""Writes a sprite sheet for the tests: a PNG atlas and its property list.

    sprite_sheet.py <format 0-3> <plist path> [<png path>] < description.json

The description (JSON):
  {"atlas": [width, height],              # atlas size in pixels
   "textureFileName": "name.png",         # optional, goes into "metadata"
   "binary": false,                       # optional, binary property list
   "omitMetadata": false,                 # optional, no "metadata" at all
   "frames": [{"name": "a.png",
               "source": [W, H],          # untrimmed picture size
               "trim": [x, y, w, h],      # kept part, top-left origin
               "at": [x, y],              # where the kept part lies in the atlas
               "rotated": false,          # stored a quarter turn clockwise
               "aliases": ["a"]}]}        # format 3 only

Every kept part is painted by quadrant of the picture as it is meant to be
seen: top-left red, top-right green, bottom-left blue, bottom-right white;
the rest of the atlas is transparent. A rotated part is stored turned a
quarter turn clockwise, as sheet packers store it. Offsets follow the
packers' convention: the kept part's centre minus the picture's centre, y up.
"""
import json
import plistlib
import struct
import sys
import zlib

QUADRANTS = {(0, 0): (255, 0, 0, 255), (1, 0): (0, 255, 0, 255),
             (0, 1): (0, 0, 255, 255), (1, 1): (255, 255, 255, 255)}


def colour_at(frame, px, py):
    """The colour of picture pixel (px, py) of the kept part (top-left origin)."""
    _, _, w, h = frame["trim"]
    return QUADRANTS[(1 if px * 2 >= w else 0, 1 if py * 2 >= h else 0)]


def paint(atlas, width, frame):
    ax, ay = frame["at"]
    _, _, w, h = frame["trim"]
    for py in range(h):
        for px in range(w):
            if frame.get("rotated"):
                # Clockwise: picture column px runs down stored row px from
                # the right; picture row py becomes stored column h - 1 - py.
                sx, sy = ax + (h - 1 - py), ay + px
            else:
                sx, sy = ax + px, ay + py
            atlas[sy * width + sx] = colour_at(frame, px, py)


def write_png(path, width, height, pixels):
    rows = b"".join(b"\x00" + b"".join(struct.pack("4B", *pixels[y * width + x]) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows)))
        out.write(chunk(b"IEND", b""))


def entry(fmt, frame):
    tx, ty, w, h = frame["trim"]
    sw, sh = frame["source"]
    ax, ay = frame["at"]
    ox = tx + w / 2.0 - sw / 2.0
    oy = sh / 2.0 - (ty + h / 2.0)
    rotated = bool(frame.get("rotated"))
    num = lambda v: int(v) if float(v).is_integer() else v
    if fmt == 0:
        return {"x": ax, "y": ay, "width": w, "height": h, "offsetX": num(ox), "offsetY": num(oy),
                "originalWidth": sw, "originalHeight": sh}
    if fmt in (1, 2):
        out = {"frame": "{{%d,%d},{%d,%d}}" % (ax, ay, w, h), "offset": "{%g,%g}" % (ox, oy),
               "sourceSize": "{%d,%d}" % (sw, sh)}
        if fmt == 2:
            out["rotated"] = rotated
        return out
    return {"spriteSize": "{%d,%d}" % (w, h), "spriteOffset": "{%g,%g}" % (ox, oy),
            "spriteSourceSize": "{%d,%d}" % (sw, sh), "textureRect": "{{%d,%d},{%d,%d}}" % (ax, ay, w, h),
            "textureRotated": rotated, "aliases": frame.get("aliases", [])}


def main():
    fmt = int(sys.argv[1])
    plist_path = sys.argv[2]
    png_path = sys.argv[3] if len(sys.argv) > 3 else None
    desc = json.load(sys.stdin)
    root = {"frames": {f["name"]: entry(fmt, f) for f in desc["frames"]}}
    if not desc.get("omitMetadata"):
        metadata = {"format": fmt}
        if "textureFileName" in desc:
            metadata["textureFileName"] = desc["textureFileName"]
        root["metadata"] = metadata
    kind = plistlib.FMT_BINARY if desc.get("binary") else plistlib.FMT_XML
    with open(plist_path, "wb") as out:
        out.write(plistlib.dumps(root, fmt=kind))
    if png_path:
        width, height = desc["atlas"]
        atlas = [(0, 0, 0, 0)] * (width * height)
        for frame in desc["frames"]:
            paint(atlas, width, frame)
        write_png(png_path, width, height, atlas)


main()
