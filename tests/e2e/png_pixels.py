"""Reads the pixels of a PNG file with the standard library alone (zlib), enough to tell what a
screenshot shows: 8-bit greyscale, RGB and RGBA images, not interlaced."""

import struct
import zlib

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples per pixel


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(kind, raw, previous, bpp):
    if kind == 0:
        return raw
    if kind == 2:
        return bytes((x + b) & 255 for x, b in zip(raw, previous))
    row = bytearray(raw)
    for i in range(len(row)):
        a = row[i - bpp] if i >= bpp else 0
        b = previous[i]
        if kind == 1:
            row[i] = (row[i] + a) & 255
        elif kind == 3:
            row[i] = (row[i] + ((a + b) >> 1)) & 255
        elif kind == 4:
            c = previous[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + _paeth(a, b, c)) & 255
        else:
            raise ValueError(f"unknown PNG filter {kind}")
    return bytes(row)


def read_png(path):
    """(width, height, rows): each row the pixels of one line as a list of tuples of samples."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(_SIGNATURE):
        raise ValueError(f"{path} is not a PNG file")
    at, header, compressed = len(_SIGNATURE), None, []
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in _CHANNELS or interlace:
        raise ValueError(f"unsupported PNG: depth {depth}, colour type {colour}")
    bpp = _CHANNELS[colour]
    stride = width * bpp
    pixels = zlib.decompress(b"".join(compressed))
    rows, previous = [], bytes(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = _unfilter(pixels[start], pixels[start + 1:start + 1 + stride], previous, bpp)
        rows.append([tuple(line[x:x + bpp]) for x in range(0, stride, bpp)])
        previous = line
    return width, height, rows


def colours(path):
    """The set of distinct (r, g, b) colours of a PNG image."""
    _, _, rows = read_png(path)
    found = set()
    for row in rows:
        found.update(pixel[:3] if len(pixel) >= 3 else pixel * 3 for pixel in row)
    return found
