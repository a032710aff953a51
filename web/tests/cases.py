#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The table of inputs that the page and the JavaScript interface must disassemble exactly as
native kiro-disasm does: it writes every input file and native kiro-disasm's output for each
case into a folder, with cases.json to describe them.

    cases.py KIRO_DISASM FOLDER [SDCC]

A case is {name, input: {file} or {text}, options, expected: {status, stdout, stderr, json}}
(json: what --json writes); the
options are the interface's (syntax, origin, entries, undocumented, address, bytes, timing,
symbols: file names). A {text} input is what is pasted: native reads its bytes from
standard input, as binary for a code string."""
import json
import os
import random
import subprocess
import sys

DISASM, FOLDER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
SDCC = sys.argv[3] if len(sys.argv) > 3 else None
HELLO = "3100f0cd09807618fd2114807eb7c8d3012318f848656c6c6f00"
# Loops, calls, an index-register loop with undocumented halves, relative jumps both ways.
MIXED = "210080DD2100C00610DD7E00DD7700DD23DD6C10F4CD1780C33C80AFC93E01D301C9ED56FB76"


def hex_record(address, data, kind=0):
    record = bytes([len(data), address >> 8, address & 0xFF, kind]) + bytes(data)
    return ":" + (record + bytes([-sum(record) & 0xFF])).hex().upper() + "\n"


def write(name, content):
    with open(os.path.join(FOLDER, name), "wb") as out:
        out.write(content if isinstance(content, bytes) else content.encode())


def code_string_bytes(text):
    digits = "".join(text.split())
    return bytes(int(digits[k:k + 2].ljust(2, "0"), 16) for k in range(0, len(digits), 2))


def native(case):
    options = case["options"]
    command = [DISASM]
    text = case["input"].get("text")
    if text is not None and not text.lstrip().startswith(":"):
        command += ["-f", "binary"]
    command += ["-s", options.get("syntax", "pasmo")]
    if "origin" in options:
        command += ["-g", str(options["origin"])]
    for entry in options.get("entries", []):
        command += ["-e", str(entry)]
    for flag, word in (("undocumented", "-u"), ("address", "-a"), ("bytes", "-t"),
                       ("timing", "--timing")):
        if options.get(flag):
            command.append(word)
    for symbols in options.get("symbols", []):
        command += ["-S", symbols]
    if text is not None:
        data = code_string_bytes(text) if "-f" in command else text.encode()
        command.append("-")
    else:
        data = b""
        command += ["--", case["input"]["file"]]
    result = subprocess.run(command, input=data, capture_output=True, cwd=FOLDER)
    json_lines = subprocess.run(command[:1] + ["--json"] + command[1:], input=data,
                                capture_output=True, cwd=FOLDER)
    return {"status": result.returncode, "stdout": result.stdout.decode(),
            "stderr": result.stderr.decode(), "json": json_lines.stdout.decode()}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    cases = []

    def case(name, source, **options):
        cases.append({"name": name, "input": source, "options": options})

    comments = {"address": True, "bytes": True, "timing": True}
    for syntax in ("pasmo", "z80asm", "sdas", "gas"):
        case(f"hello-{syntax}", {"text": HELLO}, syntax=syntax, origin="0x8000", entries=["0x8000"])
        case(f"hello-{syntax}-comments", {"text": HELLO}, syntax=syntax, origin="0x8000",
             entries=["0x8000"], **comments)
    case("mixed-undocumented-linear", {"text": MIXED}, origin="$8000", undocumented=True)
    case("mixed-documented-traced", {"file": "mixed.bin"}, origin="8000h", entries=["0x8000"],
         syntax="z80asm")
    write("mixed.bin", code_string_bytes(MIXED))

    # Intel HEX with gaps, records out of order and a start address.
    gaps = (hex_record(0x4000, code_string_bytes("CD0840C30040")) +
            hex_record(0x4008, code_string_bytes("3E2AC9")) +
            hex_record(0x0100, code_string_bytes("C30040")) +
            hex_record(0, [0, 0, 0x40, 0x00], kind=5) + ":00000001FF\n")
    write("gaps.hex", gaps)
    case("hex-gaps-file", {"file": "gaps.hex"}, syntax="sdas", timing=True)
    case("hex-gaps-pasted", {"text": gaps}, syntax="gas", address=True)

    # Random 64 KiB images: linear, and traced from a few entry points.
    generator = random.Random(32)
    for seed, (syntax, entries, undocumented) in enumerate(
            (("pasmo", [], False), ("gas", ["0", "0x1234", "0xC000"], True),
             ("z80asm", ["0x8000"], False))):
        write(f"random{seed}.bin", bytes(generator.randrange(256) for _ in range(0x10000)))
        case(f"random-64k-{seed}-{syntax}", {"file": f"random{seed}.bin"}, syntax=syntax,
             entries=entries, undocumented=undocumented, bytes=seed == 1)

    # An sdcc-compiled program with the linker's symbols.
    if SDCC:
        corpus = os.path.join(os.path.dirname(__file__), "..", "..", "bench", "corpus", "sample.c")
        subprocess.run([SDCC, "-mz80", "--opt-code-speed", os.path.abspath(corpus), "-o",
                        "sample.ihx"], cwd=FOLDER, check=True, capture_output=True)
        for syntax in ("pasmo", "sdas"):
            case(f"sdcc-{syntax}-symbols", {"file": "sample.ihx"}, syntax=syntax, entries=["0"],
                 symbols=["sample.noi"])
        case("sdcc-map-symbols", {"file": "sample.ihx"}, entries=["0"], symbols=["sample.map"],
             address=True)

    # Inputs the program refuses, with its message.
    write("bad.hex", hex_record(0, [1, 2]) + ":0300000001\n")
    case("bad-hex-line", {"file": "bad.hex"})
    case("bad-hex-pasted", {"text": ":0100000000FF\n:0000000\n"})
    case("entry-outside", {"text": "C9"}, origin="0x100", entries=["0x200"])
    case("bad-syntax", {"text": "C9"}, syntax="masm")
    write("big.bin", bytes(0x10001))
    case("binary-past-ffff", {"file": "big.bin"})
    write("empty.bin", b"")
    case("empty-file", {"file": "empty.bin"})
    # After the refusals, the module still gives a whole result.
    case("hello-again", {"text": HELLO}, origin="0x8000", entries=["0x8000"], timing=True)

    for each in cases:
        each["expected"] = native(each)
    with open(os.path.join(FOLDER, "cases.json"), "w") as out:
        json.dump(cases, out, indent=1)
    print(f"{len(cases)} cases in {FOLDER}")


main()
