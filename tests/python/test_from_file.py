# SPDX-License-Identifier: MIT
"""Image.from_file reads every format kiro-disasm reads, and disassemble writes from it what
the program writes: the format's entry points, names, header words and notes included."""
import os
import struct
import subprocess

import pytest

import kiro

PROGRAM = os.environ.get("KIRO_DISASM", "kiro-disasm")


def tap_block(flag, data):
    block = bytes([flag]) + data
    checksum = 0
    for byte in block:
        checksum ^= byte
    return struct.pack("<H", len(block) + 1) + block + bytes([checksum])


def code_header(name, address, length):
    return tap_block(0, bytes([3]) + name.ljust(10).encode() + struct.pack("<HHH", length,
                                                                           address, 0))


ROUTINE = bytes([0x3E, 0x05, 0xCD, 0x10, 0x80, 0x18, 0xF9])
RAM = bytearray(0xC000)
RAM[0x4000:0x4002] = struct.pack("<H", 0x9000)  # the PC on the stack at 8000
RAM[0x5000:0x5000 + len(ROUTINE)] = ROUTINE
SNA = struct.pack("<BHHHHHHHHHBBHHBB", 0x3F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 4, 0x42, 0xABCD, 0x8000,
                  1, 2) + bytes(RAM)
Z80 = (struct.pack("<BBHHHHBBB", 0x12, 0x34, 1, 2, 0x9000, 0x8000, 0x3F, 0x42, 0x02)
       + bytes(range(13, 27)) + bytes([1, 1, 1]) + bytes(RAM))
FILES = {
    "program.com": bytes([0xC3, 0x03, 0x01]) + ROUTINE,
    "cart.rom": b"AB" + struct.pack("<HHHH", 0x8010, 0x8012, 0, 0) + bytes(6) + ROUTINE,
    "game.sna": SNA,
    "game.z80": Z80,
    "game.tap": code_header("game", 0x8000, len(ROUTINE)) + tap_block(0xFF, ROUTINE),
    "code.bin": ROUTINE,
}


@pytest.fixture
def files(tmp_path):
    for name, data in FILES.items():
        (tmp_path / name).write_bytes(data)
    (tmp_path / "names.sym").write_text("boot EQU 08010H\n")
    return tmp_path


def program(*arguments):
    result = subprocess.run([PROGRAM, *map(str, arguments)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return result.stdout


@pytest.mark.parametrize("name", sorted(FILES))
def test_each_format_gives_what_the_program_gives(files, name):
    path = files / name
    assert kiro.disassemble(kiro.Image.from_file(path)) == program(path)
    assert (kiro.disassemble(kiro.Image.from_file(str(path)), syntax="z80asm", json=True)
            == program("-s", "z80asm", "--json", path))


def test_named_formats_origins_and_the_users_names(files):
    cart = files / "cart.rom"
    image = kiro.Image.from_file(files / "code.bin", "binary", 0x8000)
    assert image.regions == (range(0x8000, 0x8000 + len(ROUTINE)),)
    assert kiro.disassemble(image) == program("-g", "0x8000", files / "code.bin").replace(
        str(files / "code.bin"), image.name)
    # The user's name wins over the format's, and a later block over the header's.
    image = kiro.Image.from_file(cart, format="msxrom")
    assert image.entries == (0x8010, 0x8012) and image.start == 0x8010
    assert (kiro.disassemble(image, symbols={"boot": 0x8010})
            == program("-S", files / "names.sym", cart))
    moved = kiro.Image.from_file(files / "game.tap", format="binary", origin=0x4000)
    assert moved.entries == () and moved.start is None and 0x4000 in moved


@pytest.mark.parametrize("name, data, format, error, message", [
    ("short.sna", bytes(100), "auto", kiro.InputError,
     "offset 100: cut short: a 48K snapshot has 49179 bytes"),
    ("bad.tap", b"\x13", "tap", kiro.InputError, "offset 0: cut short: a block's length"),
    ("bad.hex", b":00000001FE\n", "auto", kiro.HexError, "checksum does not match"),
    ("init.rom", b"AB\x00\x70" + bytes(12), "msxrom", kiro.InputError,
     "offset 2: INIT 7000 lies outside the cartridge"),
])
def test_bad_files_raise_the_programs_message(tmp_path, name, data, format, error, message):
    path = tmp_path / name
    path.write_bytes(data)
    with pytest.raises(error) as raised:
        kiro.Image.from_file(path, format=format)
    assert str(raised.value).endswith(": " + message)
    expected = subprocess.run([PROGRAM, "-f", format, path], capture_output=True, text=True)
    assert expected.returncode == 1
    assert expected.stderr.startswith("kiro-disasm: " + str(path))
    assert expected.stderr.endswith(": " + message + "\n")


def test_an_unknown_format_is_a_value_error(files):
    with pytest.raises(ValueError, match="unknown format 'elf'"):
        kiro.Image.from_file(files / "code.bin", format="elf")
