# SPDX-License-Identifier: MIT
# The same bytes as source for two assemblers, with their operands, then as a whole image.
import kiro

code = bytes([0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9])
labels = {0x0102: "loop"}
for instruction in kiro.decode_all(code, 0x0100):
    kinds = " ".join(operand.kind.name for operand in instruction.operands)
    pasmo, sdas = (kiro.format(instruction, syntax, labels) for syntax in ("pasmo", "sdas"))
    print(f"{pasmo:18}{sdas:20}{kinds}".rstrip())
print(kiro.disassemble(kiro.Image.from_binary(code, 0x0100, name="code"), [0x0100]), end="")
