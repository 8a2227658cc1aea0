#!/usr/bin/env python3
"""Writes the program's Z-Wave device database from Debian's Z-Wave data.

    zwave_database.py SOURCE DEST COPYRIGHT STAMP

SOURCE is the data folder of Debian's libopenzwave1.6 (/etc/openzwave);
only its data files are read. DEST (<build>/resources/zwave_device/config)
receives:
  - device_classes.xml as it stands;
  - manufacturer_specific.xml with the attributes of each <Product> in the
    order type, id, name, config, any others after them (the program reads
    a product's attributes by position); everything else of the file as it
    stands;
  - every maker folder's product files (*.xml only; other files, such as
    pictures and archives, are skipped);
  - COPYING: the package's copyright file (LGPL-3+).
STAMP is written last, when everything else is in place.
"""
import os
import re
import shutil
import sys

PRODUCT_ORDER = ("type", "id", "name", "config")
# A <Product> start tag: quoted attribute values may hold ">".
PRODUCT_TAG = re.compile(r"""<Product\b((?:\s+[^\s=/>]+\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*(/?)>""", re.S)
ATTRIBUTE = re.compile(r"""\s*([A-Za-z_][\w.:-]*)\s*=\s*("[^"]*"|'[^']*')""", re.S)


def reorder_product(match):
    body, close = match.group(1), match.group(2)
    attributes = []
    position = 0
    for found in ATTRIBUTE.finditer(body):
        if body[position:found.start()].strip():
            return match.group(0)  # not plain attributes: left as it is
        attributes.append((found.group(1), found.group(2)))
        position = found.end()
    if body[position:].strip():
        return match.group(0)
    ranked = sorted(
        enumerate(attributes),
        key=lambda item: (PRODUCT_ORDER.index(item[1][0]) if item[1][0] in PRODUCT_ORDER else len(PRODUCT_ORDER),
                          item[0]))
    text = "".join(" %s=%s" % (name, value) for _, (name, value) in ranked)
    return "<Product%s%s>" % (text, close)


def write_index(source, dest):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    with open(dest, "w", encoding="utf-8") as f:
        f.write(PRODUCT_TAG.sub(reorder_product, text))


def copy_makers(source, dest):
    for entry in sorted(os.listdir(source)):
        folder = os.path.join(source, entry)
        if not os.path.isdir(folder):
            continue
        for root, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(".xml"):
                    continue
                relative = os.path.relpath(os.path.join(root, name), source)
                target = os.path.join(dest, relative)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(os.path.join(root, name), target)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    source, dest, copyright_file, stamp = argv[1:]
    os.makedirs(dest, exist_ok=True)
    shutil.copyfile(os.path.join(source, "device_classes.xml"), os.path.join(dest, "device_classes.xml"))
    write_index(os.path.join(source, "manufacturer_specific.xml"), os.path.join(dest, "manufacturer_specific.xml"))
    copy_makers(source, dest)
    shutil.copyfile(copyright_file, os.path.join(dest, "COPYING"))
    with open(stamp, "w", encoding="utf-8") as f:
        f.write("written from %s\n" % source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
