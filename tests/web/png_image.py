"""Reads the pixels of a PNG file (8-bit RGB or RGBA, not interlaced: what Chromium's
screenshots are) with the standard library only, for checks of what a page showed."""

import struct
import zlib


def read_png(path):
    """Returns (width, height, channels, rows): rows is a list of bytes, one per row."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    offset = 8
    width = height = channels = None
    compressed = b""
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset : offset + 8])
        body = data[offset + 8 : offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace != 0:
                raise ValueError(f"{path}: only 8-bit RGB/RGBA PNGs without interlacing are read")
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    position = 0
    for _ in range(height):
        kind = raw[position]
        line = bytearray(raw[position + 1 : position + 1 + stride])
        position += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
            elif kind != 0:
                raise ValueError(f"{path}: bad PNG filter {kind}")
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def content_summary(path, step=4):
    """How much an image shows: its size, the number of distinct colours (quantised to 4 bits
    a channel) and the share of sampled pixels that differ clearly from its most common
    colour, sampling every step-th pixel of every step-th row."""
    width, height, channels, rows = read_png(path)
    counts = {}
    samples = []
    for y in range(0, height, step):
        row = rows[y]
        for x in range(0, width, step):
            i = x * channels
            pixel = (row[i], row[i + 1], row[i + 2])
            samples.append(pixel)
            key = (pixel[0] >> 4, pixel[1] >> 4, pixel[2] >> 4)
            counts[key] = counts.get(key, 0) + 1
    common = max(counts, key=counts.get)
    base = tuple(c * 16 + 8 for c in common)
    differing = sum(1 for p in samples if sum(abs(a - b) for a, b in zip(p, base)) > 48)
    return {
        "width": width,
        "height": height,
        "colours": len(counts),
        "differing_share": differing / max(1, len(samples)),
    }


def differing_share(path_a, path_b, step=4):
    """The share of sampled pixels that differ clearly between two images of one size (every
    step-th pixel of every step-th row); images of different sizes differ everywhere."""
    wa, ha, ca, rows_a = read_png(path_a)
    wb, hb, cb, rows_b = read_png(path_b)
    if (wa, ha) != (wb, hb):
        return 1.0
    samples = differing = 0
    for y in range(0, ha, step):
        row_a, row_b = rows_a[y], rows_b[y]
        for x in range(0, wa, step):
            a = row_a[x * ca : x * ca + 3]
            b = row_b[x * cb : x * cb + 3]
            samples += 1
            if sum(abs(p - q) for p, q in zip(a, b)) > 48:
                differing += 1
    return differing / max(1, samples)
