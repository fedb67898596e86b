#!/usr/bin/env python3
"""Writes the binary resources of test_window into the folder given: an icon with a 32 x 32 and a
16 x 16 image (32-bit, one colour each) and a ZIP archive holding a small window layout, the kind
of archive a program keeps among its own resources.

Usage: MakeTestResources.py <output folder>
"""

import os
import struct
import sys
import zipfile

LAYOUT = """<?xml version="1.0" encoding="utf-8"?>
<VerOzo>
  <Window size="120,80" caption="0,0,0,-1">
    <VertiPanel name="root" bkcolor="#FF336699" />
  </Window>
</VerOzo>
"""


def icon_image(size, argb):
    """One icon image: a BITMAPINFOHEADER of twice the height, the colour rows bottom-up and an
    empty AND mask whose rows are padded to 32 bits."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = struct.pack("<I", argb) * (size * size)
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    return header + pixels + mask


def write_icon(path):
    images = [icon_image(32, 0xFF2060C0), icon_image(16, 0xFFC06020)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip((32, 16), images):
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as out:
        out.write(directory + entries + b"".join(images))


def write_zip(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        # A fixed date keeps the archive the same from build to build.
        for name, text in (("layout.kiv", LAYOUT), ("hello.txt", "hello from the zip")):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, text)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_icon(os.path.join(folder, "kivwndtest.ico"))
    write_zip(os.path.join(folder, "kivwndtest.zip"))


if __name__ == "__main__":
    main()
