#!/usr/bin/env python3
"""Writes number_characters_table.inc: the letters (L*) and decimal digits (Nd) of the Basic Multilingual Plane
beyond ASCII, as ranges of code points, from the Unicode database of the Python that runs it."""
import pathlib
import unicodedata


def wanted(code_point):
    category = unicodedata.category(chr(code_point))
    return category[0] == "L" or category == "Nd"


ranges = []
start = None
for code_point in range(0x80, 0x10000):
    if wanted(code_point) and start is None:
        start = code_point
    elif not wanted(code_point) and start is not None:
        ranges.append((start, code_point - 1))
        start = None
if start is not None:
    ranges.append((start, 0xFFFF))

lines = [f"// Made by make_number_characters.py from Unicode {unicodedata.unidata_version}: {len(ranges)} ranges."]
row = []
for first, last in ranges:
    row.append(f"{{0x{first:04X}, 0x{last:04X}}},")
    if len(row) == 6:
        lines.append(" ".join(row))
        row = []
if row:
    lines.append(" ".join(row))
out = pathlib.Path(__file__).with_name("number_characters_table.inc")
out.write_text("\n".join(lines) + "\n")
