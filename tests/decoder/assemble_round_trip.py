#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the decoder's case files against an independent assembler.

Every decoded text in the case files is turned into assembler source and assembled with
pasmo; the bytes must be the case's own. So a mistake in a case file (which the decoder
tests trust) cannot hide. ED 63 and ED 6B are left out: assemblers pick the shorter
unprefixed LD (nn),HL and LD HL,(nn) for them.

Of the undocumented set's own forms, pasmo takes SLL and the index halves (IXH, IXL, IYH,
IYL); it knows no DDCB form that copies to a register, nor IN F,(C) or OUT (C),0, and it
gives the canonical bytes for the ED mirrors of NEG, RETN, RETI and IM.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

NAMES = set("B C D E H L A BC DE HL SP AF AF' IX IY I R NZ Z NC PO PE P M".split())


def source_line(mnemonic, operands):
    """Zilog text as pasmo source: hex numbers get a suffix, relative targets become $+n."""
    if mnemonic in ("JR", "DJNZ"):
        parts = operands.split(",")
        distance = int(parts[-1], 16)
        parts[-1] = "$%+d" % (distance - 0x10000 if distance >= 0x8000 else distance)
        return mnemonic + " " + ",".join(parts)
    if mnemonic == "IM":
        return mnemonic + " " + operands
    numbers = re.sub(r"[0-9A-F]+'?", lambda m: m.group(0) if m.group(0) in NAMES else "0%sh" % m.group(0), operands)
    return (mnemonic + " " + numbers).strip()


def pasmo_takes(text):
    """The undocumented forms pasmo knows: SLL (but no DDCB form copying to a register) and
    the index halves."""
    if re.search(r"\),[A-Z]$", text):
        return False
    return text.startswith(" SLL") or re.search(r"I[XY][HL]", text) is not None


def cases(folder):
    for path in sorted(Path(folder).glob("*.txt")):
        for line in path.read_text().splitlines():
            if not line or line.startswith("#"):
                continue
            byte_field, _, text_field, *t_states = line.split("|")
            text = text_field.strip()[1:-1]
            if "????" in text:
                continue
            if path.stem.endswith("_undocumented") and not (t_states and pasmo_takes(text)):
                continue  # documented, and checked in its own file, or not pasmo's
            codes = bytes(int(b, 16) for b in byte_field.split())
            if codes[:2] in (b"\xed\x63", b"\xed\x6b"):
                continue
            mnemonic = text.split()[0]
            yield codes, source_line(mnemonic, text[7:] if len(text) > 7 else ""), line


def main():
    pasmo, folder = sys.argv[1], sys.argv[2]
    all_cases = list(cases(folder))
    with tempfile.TemporaryDirectory() as work:
        source = Path(work) / "cases.asm"
        source.write_text("\tORG 1000h\n" + "".join("\t%s\n" % asm for _, asm, _ in all_cases))
        binary = Path(work) / "cases.bin"
        subprocess.run([pasmo, str(source), str(binary)], check=True)
        assembled = binary.read_bytes()
    position, wrong = 0, 0
    for codes, asm, line in all_cases:
        got = assembled[position:position + len(codes)]
        if got != codes:
            print("assembles to %s: %s" % (got.hex(" ").upper(), line))
            wrong += 1
            break  # the rest would be shifted
        position += len(codes)
    print("%d texts assembled back to their bytes" % (len(all_cases) if not wrong else 0))
    return 1 if wrong or position != len(assembled) else 0


if __name__ == "__main__":
    sys.exit(main())
