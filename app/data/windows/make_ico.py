#!/usr/bin/env python3
"""Packs PNG images into one Windows icon file: make_ico.py OUTPUT PNG...

Each image goes in whole, as a PNG entry, which Windows reads since Vista; the sizes are read
from the PNG headers, and the bytes come out the same from run to run."""
import struct
import sys


def png_size(data, name):
    # The IHDR chunk comes first: width and height as big-endian 32-bit numbers.
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico.py: {name} is not a PNG image")
    return struct.unpack(">II", data[16:24])


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_ico.py OUTPUT PNG...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as file:
            data = file.read()
        width, height = png_size(data, name)
        if width > 256 or height > 256:
            sys.exit(f"make_ico.py: {name} is larger than an icon can be (256 by 256)")
        images.append((width, height, data))
    images.sort(key=lambda image: image[0])

    # ICONDIR, then one ICONDIRENTRY of 16 bytes per image, then the images.
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for width, height, data in images:
        # 256 is written as 0; 32 bits per pixel, no palette.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset)
        offset += len(data)
        blobs += data
    with open(sys.argv[1], "wb") as file:
        file.write(header + entries + blobs)


main()
