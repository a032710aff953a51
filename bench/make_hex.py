#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a large Intel HEX file of real Z80 code, and the 64 KiB image it repeats.

The corpus images (compiled C and every documented instruction) are tiled over
0000-FFFF and written as data records of RECORD_BYTES (16 unless given), the whole image
over and over, then an end-of-file record.

    make_hex.py HEX_PATH IMAGE_PATH PASSES [RECORD_BYTES]
"""
import sys
from pathlib import Path

corpus = Path(__file__).resolve().parent / "corpus"
hex_path, image_path, passes = sys.argv[1], sys.argv[2], int(sys.argv[3])
record_bytes = int(sys.argv[4]) if len(sys.argv) > 4 else 16

code = (corpus / "sample.bin").read_bytes() * 4 + (corpus / "all_pages.bin").read_bytes()
image = (code * (65536 // len(code) + 1))[:65536]
Path(image_path).write_bytes(image)

records = []
for address in range(0, 65536, record_bytes):
    data = image[address:address + record_bytes]
    record = bytes([len(data), address >> 8, address & 0xFF, 0]) + data
    checksum = -sum(record) & 0xFF
    records.append(":" + record.hex().upper() + "%02X\n" % checksum)
one_pass = "".join(records)
with open(hex_path, "w") as out:
    for _ in range(passes):
        out.write(one_pass)
    out.write(":00000001FF\n")
