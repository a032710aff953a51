# SPDX-License-Identifier: MIT
"""Z80 machine code decoded by the kiro library: instructions with their operands, control
flow, targets and T-states, documented or undocumented.

    >>> import kiro
    >>> kiro.decode(b"\\x3e\\x01", 0x0100)
    <kiro.Instruction 0100 ' LD    A,01'>
"""
from kiro._kiro import (
    Analysis,
    Condition,
    DataKind,
    Flow,
    Form,
    HexError,
    Image,
    InputError,
    Instruction,
    Item,
    ItemKind,
    Mnemonic,
    Operand,
    OperandKind,
    OperandRole,
    Register,
    __version__,
    analyse,
    decode,
    decode_all,
    decode_many,
    disassemble,
    format,
)

__all__ = [
    "Analysis",
    "Condition",
    "DataKind",
    "Flow",
    "Form",
    "HexError",
    "Image",
    "InputError",
    "Instruction",
    "Item",
    "ItemKind",
    "Mnemonic",
    "Operand",
    "OperandKind",
    "OperandRole",
    "Register",
    "analyse",
    "decode",
    "decode_all",
    "decode_many",
    "disassemble",
    "format",
]

# help() and tracebacks name the package, not the extension inside it.
for _name in __all__:
    if getattr(globals()[_name], "__module__", None) == "kiro._kiro":
        globals()[_name].__module__ = "kiro"
del _name
