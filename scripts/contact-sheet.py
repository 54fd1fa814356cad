#!/usr/bin/env python3
"""Draws the contact sheet of screen shapes: the game's own --screenshot of a few views on
every shape from 3:4 to 9:21 portrait and 16:9 and 16:10 landscape, side by side in one PNG.

    scripts/contact-sheet.py [--binary build/popwave] [--out docs/shapes.png] [--jobs 4]

Each shape is shot at a size whose shorter side is a few hundred pixels, so the sheet stays
small; the views are a returning player's home view (a save the bot played one run on), the
theme shop with the settings, and a wave under way. The PNG files are read and written by
the few lines below (zlib and struct only), so nothing needs installing.
"""

import argparse
import concurrent.futures
import os
import struct
import subprocess
import sys
import tempfile
import zlib

# name, width, height and the safe insets (top,right,bottom,left pixels; None: the whole
# screen): each shape at a size that keeps the sheet readable. "notch" is a 1125 x 2436 phone
# with its notch and home bar (132 and 102 pixels there), scaled to this size.
SHAPES = [
    ("3:4", 480, 640, None),
    ("9:16", 360, 640, None),
    ("9:19.5", 296, 640, None),
    ("notch", 296, 640, "35,0,27,0"),
    ("9:20", 288, 640, None),
    ("9:21", 274, 640, None),
    ("320x480", 320, 480, None),
    ("16:10", 1024, 640, None),
    ("16:9", 1138, 640, None),
]
VIEWS = [
    ("home", ["--frames", "90"], None),
    ("theme shop", ["--frames", "120"], "theme_shop.txt"),
    ("a wave", ["--scene", "1", "--frames", "420"], None),
]
GAP = 16
BACKGROUND = (18, 20, 38)
SCALE = 2  # the sheet is drawn at half the shots' size


def read_png(path):
    """The PNG at path as (width, height, rows of RGB bytes); 8-bit RGB or RGBA only."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"{path}: only 8-bit RGB or RGBA PNG files without interlacing")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        unfilter(kind, line, previous, channels)
        rows.append(line if channels == 3 else rgb_of(line))
        previous = line
    return width, height, rows


def unfilter(kind, line, previous, bpp):
    if kind == 1:
        for i in range(bpp, len(line)):
            line[i] = (line[i] + line[i - bpp]) & 255
    elif kind == 2:
        for i in range(len(line)):
            line[i] = (line[i] + previous[i]) & 255
    elif kind == 3:
        for i in range(len(line)):
            left = line[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
    elif kind == 4:
        for i in range(len(line)):
            a = line[i - bpp] if i >= bpp else 0
            b, c = previous[i], previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255


def rgb_of(rgba):
    out = bytearray(len(rgba) // 4 * 3)
    out[0::3], out[1::3], out[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    return out


def halve(width, height, rows):
    """The picture at half its size, each pixel the mean of a 2 x 2 block."""
    w, h = width // 2, height // 2
    out = []
    for y in range(h):
        a, b = rows[2 * y], rows[2 * y + 1]
        line = bytearray(w * 3)
        for x in range(w):
            i = 6 * x
            for ch in range(3):
                line[3 * x + ch] = (a[i + ch] + a[i + 3 + ch] + b[i + ch] + b[i + 3 + ch] + 2) >> 2
        out.append(line)
    return w, h, out


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def shoot(binary, docs, save, shape, view, out):
    _, w, h, insets = shape
    _, args, script = view
    command = [binary, "--fixed-dt", "0.0166", "--seed", "1", "--save", save, "--size", f"{w}x{h}",
               "--screenshot", out] + args
    if insets:
        command += ["--safe-insets", insets]
    if script:
        command += ["--script", os.path.join(docs, script)]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return out


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(root, "build", "popwave"))
    parser.add_argument("--out", default=os.path.join(root, "docs", "shapes.png"))
    parser.add_argument("--jobs", type=int, default=4)
    options = parser.parse_args()
    docs = os.path.join(root, "docs")
    with tempfile.TemporaryDirectory() as folder:
        save = os.path.join(folder, "p.db")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        # A returning player: the bot plays one run, then a first menu shows the menu tutorial.
        for extra in (["--bot", "--runs", "1", "--seed", "1"], ["--frames", "90", "--fixed-dt", "0.0166"]):
            subprocess.run([options.binary, "--save", save] + extra, check=True, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            for vi, view in enumerate(VIEWS):
                for si, shape in enumerate(SHAPES):
                    # Each shot reads its own copy of the save: the game writes to it as it runs.
                    copy = os.path.join(folder, f"p{vi}_{si}.db")
                    with open(save, "rb") as src, open(copy, "wb") as dst:
                        dst.write(src.read())
                    out = os.path.join(folder, f"{vi}_{si}.png")
                    jobs[(vi, si)] = pool.submit(shoot, options.binary, docs, copy, shape, view, out)
        cells = {key: halve(*read_png(job.result())) for key, job in jobs.items()}
    widths = [max(cells[(vi, si)][0] for vi in range(len(VIEWS))) for si in range(len(SHAPES))]
    heights = [max(cells[(vi, si)][1] for si in range(len(SHAPES))) for vi in range(len(VIEWS))]
    width = sum(widths) + GAP * (len(SHAPES) + 1)
    height = sum(heights) + GAP * (len(VIEWS) + 1)
    sheet = [bytearray(bytes(BACKGROUND) * width) for _ in range(height)]
    y = GAP
    for vi in range(len(VIEWS)):
        x = GAP
        for si in range(len(SHAPES)):
            w, h, rows = cells[(vi, si)]
            top = y + (heights[vi] - h) // 2
            for r in range(h):
                sheet[top + r][3 * x:3 * (x + w)] = rows[r]
            x += widths[si] + GAP
        y += heights[vi] + GAP
    write_png(options.out, width, height, sheet)
    print(f"{options.out}: {width} x {height}, shapes " + ", ".join(s[0] for s in SHAPES) +
          "; rows: " + ", ".join(v[0] for v in VIEWS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
