#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The tracing rules' fixtures against their assemblers' listings: each pasmo source in
fixtures/tracing (its second line gives kiro-disasm's arguments after "kiro-disasm:",
with {fixtures} for that folder), and tables.c compiled by sdcc with crt0.s. Each listed
line is code (an instruction) or data (a DEF or .db/.dw/.ascii directive) up to the next;
kiro-disasm must class every byte of the image the same way.

    trace_fixtures.py KIRO_DISASM [TOOL=PATH]...

Tools: pasmo, sdcc, sdasz80, sdldz80; a fixture whose tools are missing is left out."""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

TRACING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "tracing")
SDAS_DATA = (".db", ".dw", ".ascii", ".asciz", ".str", ".byte", ".word", ".ds")


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stderr}")
    return result.stdout


def pasmo_sources():
    return sorted(glob.glob(f"{TRACING}/*.asm"))


def arguments_of(source):
    """The kiro-disasm arguments on a source's second line."""
    line = open(source).read().splitlines()[1]
    return line.split("kiro-disasm:", 1)[1].replace("{fixtures}", TRACING).split()


def pasmo_kinds(pasmo, source, binary):
    """address -> kind from pasmo's listing (-d): "ADDR:BYTES<tab>STATEMENT" lines."""
    listing = run([pasmo, "-d", source, binary])
    size = len(open(binary, "rb").read())
    lines = []
    for line in listing.splitlines():
        match = re.match(r"^([0-9A-F]{4}):[0-9A-F]+\t+(.*)$", line)
        if match:
            lines.append((int(match.group(1), 16), "data" if match.group(2).startswith("DEF") else "code"))
    kinds = {}
    for (address, kind), (next_address, _) in zip(lines, lines[1:] + [(size, None)]):
        for at in range(address, next_address):
            kinds[at] = kind
    return kinds


def sdas_kinds(listings):
    """address -> kind from sdldz80's updated listings (.rst): a line with a statement, or
    a line that goes on with the bytes of the one before."""
    kinds = {}
    for path in listings:
        kind = None
        for line in open(path):
            match = re.match(r"^\s+([0-9A-F]{6}) ((?:[0-9A-F]{2} )*[0-9A-F]{2})?\s*(?:\[[ 0-9]+\])?"
                             r"\s*(\d+)?\s*(.*)$", line.rstrip("\n"))
            if not match or not match.group(2):
                continue
            if match.group(3):
                statement = match.group(4).split()
                kind = "data" if statement and statement[0].lower() in SDAS_DATA else "code"
            for k in range(len(match.group(2).split())):
                kinds[int(match.group(1), 16) + k] = kind
    return kinds


def check(disasm, name, expected, arguments):
    found = {}
    for item in map(json.loads, run([disasm, "--json"] + arguments).splitlines()):
        for k in range(len(item["bytes"]) // 2):
            found[item["address"] + k] = item["kind"]
    wrong = sorted(a for a in set(found) | set(expected) if found.get(a) != expected.get(a))
    if wrong:
        raise SystemExit(f"{name}: classed otherwise than the listing: " + ", ".join(
            f"{a:04X} {found.get(a)} (listing: {expected.get(a)})" for a in wrong[:16]))
    print(f"{name}: all {len(expected)} bytes classed as the listing shows: "
          f"{sum(v == 'code' for v in expected.values())} code")


def has_sdcc(tools):
    return all(tool in tools for tool in ("sdcc", "sdasz80", "sdldz80"))


def build_sdcc_tables(tools, work):
    """tables.c with crt0.s: the image and its listings."""
    run([tools["sdasz80"], "-l", "-o", f"{work}/crt0.rel", f"{TRACING}/crt0.s"])
    run([tools["sdcc"], "-mz80", "-c", f"{TRACING}/tables.c", "-o", f"{work}/tables.rel"], cwd=work)
    run([tools["sdldz80"], "-u", "-i", f"{work}/tables.ihx", "-b", "_CODE=0x0100", "-b",
         "_DATA=0xC000", f"{work}/tables.rel", f"{work}/crt0.rel"])
    return f"{work}/tables.ihx", [f"{work}/crt0.rst", f"{work}/tables.rst"]


def main():
    disasm = sys.argv[1]
    tools = dict(word.split("=", 1) for word in sys.argv[2:])
    with tempfile.TemporaryDirectory() as work:
        if "pasmo" in tools:
            for source in pasmo_sources():
                name = os.path.basename(source)
                binary = f"{work}/{name}.bin"
                expected = pasmo_kinds(tools["pasmo"], source, binary)
                check(disasm, name, expected, ["-f", "binary"] + arguments_of(source) + [binary])
        if has_sdcc(tools):
            image, listings = build_sdcc_tables(tools, work)
            check(disasm, "tables.c", sdas_kinds(listings), ["-e", "0", image])


if __name__ == "__main__":
    main()
