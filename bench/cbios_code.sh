#!/bin/bash
# SPDX-License-Identifier: MIT
# How much of the C-BIOS MSX1 main ROM (Debian package cbios) tracing finds as code from
# the entries its users know: 0000, the restart vectors, 0066 and the BIOS jump table
# (000C, 0014, 001C, 0024, 003B-0062 and 0069-0159, one JP each). Also checks that no byte
# of the font (the 2 KiB that the word at 0004 points at) is classed as code, and says how
# many bytes are neither fill (runs of 16 or more equal bytes) nor the font: the most that
# could be code.
#
#     bench/cbios_code.sh [KIRO_DISASM] [ROM] [MORE_OPTIONS]...
set -euo pipefail
disasm=${1:-build/kiro-disasm}
rom=${2:-/usr/share/cbios/cbios_main_msx1.rom}
shift $(($# < 2 ? $# : 2))
entries=()
for address in 0x0000 0x0008 0x0010 0x0018 0x0020 0x0028 0x0030 0x0038 0x0066 \
               0x000C 0x0014 0x001C 0x0024; do
    entries+=(-e "$address")
done
for ((address = 0x3B; address <= 0x62; address += 3)); do entries+=(-e "$address"); done
for ((address = 0x69; address <= 0x159; address += 3)); do entries+=(-e "$address"); done
"$disasm" --json -f binary "${entries[@]}" "$@" "$rom" | python3 -c '
import json, sys
rom = open(sys.argv[1], "rb").read()
font = rom[4] | rom[5] << 8
code = set()
for item in map(json.loads, sys.stdin):
    if item["kind"] == "code":
        code.update(range(item["address"], item["address"] + len(item["bytes"]) // 2))
in_font = sorted(a for a in code if font <= a < font + 2048)
fill, at = set(), 0
while at < len(rom):
    end = at
    while end < len(rom) and rom[end] == rom[at]:
        end += 1
    if end - at >= 16:
        fill.update(range(at, end))
    at = end
rest = sum(1 for a in range(len(rom)) if a not in fill and not font <= a < font + 2048)
print(f"{len(code)} code bytes of {len(rom)} ({rest} neither fill nor font); font at {font:04X}: "
      + (f"{len(in_font)} bytes classed as code, from {in_font[0]:04X}" if in_font else "no byte classed as code"))
' "$rom"
