#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Files that other programs made, through kiro-disasm: Spectrum snapshots written by
snapconv from a known memory image (and .z80 versions 1 and 2 built here from the format's
layout), a tape with zmakebas's BASIC and code blocks, a CP/M program and MSX cartridges
assembled by pasmo, and the C-BIOS ROMs. For each, --json's bytes are the memory image
exactly, the entry points are traced as code, and pasmo turns the source back into the
image.

    file_formats.py KIRO_DISASM pasmo=PATH [snapconv=PATH] [zmakebas=PATH] [cbios=DIR]

A file whose maker is missing is left out."""
import json
import os
import random
import struct
import subprocess
import sys
import tempfile

DISASM = sys.argv[1]
TOOLS = dict(word.split("=", 1) for word in sys.argv[2:])
WORK = tempfile.mkdtemp(prefix="kiro-formats-")
checked = []


def run(command):
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(map(str, command))} failed ({result.returncode}):\n"
                         f"{result.stderr.decode(errors='replace')[-3000:]}")
    return result.stdout


def path(name):
    return os.path.join(WORK, name)


def write(name, data):
    with open(path(name), "wb") as out:
        out.write(data)
    return path(name)


def check(name, file, memory, entries=(), labels=None, notes=(), arguments=()):
    """The image of file is memory ({address: byte}), each entry is code, each of labels
    ({address: name}) names its address, each of notes is a line of the header, and pasmo
    rebuilds the image from the source."""
    items = [json.loads(line) for line in run([DISASM, "--json", *arguments, file]).splitlines()]
    image = {}
    for item in items:
        for k, byte in enumerate(bytes.fromhex(item["bytes"])):
            image[item["address"] + k] = byte
    assert image == memory, f"{name}: the memory image differs"
    kinds = {item["address"]: item for item in items}
    for entry in entries:
        assert kinds.get(entry, {}).get("kind") == "code", f"{name}: {entry:04X} is not code"
    for address, label in (labels or {}).items():
        assert kinds[address]["label"] == label, f"{name}: {address:04X} is not {label}"
    source = run([DISASM, *arguments, file]).decode()
    header = source.split("\tORG")[0].splitlines()
    for note in notes:
        assert "; " + note in header, f"{name}: no note {note!r} in\n" + "\n".join(header)
    stem = "".join(c if c.isalnum() else "_" for c in name)
    write(stem + ".asm", source.encode())
    run([TOOLS["pasmo"], path(stem + ".asm"), path(stem + ".out")])
    rebuilt = open(path(stem + ".out"), "rb").read()
    first = min(memory)
    for address, byte in memory.items():
        assert rebuilt[address - first] == byte, f"{name}: pasmo's {address:04X} differs"
    checked.append(name)
    return items


def memory_at(first, data):
    return {first + k: byte for k, byte in enumerate(data)}


def compress(data):
    """The .z80 runs: five or more equal bytes, or two or more EDs, as ED ED n b."""
    out, i = bytearray(), 0
    while i < len(data):
        run_length = 1
        while i + run_length < len(data) and run_length < 255 and data[i + run_length] == data[i]:
            run_length += 1
        if run_length >= 5 or (data[i] == 0xED and run_length >= 2):
            out += bytes([0xED, 0xED, run_length, data[i]])
            i += run_length
        elif data[i] == 0xED and i + 1 < len(data):
            out += data[i:i + 2]
            i += 2
        else:
            out.append(data[i])
            i += 1
    return bytes(out)


def known_ram(seed):
    """48K of noise with runs and EDs, a routine at 9000 and the PC 9000 on the stack at 8000."""
    rng = random.Random(seed)
    ram = bytearray(rng.randrange(256) for _ in range(0xC000))
    ram[0x1000:0x1400] = bytes(0x400)
    ram[0x2000:0x2010] = b"\xED" * 16
    ram[0x4000:0x4002] = struct.pack("<H", 0x9000)
    ram[0x5000:0x5008] = bytes([0x3E, 0x05, 0xCD, 0x00, 0xA0, 0x18, 0xF9, 0x00])
    ram[0x6000] = 0xC9  # A000
    return bytes(ram)


SNA_HEADER = struct.pack("<BHHHHHHHHHBBHHBB", 0x3F, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                         0x6666, 0x7777, 0x8888, 0x9999, 0x04, 0x42, 0xABCD, 0x8000, 1, 2)
REGISTERS = "AF=ABCD BC=7777 DE=6666 HL=5555 IX=9999 IY=8888"


def snapshots():
    ram = known_ram(1)
    memory = memory_at(0x4000, ram)
    sna = write("known.sna", SNA_HEADER + ram)
    check("sna 48K", sna, memory, [0x9000], {0x9000: "L9000"},
          [REGISTERS + " SP=8000 PC=9000"])

    # Versions 1 and 2 from the layout: the header snapconv wrote, our own pages.
    if "snapconv" not in TOOLS:
        return
    run([TOOLS["snapconv"], sna, path("known.z80")])
    v3 = open(path("known.z80"), "rb").read()
    assert v3[6:8] == b"\0\0" and v3[30] in (54, 55), "snapconv wrote no version 3 file"
    check("z80 v3 by snapconv", path("known.z80"), memory, [0x9000],
          notes=[REGISTERS + " SP=8002 PC=9000"])
    v1 = bytearray(v3[:30])
    v1[6:8] = struct.pack("<H", 0x9000)
    v1[12] |= 0x20
    write("v1.z80", bytes(v1) + compress(ram) + b"\0\xED\xED\0")
    v1[12] &= ~0x20
    write("v1-stored.z80", bytes(v1) + ram)
    v2 = bytes(v3[:30]) + struct.pack("<HHBB", 23, 0x9000, 0, 0) + bytes(23 - 4)
    for number, first in ((4, 0x4000), (5, 0x8000), (8, 0x0000)):
        page = compress(ram[first:first + 0x4000])
        v2 += struct.pack("<HB", len(page), number) + page
    write("v2.z80", v2)
    for name in ("v1.z80", "v1-stored.z80", "v2.z80"):
        check(name, path(name), memory, [0x9000], notes=[REGISTERS + " SP=8002 PC=9000"])

    # 128K: --json gives pages 5, 2 and the paged one at C000 as the CPU sees them; the
    # source is one a page, each rebuilding its page.
    rng = random.Random(2)
    pages = [bytes([p]) * 0x100 + bytes(rng.randrange(256) for _ in range(0x3F00))
             for p in range(8)]
    paged = 3
    body = pages[5] + pages[2] + pages[paged] + struct.pack("<HBB", 0xC000, 0x10 | paged, 0)
    body += b"".join(pages[p] for p in range(8) if p not in (5, 2, paged))
    sna128 = write("known128.sna", SNA_HEADER + body)
    seen = memory_at(0x4000, pages[5] + pages[2] + pages[paged])
    check_pages("sna 128K", sna128, seen, pages, REGISTERS + " SP=8000 PC=C000")
    run([TOOLS["snapconv"], sna128, path("known128.z80")])
    check_pages("z80 128K by snapconv", path("known128.z80"), seen, pages,
                REGISTERS + " SP=8000 PC=C000")


def check_pages(name, file, seen, pages, registers):
    """A 128K snapshot (page 3 at C000): --json is the CPU's view; the source of each page,
    5 fixed at 4000, 2 at 8000, the others at C000, rebuilds it with pasmo, and the PC
    C000 is traced in page 3."""
    items = [json.loads(line) for line in run([DISASM, "--json", file]).splitlines()]
    image = {}
    for item in items:
        for k, byte in enumerate(bytes.fromhex(item["bytes"])):
            image[item["address"] + k] = byte
    assert image == seen, f"{name}: the CPU's view differs"
    folder = path("".join(c if c.isalnum() else "_" for c in name))
    os.mkdir(folder)
    run([DISASM, "-o", os.path.join(folder, "page.asm"), file])
    for page in range(8):
        stem = os.path.join(folder, f"page_{page:02X}")
        source = open(stem + ".asm").read()
        at = {5: "4000-7FFF, always mapped", 2: "8000-BFFF, always mapped"}.get(
            page, "C000-FFFF, switched")
        assert f"; bank {page:02X} of 00-07 at {at}\n" in source, f"{name}: page {page}"
        assert "; " + registers in source, f"{name}: no registers in page {page}"
        run([TOOLS["pasmo"], stem + ".asm", stem + ".out"])
        assert open(stem + ".out", "rb").read() == pages[page], f"{name}: page {page} differs"
    assert "\nB03_LC000:\n" in open(os.path.join(folder, "page_03.asm")).read(), name
    checked.append(name)


def tap_block(flag, data):
    block = bytes([flag]) + data
    checksum = 0
    for byte in block:
        checksum ^= byte
    return struct.pack("<H", len(block) + 1) + block + bytes([checksum])


def code_blocks(name, address, data):
    header = bytes([3]) + name.ljust(10).encode() + struct.pack("<HHH", len(data), address,
                                                                0x8000)
    return tap_block(0, header) + tap_block(0xFF, data)


def tape():
    if "zmakebas" not in TOOLS:
        return
    write("loader.bas", b'10 CLEAR 32767\n20 LOAD "" CODE\n30 RANDOMIZE USR 32768\n')
    run([TOOLS["zmakebas"], "-a", "10", "-n", "loader", "-o", path("loader.tap"),
         path("loader.bas")])
    screen = bytes(random.Random(3).randrange(256) for _ in range(6912))
    game = bytes([0x21, 0x00, 0x40, 0x11, 0x01, 0x40, 0xC9])
    tap = open(path("loader.tap"), "rb").read()
    tap += code_blocks("screen", 0x4000, screen) + code_blocks("game", 0x8000, game)
    memory = memory_at(0x4000, screen) | memory_at(0x8000, game)
    items = check("tap", write("game.tap", tap), memory, [0x8000],
                  {0x4000: "screen", 0x8000: "game"},
                  ["program 'loader', 44 bytes, autostart line 10: not disassembled",
                   "code 'screen' at 4000-5AFF", "code 'game' at 8000-8006"])
    assert all(item["kind"] == "data" for item in items if item["address"] < 0x5B00), \
        "tap: the loading screen is not data"


def assembled():
    write("hello.asm", b"\tORG 0100h\n\tLD DE,message\n\tLD C,9\n\tCALL 5\n\tJP 0\n"
          b"message:\tDEFM \"Hello$\"\n")
    run([TOOLS["pasmo"], path("hello.asm"), path("hello.com")])
    program = open(path("hello.com"), "rb").read()
    check("CP/M program", path("hello.com"), memory_at(0x100, program), [0x100])

    for base, init in ((0x4000, "init"), (0x8000, "init")):
        write("cart.asm", f"\tORG {base:04X}h\n\tDEFB \"AB\"\n\tDEFW {init},0,0,0\n"
              "\tDEFS 6\ninit:\tLD HL,message\n\tCALL show\n\tRET\nshow:\tLD A,(HL)\n"
              "\tOR A\n\tRET Z\n\tCALL 00A2h\n\tINC HL\n\tJR show\n"
              "message:\tDEFM \"Hi\"\n\tDEFB 0\n\tDEFS 3FD0h\n".encode())
        run([TOOLS["pasmo"], path("cart.asm"), path(f"cart{base:04X}.rom")])
        rom = open(path(f"cart{base:04X}.rom"), "rb").read()
        check(f"MSX cartridge at {base:04X}", path(f"cart{base:04X}.rom"), memory_at(base, rom),
              [base + 16, base + 23], {base + 16: "INIT", base + 2: "ROM_INIT"})


def cbios():
    folder = TOOLS.get("cbios")
    if not folder or not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        rom = open(os.path.join(folder, name), "rb").read()
        if rom[:2] != b"AB":  # no cartridge header: a binary at 0000
            lines = run([DISASM, os.path.join(folder, name)]).decode().splitlines()
            first = next(line for line in lines if not line.startswith(";"))
            assert first == "\tORG 0000h", f"{name}: {first}"
            continue
        init = struct.unpack("<H", rom[2:4])[0]
        base = 0x8000 if init >= 0x8000 else 0x4000
        check(name, os.path.join(folder, name), memory_at(base, rom), [init] if init else [],
              {init: "INIT"} if init else {})


snapshots()
tape()
assembled()
cbios()
print("\n".join("checked: " + name for name in checked))
print(f"{len(checked)} passed, 0 failed")
