# SPDX-License-Identifier: MIT
# Lists a few bytes of Z80 code through the installed Python module, with their source for
# pasmo and for sdcc's assembler.
import kiro

code = bytes([0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9])
for instruction in kiro.decode_all(code, 0x0100):
    line = f"{instruction.address:04X}{instruction.text}  {instruction.t_states}"
    if instruction.target is not None:
        line += f" -> {instruction.target:04X}"
    for syntax in ("pasmo", "sdas"):
        source = kiro.format(instruction, syntax)
        if source is not None:
            line += f"  | {source}"
    print(line)
