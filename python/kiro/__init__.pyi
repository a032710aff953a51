# SPDX-License-Identifier: MIT
"""Z80 machine code decoded by the kiro library."""
import enum
import os
from typing import Callable, Iterable, Iterator, Mapping, Optional, Tuple, Union

from typing_extensions import Buffer as _Buffer

__version__: str

class Flow(enum.IntEnum):
    """An instruction's control flow."""

    NONE = 0
    JUMP = 1
    CALL = 2
    RETURN = 3
    RET = 3  # the older name of RETURN
    RESTART = 4

class OperandKind(enum.IntEnum):
    """What an operand is, and so which of Operand's fields it uses."""

    NONE = 0
    REGISTER8 = 1
    REGISTER_PAIR = 2
    IMMEDIATE8 = 3
    IMMEDIATE16 = 4
    MEMORY = 5
    INDIRECT = 6
    INDEXED = 7
    PORT = 8
    PORT_C = 9
    BIT = 10
    INTERRUPT_MODE = 11
    RESTART = 12
    RELATIVE = 13
    CONDITION = 14

class OperandRole(enum.IntEnum):
    """What an operand stands for, whatever its kind."""

    NONE = 0
    VALUE = 1
    DATA_ADDRESS = 2
    BRANCH_TARGET = 3
    PORT = 4

class Form(enum.IntFlag):
    """The forms an encoding is, which assemblers disagree on."""

    ALIAS = 1
    MIRROR = 2
    LONE_PREFIX = 4
    INDEX_HALF = 8
    INDEX_HALF_BEYOND_LOAD = 16
    COPY = 32
    IN_F = 64
    OUT_C_ZERO = 128
    SLL = 256
    INIM = 512

class Operand:
    """One operand of an Instruction; the fields its kind does not use are None."""

    @property
    def kind(self) -> OperandKind: ...
    @property
    def register(self) -> Optional[str]:
        """'A', 'HL', "AF'", 'IX' of REGISTER8, REGISTER_PAIR, INDIRECT, INDEXED."""
    @property
    def value(self) -> Optional[int]:
        """The number of IMMEDIATE8, IMMEDIATE16, MEMORY, PORT, BIT, INTERRUPT_MODE, RESTART
        and RELATIVE (a relative branch's absolute target)."""
    @property
    def displacement(self) -> Optional[int]:
        """The signed d of INDEXED, (IX+d)."""
    @property
    def condition(self) -> Optional[str]:
        """'NZ', 'Z', 'NC', 'C', 'PO', 'PE', 'P', 'M' of CONDITION."""
    @property
    def role(self) -> OperandRole: ...

class Instruction:
    """One decoded instruction. Immutable; equal when every field is."""

    @property
    def address(self) -> int: ...
    @property
    def length(self) -> int:
        """1 to 4."""
    @property
    def bytes(self) -> bytes: ...
    @property
    def text(self) -> str:
        """The classic text, as the kiro program lists it: ' LD    A,01'."""
    @property
    def mnemonic(self) -> Optional[str]:
        """'LD'; None for an unknown encoding."""
    @property
    def operands(self) -> Tuple[Operand, ...]:
        """In Zilog order, destination first."""
    @property
    def jump_register(self) -> Optional[str]:
        """'HL', 'IX' or 'IY' for JP (HL), JP (IX), JP (IY)."""
    @property
    def documented(self) -> bool: ...
    @property
    def flow(self) -> Flow: ...
    @property
    def conditional(self) -> bool: ...
    @property
    def target(self) -> Optional[int]:
        """Where JP nn, CALL nn, JR, DJNZ and RST go."""
    @property
    def forms(self) -> Form:
        """Form(0) for none."""
    @property
    def t_states(self) -> int:
        """When a condition fails or a block instruction ends."""
    @property
    def t_states_taken(self) -> int:
        """When the condition holds or the block repeats; else t_states."""

def decode(
    data: _Buffer, address: int = 0, *, undocumented: bool = False, cpu: str = "z80"
) -> Instruction:
    """The instruction at the start of data, which stands at address.

    Raises ValueError when data ends before the instruction does or address is outside
    0 to 0xFFFF."""

def decode_all(
    data: _Buffer, address: int = 0, *, undocumented: bool = False
) -> Iterator[Instruction]:
    """The instructions of data one after another; ends before one that data cuts short."""

def decode_many(
    data: _Buffer, address: int = 0, *, undocumented: bool = False
) -> list[Instruction]:
    """decode_all's instructions as a list, decoded without the GIL."""

_Name = Union[str, Tuple[str, int], None]

def format(
    instruction: Instruction,
    syntax: str = "pasmo",
    labels: Union[Mapping[int, _Name], Callable[[int], _Name], None] = None,
) -> Optional[str]:
    """The instruction as source in syntax ("pasmo", "z80asm", "sdas", "gas", "classic");
    None where the syntax has no spelling for it. labels names addresses: a mapping or a
    function of an address giving a name, (name, offset) or None.

    Raises ValueError for an unknown syntax."""

class InputError(ValueError):
    """An input that cannot be used: 'name:line: reason', as kiro-disasm says it."""

    filename: str
    line: int
    """From 1; 0 for the input as a whole."""
    reason: str

class HexError(InputError):
    """A bad Intel HEX record."""

_Path = Union[str, "os.PathLike[str]"]

class Image:
    """A Z80 memory image: 64 KiB, and which addresses hold a byte."""

    @staticmethod
    def from_file(
        path: _Path, format: str = "auto", origin: Optional[int] = None, *, name: Optional[str] = None
    ) -> Image:
        """The file in its format: binary, ihex, com, msxrom, sna, z80 or tap ("auto" tells
        it). Raises InputError for a file cut short or with a bad header."""
    @staticmethod
    def from_intel_hex(source: Union[_Path, bytes], *, name: Optional[str] = None) -> Image:
        """Records from a path, or the records themselves (bytes, or a str holding a line
        end or beginning with ':'). Raises HexError for a bad record."""
    @staticmethod
    def from_binary(data: _Buffer, origin: int = 0, *, name: Optional[str] = None) -> Image:
        """The bytes at origin on. Raises InputError where they pass FFFF."""
    @property
    def start(self) -> Optional[int]:
        """The start address of a start record, or the first of entries."""
    @property
    def entries(self) -> Tuple[int, ...]:
        """The entry points that the file's format gives."""
    @property
    def name(self) -> str: ...
    def regions(self) -> list[Tuple[int, int]]:
        """(first, last) of each run of addresses that hold bytes."""
    def __len__(self) -> int: ...
    def __contains__(self, address: int) -> bool: ...
    def __getitem__(self, address: int) -> int: ...

def disassemble(
    image: Image,
    entries: Iterable[int] = (),
    syntax: str = "pasmo",
    *,
    undocumented: bool = False,
    blocks: Optional[_Path] = None,
    symbols: Union[Mapping[str, int], _Path, Iterable[_Path]] = (),
    address: bool = False,
    bytes: bool = False,
    timing: bool = False,
    json: bool = False,
    symbol_file: bool = False,
    name: Optional[str] = None,
    inline: Mapping[int, Union[int, str]] = {},
    noreturn: Iterable[int] = (),
    vectors: bool = False,
) -> str:
    """The image as labelled source for pasmo, z80asm, sdas or gas (or JSON Lines, or the
    symbol file of --write-symbols), as kiro-disasm writes it. Raises ValueError, InputError or OSError as the program fails;
    TypeError for an argument of the wrong type. symbols' names no assembler takes are passed over."""
