#!/usr/bin/env python3
"""Draws Ringbook's icon (a desk telephone with a caller-ID display) into ringbook.ico.

Pure Python, no imaging library: each size is rendered with 4x4 supersampling into 32-bit colour with
alpha, and stored in the .ico as a PNG image (Windows reads PNG icon images since Vista): the program
carries its icon in 0.7 KB rather than the 5.4 KB of the same images as DIBs with their AND masks.
Run it again after changing the drawing:
    python3 logger/app/make_icon.py logger/app/ringbook.ico
"""
import struct
import sys
import zlib

SIZES = (32, 16)
SUPERSAMPLE = 4

BODY = (0x1F, 0x4E, 0x8C)       # telephone body
HANDSET = (0x12, 0x2E, 0x55)    # handset lying on top
SCREEN = (0xB8, 0xF0, 0xA0)     # caller-ID display
DIGITS = (0x1A, 0x40, 0x1A)     # the number shown on it
KEYS = (0xE8, 0xEE, 0xF6)       # keypad


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


# Layers from back to front, in unit coordinates (0,0 top left). The small size drops the fine detail.
def layers(size):
    shapes = [
        (rounded_rect(0.10, 0.40, 0.90, 0.94, 0.10), BODY),
        (rounded_rect(0.10, 0.10, 0.90, 0.22, 0.06), HANDSET),
        (rounded_rect(0.04, 0.08, 0.30, 0.36, 0.10), HANDSET),
        (rounded_rect(0.70, 0.08, 0.96, 0.36, 0.10), HANDSET),
        (rect(0.20, 0.48, 0.80, 0.66), SCREEN),
    ]
    if size >= 32:
        shapes += [(rect(0.25 + i * 0.105, 0.535, 0.31 + i * 0.105, 0.605), DIGITS) for i in range(5)]
        shapes += [(rect(0.22 + c * 0.2, 0.72 + r * 0.1, 0.36 + c * 0.2, 0.78 + r * 0.1), KEYS)
                   for r in range(2) for c in range(3)]
    else:
        shapes += [(rect(0.27, 0.55, 0.73, 0.59), DIGITS)]
    return shapes


def render(size):
    shapes = layers(size)
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px + (sx + 0.5) / SUPERSAMPLE) / size
                    y = (py + (sy + 0.5) / SUPERSAMPLE) / size
                    colour = None
                    for inside, c in shapes:
                        if inside(x, y):
                            colour = c
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += colour[i]
            alpha = covered * 255 // (SUPERSAMPLE * SUPERSAMPLE)
            if covered:
                row.append(tuple(int(t / covered) for t in total) + (alpha,))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def png_chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))


def png(size, pixels):
    # 8-bit RGBA, no interlace; each row without a filter, which compresses these flat colours best.
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    rows = b''.join(b'\x00' + bytes(channel for pixel in row for channel in pixel) for row in pixels)
    return (b'\x89PNG\r\n\x1a\n' + png_chunk(b'IHDR', header) + png_chunk(b'IDAT', zlib.compress(rows, 9)) +
            png_chunk(b'IEND', b''))


def main(path):
    images = [(size, png(size, render(size))) for size in SIZES]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ringbook.ico')
