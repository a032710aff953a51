#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Banked images through kiro-disasm: a 512 KiB image of 32 banks of 16 KiB assembled by
pasmo from one source a bank, bank 0 fixed at 0000 with a bank-switch routine and a print
routine that every other bank calls, the others switched in at 4000, each calling its own
routines and the next bank through the switch. Each bank's source, run through the commands
its header gives (pasmo, and z80asm, sdas and gas where installed), rebuilds its bank byte
for byte, and every call into the fixed bank names its target. Then a block file's placed
bank and BANK:ADDR entries, rgbds symbols of a bank, Intel HEX past FFFF, MSX megaROMs by
their mappers, and the sources written one after another on standard output.

    banks.py KIRO_DISASM pasmo=PATH [z80asm=PATH] [sdasz80=PATH sdldz80=PATH]
             [as=PATH objcopy=PATH]"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

DISASM = os.path.abspath(sys.argv[1])
TOOLS = dict(word.split("=", 1) for word in sys.argv[2:])
WORK = tempfile.mkdtemp(prefix="kiro-banks-")
BANKS = 32
checked = []

FIXED = """
        ORG 0000h
reset:  DI
        LD SP,0FFF0h
        LD A,1
        LD HL,4000h
        CALL switch
        HALT
        ORG 0100h
switch: LD (0FFFFh),A
        JP (HL)
        ORG 0200h
print:  LD A,(HL)
        OR A
        RET Z
        OUT (98h),A
        INC HL
        JR print
        ORG 3FFFh
        DEFB 0
"""

SWITCHED = """
        ORG 4000h
start:  LD HL,msg
        CALL 0200h
        CALL inner
        LD A,{next}
        LD HL,4000h
        JP 0100h
inner:  LD B,{bank}
again:  DJNZ again
        RET
msg:    DEFM "bank {bank}"
        DEFB 0
        ORG 7FFFh
        DEFB {bank}
"""


def run(command, cwd=WORK, shell=False, expect=0):
    result = subprocess.run(command, capture_output=True, cwd=cwd, shell=shell)
    if result.returncode != expect:
        raise SystemExit(f"{command} gave {result.returncode}, not {expect}:\n"
                         f"{result.stderr.decode(errors='replace')[-3000:]}")
    return result


def path(*names):
    return os.path.join(WORK, *names)


def banked_image():
    """The 512 KiB image and its banks."""
    banks = []
    for bank in range(BANKS):
        source = FIXED if bank == 0 else SWITCHED.format(bank=bank, next=(bank + 1) % BANKS or 1)
        with open(path(f"bank{bank}.asm"), "w") as out:
            out.write(source)
        run([TOOLS["pasmo"], f"bank{bank}.asm", f"bank{bank}.bin"])
        banks.append(open(path(f"bank{bank}.bin"), "rb").read())
        assert len(banks[-1]) == 0x4000
    with open(path("game.bin"), "wb") as out:
        out.write(b"".join(banks))
    return banks


def rebuild(folder, name, expected):
    """Runs the commands of the source's header in its folder; the bank comes out."""
    lines = open(os.path.join(folder, name)).read().splitlines()
    comment = lines[0].split(" ")[0]
    commands = []
    for line in lines[lines.index(comment + " The image again, byte for byte:") + 1:]:
        if not line.startswith(comment + "   ") or line.strip().startswith(comment + "   ("):
            break
        commands.append(line[len(comment) + 3:])
    assert commands, f"{name}: no rebuild commands"
    for command in commands:
        run(command, cwd=folder, shell=True)
    binary = re.sub(r"\.(asm|s)$", ".bin", name)
    rebuilt = open(os.path.join(folder, binary), "rb").read()
    assert rebuilt == expected, f"{name}: the rebuilt bank differs"


def syntaxes():
    found = ["pasmo"]
    if "z80asm" in TOOLS:
        found.append("z80asm")
    if "sdasz80" in TOOLS and "sdldz80" in TOOLS and shutil.which("makebin"):
        found.append("sdas")
    if "as" in TOOLS and "objcopy" in TOOLS:
        found.append("gas")
    return found


def every_bank_rebuilds(banks):
    for syntax in syntaxes():
        folder = path("out-" + syntax)
        os.mkdir(folder)
        extension = ".s" if syntax in ("sdas", "gas") else ".asm"
        run([DISASM, "--bank-size=16K", "--fixed=0", "--bank-window=0x4000", "-s", syntax,
             "-e", "0", "-o", os.path.join(folder, "game" + extension), path("game.bin")])
        names = sorted(os.listdir(folder))
        assert names == [f"game_{bank:02X}{extension}" for bank in range(BANKS)], names
        for bank in range(BANKS):
            rebuild(folder, f"game_{bank:02X}{extension}", banks[bank])
        checked.append(f"32 banks rebuild with {syntax}")


def cross_bank_calls_name_their_targets():
    folder = path("out-pasmo")
    fixed = open(os.path.join(folder, "game_00.asm")).read()
    # Called from the other banks alone: labelled all the same, and traced.
    assert "B00_C0100:\n\tLD (0FFFFh),A\n\tJP (HL)\n" in fixed, fixed[:2000]
    assert "B00_C0200:\n\tLD A,(HL)\n" in fixed
    for bank in range(1, BANKS):
        source = open(os.path.join(folder, f"game_{bank:02X}.asm")).read()
        for line in ("B00_C0100: EQU 0100h", "B00_C0200: EQU 0200h", "\tCALL B00_C0200",
                     f"\tCALL B{bank:02X}_C4011", "\tJP B00_C0100"):
            assert line in source.splitlines(), f"bank {bank}: no {line!r}"
        for name in re.findall(r"^(\w+): EQU", source, re.M):
            assert source.count(name) > 1, f"bank {bank}: equate {name} that it does not use"
    checked.append("every cross-bank call names its target")


def standard_output_holds_every_source(banks):
    """Without -o, the sources one after another, each naming its own files."""
    out = run([DISASM, "--bank-size=16384", "--fixed=0", "--bank-window=4000h", "-e", "0",
               path("game.bin")]).stdout.decode()
    folder = path("out-pasmo")
    joined = "".join(open(os.path.join(folder, f"game_{bank:02X}.asm")).read()
                     for bank in range(BANKS))
    assert out == joined, "standard output differs from the files"
    checked.append("standard output holds every bank's source")


def block_file_places_banks(banks):
    """bank N ADDR moves a bank; BANK:ADDR entries trace it; rgbds symbols name its labels."""
    with open(path("game.blocks"), "w") as out:
        out.write("bank 5 0x8000\nentry 3:4000h\nentry 5:8000h\ntext 3:4016h 3:401Bh\n")
    with open(path("game.sym"), "w") as out:
        out.write("; rgbds\n03:4011 wait_a_little\n00:0200 print\n05:8000 bank5_start\n")
    folder = path("out-placed")
    os.mkdir(folder)
    run([DISASM, "--bank-size=16K", "--fixed=0", "--bank-window=0x4000", "-b",
         path("game.blocks"), "-S", path("game.sym"), "-o", os.path.join(folder, "game.asm"),
         path("game.bin")])
    three = open(os.path.join(folder, "game_03.asm")).read()
    assert "\tCALL wait_a_little\n" in three and "\tCALL print\n" in three, three[:1500]
    assert "print: EQU 0200h" in three.splitlines()
    assert '\tDEFM "bank 3"\n' in three, three[:1500]
    five = open(os.path.join(folder, "game_05.asm")).read()
    assert "\tORG 8000h\nbank5_start:\n" in five, five[:1500]
    for bank in range(BANKS):
        rebuild(folder, f"game_{bank:02X}.asm", banks[bank])
    checked.append("a block file places a bank; symbols name a bank's labels")


def hex_record(kind, address, payload):
    record = bytes([len(payload), address >> 8 & 0xFF, address & 0xFF, kind]) + payload
    return ":" + (record + bytes([-sum(record) & 0xFF])).hex().upper()


def intel_hex_past_ffff(banks):
    """The image as Intel HEX with extended linear addresses, a start record and a gap (the
    gap's bytes 00, as pasmo writes them): each bank with bytes rebuilds, the start traced."""
    image = b"".join(banks)
    lines = [hex_record(5, 0, bytes(4))]
    for first in range(0, len(image), 32):
        if first % 0x10000 == 0:
            lines.append(hex_record(4, 0, bytes([0, first >> 16])))
        if 0x8100 <= first < 0x8200:
            continue
        lines.append(hex_record(0, first & 0xFFFF, image[first:first + 32]))
    with open(path("game.hex"), "w") as out:
        out.write("\n".join(lines + [":00000001FF"]) + "\n")
    folder = path("out-hex")
    os.mkdir(folder)
    run([DISASM, "--bank-size=16K", "--fixed=0", "--bank-window=0x4000", "-o",
         os.path.join(folder, "game.asm"), path("game.hex")])
    two = open(os.path.join(folder, "game_02.asm")).read()
    assert ";   (pasmo writes the gaps as 00 bytes)\n" in two, two[:600]
    for bank in range(BANKS):
        rebuild(folder, f"game_{bank:02X}.asm", banks[bank])
    zero = open(os.path.join(folder, "game_00.asm")).read()
    assert "B00_L0000:\n\tDI\n" in zero, zero[:600]
    checked.append("Intel HEX past FFFF in banks")


def megarom():
    """A Konami cartridge of 16 banks of 8 KiB: bank 0 fixed at 4000, the others at 6000."""
    sources = ['        ORG 4000h\n        DEFM "AB"\n        DEFW init\n        DEFS 12\n'
               "init:   LD A,1\n        LD (6000h),A\n        CALL 6000h\n        JR init\n"
               "        ORG 5FFFh\n        DEFB 0\n"]
    for bank in range(1, 16):
        sources.append(f"        ORG 6000h\n        LD A,{bank}\n        JP 4010h\n"
                       "        ORG 7FFFh\n        DEFB 0\n")
    rom = b""
    for bank, source in enumerate(sources):
        with open(path(f"rom{bank}.asm"), "w") as out:
            out.write(source)
        run([TOOLS["pasmo"], f"rom{bank}.asm", f"rom{bank}.bin"])
        rom += open(path(f"rom{bank}.bin"), "rb").read()
    with open(path("konami.rom"), "wb") as out:
        out.write(rom)
    folder = path("out-konami")
    os.mkdir(folder)
    run([DISASM, "--mapper=konami", "-o", os.path.join(folder, "konami.asm"), path("konami.rom")])
    zero = open(os.path.join(folder, "konami_00.asm")).read()
    assert "\tORG 4000h\n; MSX cartridge header\nROM_ID:\n" in zero and "INIT:\n\tLD A,01h\n" in zero, zero[:1500]
    seven = open(os.path.join(folder, "konami_07.asm")).read()
    assert "INIT: EQU 4010h" in seven.splitlines() and "\tJP INIT\n" in seven, seven[:1500]
    for bank in range(16):
        rebuild(folder, f"konami_{bank:02X}.asm", rom[bank * 0x2000:(bank + 1) * 0x2000])
    checked.append("a Konami megaROM by its mapper")


def ascii16_megarom():
    """An ASCII16 cartridge of 8 banks of 16 KiB, every bank at 4000, bank 0 with the header."""
    rom = b""
    for bank in range(8):
        header = '        DEFM "AB"\n        DEFW init\n        DEFS 12\n' if bank == 0 else ""
        source = (f"        ORG 4000h\n{header}init:   LD A,{bank}\n        LD (6000h),A\n"
                  "        JR init\n        ORG 7FFFh\n        DEFB 0\n")
        with open(path(f"a16_{bank}.asm"), "w") as out:
            out.write(source)
        run([TOOLS["pasmo"], f"a16_{bank}.asm", f"a16_{bank}.bin"])
        rom += open(path(f"a16_{bank}.bin"), "rb").read()
    with open(path("ascii16.rom"), "wb") as out:
        out.write(rom)
    folder = path("out-ascii16")
    os.mkdir(folder)
    run([DISASM, "--mapper=ascii16", "-o", os.path.join(folder, "a16.asm"), path("ascii16.rom")])
    assert sorted(os.listdir(folder)) == [f"a16_{bank:02X}.asm" for bank in range(8)]
    for bank in range(8):
        source = open(os.path.join(folder, f"a16_{bank:02X}.asm")).read()
        assert f"; bank {bank:02X} of 00-07 at 4000-7FFF, switched\n" in source, source[:400]
        rebuild(folder, f"a16_{bank:02X}.asm", rom[bank * 0x4000:(bank + 1) * 0x4000])
    checked.append("an ASCII16 megaROM by its mapper")


banks = banked_image()
every_bank_rebuilds(banks)
cross_bank_calls_name_their_targets()
standard_output_holds_every_source(banks)
block_file_places_banks(banks)
intel_hex_past_ffff(banks)
megarom()
ascii16_megarom()
print("\n".join("checked: " + name for name in checked))
print(f"{len(checked)} passed, 0 failed")
