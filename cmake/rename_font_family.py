#!/usr/bin/env python3
"""Copies a TrueType or OpenType font under another family name.

Usage: rename_font_family.py SOURCE DESTINATION FAMILY

The names a font is matched by (family, full name, PostScript name and the
typographic family) are replaced by FAMILY (and "FAMILY Regular", the
PostScript name without spaces) in every encoding the name table carries;
every other table is copied unchanged, so outlines, ligatures and metrics are
those of the source. The table directory, the tables' checksums and the
font's checksum adjustment are written anew.

The window draws its icons from a font of its own name: installed copies of
the same font under its original name (a compressed one among them) can then
never be picked in its place.
"""

import struct
import sys

FAMILY, FULL_NAME, POSTSCRIPT_NAME, TYPOGRAPHIC_FAMILY = 1, 4, 6, 16


def checksum(data: bytes) -> int:
    padded = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(f">{len(padded) // 4}L", padded)) & 0xFFFFFFFF


def encode(text: str, platform: int, encoding: int) -> bytes:
    if platform == 1 and encoding == 0:  # Macintosh, Roman
        return text.encode("mac_roman")
    if platform in (0, 3):  # Unicode, Windows
        return text.encode("utf-16-be")
    raise ValueError(f"name record in an unknown encoding ({platform}, {encoding})")


def renamed_name_table(table: bytes, family: str) -> bytes:
    version, count, string_offset = struct.unpack_from(">3H", table, 0)
    if version != 0:
        raise ValueError(f"name table of format {version}, only format 0 is handled")
    replacements = {
        FAMILY: family,
        TYPOGRAPHIC_FAMILY: family,
        FULL_NAME: f"{family} Regular",
        POSTSCRIPT_NAME: family.replace(" ", "") + "-Regular",
    }
    records = []
    for index in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack_from(
            ">6H", table, 6 + 12 * index)
        if name_id in replacements:
            text = encode(replacements[name_id], platform, encoding)
        else:
            start = string_offset + offset
            text = table[start:start + length]
        records.append((platform, encoding, language, name_id, text))
    strings = b""
    directory = b""
    for platform, encoding, language, name_id, text in records:
        directory += struct.pack(">6H", platform, encoding, language, name_id, len(text),
                                 len(strings))
        strings += text
    return struct.pack(">3H", 0, len(records), 6 + len(directory)) + directory + strings


def rename(font: bytes, family: str) -> bytes:
    sfnt_version, table_count = struct.unpack_from(">LH", font, 0)
    tables = {}
    for index in range(table_count):
        tag, _, offset, length = struct.unpack_from(">4sLLL", font, 12 + 16 * index)
        tables[tag] = font[offset:offset + length]
    if b"name" not in tables or b"head" not in tables:
        raise ValueError("not a font with name and head tables")
    tables[b"name"] = renamed_name_table(tables[b"name"], family)
    # The checksum adjustment is summed with the head table's as zero.
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"
    tables[b"head"] = bytes(head)

    tags = sorted(tables)
    power = 1
    while power * 2 <= len(tags):
        power *= 2
    header = struct.pack(">LHHHH", sfnt_version, len(tags), power * 16,
                         power.bit_length() - 1, len(tags) * 16 - power * 16)
    offset = len(header) + 16 * len(tags)
    directory = b""
    body = b""
    head_offset = 0
    for tag in tags:
        data = tables[tag]
        if tag == b"head":
            head_offset = offset + len(body)
        directory += struct.pack(">4sLLL", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    result = bytearray(header + directory + body)
    adjustment = (0xB1B0AFBA - checksum(bytes(result))) & 0xFFFFFFFF
    result[head_offset + 8:head_offset + 12] = struct.pack(">L", adjustment)
    return bytes(result)


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    source, destination, family = sys.argv[1:]
    with open(source, "rb") as file:
        font = file.read()
    try:
        renamed = rename(font, family)
    except (ValueError, struct.error) as error:
        print(f"rename_font_family.py: {source}: {error}", file=sys.stderr)
        return 1
    with open(destination, "wb") as file:
        file.write(renamed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
