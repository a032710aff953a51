# SPDX-License-Identifier: MIT
# The same bytes with a name for the loop and the kinds of their operands, then as a whole
# image analysed from its entry point: its items, who refers to them, and its source.
import kiro

code = bytes([0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9])
for instruction in kiro.decode_all(code, 0x0100):
    kinds = " ".join(operand.kind.name for operand in instruction.operands)
    print(f"{kiro.format(instruction, 'z80asm', {0x0102: 'loop'}):20}{kinds}".rstrip())
analysis = kiro.analyse(kiro.Image.from_binary(code, 0x0100, name="code"), [0x0100])
for item in analysis.items:
    print(f"{item.address:04X} {item.kind} {item.label or '':6}{item.instruction.mnemonic}")
print("L0102 from", *(f"{a:04X}" for a in analysis.refs[0x0102]), "; unresolved:", analysis.unresolved)
print(analysis.source(), end="")
