#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the undocumented set's case files from the documented ones: every form that the
documented set leaves unknown gets the text, length and T-states that real Z80s give it.
Written from the instruction set itself, not from the decoder; run it after changing a rule
here, then review the diff.   python3 undocumented_cases.py"""
import pathlib, re

here = pathlib.Path(__file__).parent
UNKNOWN = " ????  ????"
REGISTERS = ["B", "C", "D", "E", "H", "L", "(HL)", "A"]
ROTATIONS = ["RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"]
ALU = ["ADD   A,", "ADC   A,", "SUB   ", "SBC   A,", "AND   ", "XOR   ", "OR    ", "CP    "]


def text(mnemonic, operands=""):
    return " " + mnemonic if not operands else " " + mnemonic.ljust(6) + operands


def bit_page(b1):
    y, r = (b1 >> 3) & 7, b1 & 7
    if b1 >> 6 == 0 and y == 6:
        return text("SLL", REGISTERS[r]), 2, 15 if r == 6 else 8


def extended_page(b1):
    if 0x40 <= b1 <= 0x7F:
        low = b1 & 7
        if low == 4:
            return text("NEG"), 2, 8
        if low == 5:
            return text("RETI" if b1 & 8 else "RETN"), 2, 14
        if low == 6:
            return text("IM", ["0", "0", "1", "2"][(b1 >> 3) & 3]), 2, 8
    if b1 == 0x70:
        return text("IN", "F,(C)"), 2, 12
    if b1 == 0x71:
        return text("OUT", "(C),0"), 2, 12
    return UNKNOWN, 2, 8  # no instruction of its own: two bytes, 8 T-states


def half(code):
    return {4: "IXH", 5: "IXL"}.get(code, REGISTERS[code])


def index_page(b1):
    y, z = (b1 >> 3) & 7, b1 & 7
    if b1 < 0x40 and y in (4, 5):
        if z == 4:
            return text("INC", half(y)), 2, 8
        if z == 5:
            return text("DEC", half(y)), 2, 8
        if z == 6:
            return text("LD", half(y) + ",05"), 3, 11
    if 0x40 <= b1 < 0x80 and 6 not in (y, z) and ({y, z} & {4, 5}):
        return text("LD", half(y) + "," + half(z)), 2, 8
    if 0x80 <= b1 < 0xC0 and z in (4, 5):
        piece = ALU[y]
        return " " + piece + half(z), 2, 8
    return UNKNOWN, 1, 4  # the prefix changes nothing: one byte of its own


def index_bit_page(operation):
    group, y, z = operation >> 6, (operation >> 3) & 7, operation & 7
    copy = "," + REGISTERS[z] if z != 6 else ""
    if group == 0:
        return text(ROTATIONS[y], "(IX+05)" + copy), 4, 23
    if group == 1:
        return text("BIT", f"{y},(IX+05)"), 4, 20
    return text(["", "", "RES", "SET"][group], f"{y},(IX+05){copy}"), 4, 23


PAGES = [("bit_page", bit_page, 1), ("extended_page", extended_page, 1),
         ("index_page", index_page, 1), ("index_bit_page", index_bit_page, 3)]

for name, rule, choosing in PAGES:
    lines = (here / f"{name}.txt").read_text().splitlines()
    out = [lines[0].replace("| T-states", "| T-states, in the undocumented set")]
    for line in lines[1:]:
        if line.startswith("#"):
            continue  # a note on the documented set
        fields = line.split(" | ")
        if fields[2] != f'"{UNKNOWN}"':
            out.append(line)  # documented: the same in both sets
            continue
        byte = int(fields[0].split()[choosing], 16)
        form, length, t_states = rule(byte)
        code = fields[0].split()
        if name == "index_page":
            code = code[:2] + (["05"] if length == 3 else [])
        out.append(f'{" ".join(code)} | {length} | "{form}" | {t_states}')
    (here / f"{name}_undocumented.txt").write_text("\n".join(out) + "\n")
