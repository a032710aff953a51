#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The tracing fixture: Debian's z80asm assembles program.asm and lists it; each listed
line is code (an instruction) or data (DEFB, DEFW, DEFM) from its address to the next.
kiro-disasm, traced with the fixture's block file, must class every byte the same way.

    trace_listing.py KIRO_DISASM Z80ASM FIXTURES"""
import json
import re
import subprocess
import sys
import tempfile

DISASM, Z80ASM, FIXTURES = sys.argv[1:4]

with tempfile.TemporaryDirectory() as work:
    listing = subprocess.run([Z80ASM, "-l", f"{FIXTURES}/program.asm", "-o", f"{work}/program.bin"],
                             capture_output=True, text=True, check=True)
    size = len(open(f"{work}/program.bin", "rb").read())
    lines = []  # (address, kind) of each line that makes bytes
    for line in (listing.stdout + listing.stderr).splitlines():
        match = re.match(r"^([0-9a-f]{4}) (\S.*?)\t+\s*(\S.*)$", line)
        if not match:
            continue
        statement = match.group(3).split(";")[0].strip().upper()
        kind = "data" if statement.startswith(("DEFB", "DEFW", "DEFM")) else "code"
        lines.append((int(match.group(1), 16), kind))
    expected = {}
    for (address, kind), (next_address, _) in zip(lines, lines[1:] + [(size, None)]):
        for at in range(address, next_address):
            expected[at] = kind
    objects = subprocess.run([DISASM, "--json", "-f", "binary", "-b", f"{FIXTURES}/program.blocks",
                              f"{work}/program.bin"], capture_output=True, text=True, check=True)
    found = {}
    for item in map(json.loads, objects.stdout.splitlines()):
        for k in range(len(item["bytes"]) // 2):
            found[item["address"] + k] = item["kind"]
    wrong = [a for a in range(size) if found.get(a) != expected.get(a)]
    if wrong:
        raise SystemExit("classed otherwise than the listing: " + ", ".join(
            f"{a:04X} {found.get(a)} (listing: {expected.get(a)})" for a in wrong))
    print(f"all {size} bytes classed as the listing shows: "
          f"{sum(v == 'code' for v in expected.values())} code, "
          f"{sum(v == 'data' for v in expected.values())} data")
