# SPDX-License-Identifier: MIT
"""Z80 machine code decoded by the kiro library."""
import enum
import os
from typing import IO, Callable, Iterable, Iterator, Mapping, Optional, Sequence, Tuple, Union

from typing_extensions import Buffer as _Buffer

__version__: str

# Each enum's str() and format() give a member's name (Register's and the like: its spelling),
# a numeric format code its number.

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

class Mnemonic(enum.IntEnum):
    """A Zilog mnemonic; str() spells it: 'LD'."""

    ADC = 1
    ADD = 2
    AND = 3
    BIT = 4
    CALL = 5
    CCF = 6
    CP = 7
    CPD = 8
    CPDR = 9
    CPI = 10
    CPIR = 11
    CPL = 12
    DAA = 13
    DEC = 14
    DI = 15
    DJNZ = 16
    EI = 17
    EX = 18
    EXX = 19
    HALT = 20
    IM = 21
    IN = 22
    INC = 23
    IND = 24
    INDR = 25
    INI = 26
    INIR = 27
    JP = 28
    JR = 29
    LD = 30
    LDD = 31
    LDDR = 32
    LDI = 33
    LDIR = 34
    NEG = 35
    NOP = 36
    OR = 37
    OTDR = 38
    OTIR = 39
    OUT = 40
    OUTD = 41
    OUTI = 42
    POP = 43
    PUSH = 44
    RES = 45
    RET = 46
    RETI = 47
    RETN = 48
    RL = 49
    RLA = 50
    RLC = 51
    RLCA = 52
    RLD = 53
    RR = 54
    RRA = 55
    RRC = 56
    RRCA = 57
    RRD = 58
    RST = 59
    SBC = 60
    SCF = 61
    SET = 62
    SLA = 63
    SLL = 64
    SRA = 65
    SRL = 66
    SUB = 67
    XOR = 68
    IN0 = 69
    OUT0 = 70
    TST = 71
    MLT = 72
    TSTIO = 73
    SLP = 74
    INIM = 75
    INDM = 76
    INIMR = 77
    INDMR = 78
    OTIM = 79
    OTDM = 80
    OTIMR = 81
    OTDMR = 82
    LDIX = 83
    LDWS = 84
    LDIRX = 85
    LDDX = 86
    LDDRX = 87
    LDPIRX = 88
    OUTINB = 89
    MUL = 90
    SWAPNIB = 91
    MIRROR = 92
    NEXTREG = 93
    PIXELDN = 94
    PIXELAD = 95
    SETAE = 96
    TEST = 97
    BSLA = 98
    BSRA = 99
    BSRL = 100
    BSRF = 101
    BRLC = 102
    MULUB = 103
    MULUW = 104
    RIM = 105
    SIM = 106

class Register(enum.IntEnum):
    """A register; str() spells it: 'A', "AF'" for AF_SHADOW."""

    B = 1
    C = 2
    D = 3
    E = 4
    H = 5
    L = 6
    A = 7
    F = 8
    I = 9
    R = 10
    IXH = 11
    IXL = 12
    IYH = 13
    IYL = 14
    BC = 15
    DE = 16
    HL = 17
    SP = 18
    AF = 19
    AF_SHADOW = 20
    IX = 21
    IY = 22

class Condition(enum.IntEnum):
    """A condition of JP, JR, CALL and RET; str() spells it: 'NZ'."""

    NZ = 0
    Z = 1
    NC = 2
    C = 3
    PO = 4
    PE = 5
    P = 6
    M = 7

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
    MULUB = 1024
    LDWS = 2048
    INTEL_ONLY = 4096

class Operand:
    """One operand of an Instruction; the fields its kind does not use are None."""

    @property
    def kind(self) -> OperandKind: ...
    @property
    def register(self) -> Optional[Register]:
        """Of REGISTER8, REGISTER_PAIR, INDIRECT, INDEXED: Register.A, HL, AF_SHADOW, IX."""
    @property
    def value(self) -> Optional[int]:
        """The number of IMMEDIATE8, IMMEDIATE16, MEMORY, PORT, BIT, INTERRUPT_MODE, RESTART
        and RELATIVE (a relative branch's absolute target)."""
    @property
    def displacement(self) -> Optional[int]:
        """The signed d of INDEXED, (IX+d)."""
    @property
    def condition(self) -> Optional[Condition]:
        """Of CONDITION."""
    @property
    def role(self) -> OperandRole: ...

class Instruction:
    """One decoded instruction. Immutable; equal when every field is, hashable, copied as
    itself, and pickled as its bytes, address, set and CPU."""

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
    def mnemonic(self) -> Optional[Mnemonic]:
        """Mnemonic.LD; None for an unknown encoding."""
    @property
    def operands(self) -> Tuple[Operand, ...]:
        """In Zilog order, destination first."""
    @property
    def jump_register(self) -> Optional[Register]:
        """Register.HL, IX or IY for JP (HL), JP (IX), JP (IY)."""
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
    def cpu(self) -> str:
        """The CPU whose own instruction it is: "z80" for LD A,B on any CPU, "z180" for MLT."""
    @property
    def t_states(self) -> int:
        """When a condition fails or a block instruction ends; 0 where not known."""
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
    data: _Buffer, address: int = 0, *, undocumented: bool = False, cpu: str = "z80"
) -> list[Instruction]:
    """decode_all's instructions as a list, decoded without the GIL."""

_Name = Union[str, Tuple[str, int], None]

def format(
    instruction: Instruction,
    syntax: str = "pasmo",
    labels: Union[Mapping[int, _Name], Callable[[int], _Name], None] = None,
) -> Optional[str]:
    """The instruction as source in syntax ("pasmo", "z80asm", "sdas", "gas", "intel",
    "classic");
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
# A block or symbol file: a path, a file object, or its text (bytes, or a str with a line end).
_File = Union[_Path, bytes, IO[str], IO[bytes]]
# A block file's line as data: (kind, start, end[, comment]), end exclusive, or
# (kind, range[, comment]); ("entry", address), ("noreturn", address), ("inline", address, extent).
_Block = Union[Tuple[str, int, int], Tuple[str, int, int, str], Tuple[str, range],
               Tuple[str, range, str], Tuple[str, int], Tuple[str, int, Union[int, str]]]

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
    @property
    def regions(self) -> Tuple[range, ...]:
        """Each run of addresses that hold bytes, half-open: range(0x8000, 0x8010)."""
    def __len__(self) -> int: ...
    def __contains__(self, address: int) -> bool: ...
    def __getitem__(self, address: int) -> int: ...

def disassemble(
    image: Image,
    entries: Iterable[int] = (),
    syntax: str = "pasmo",
    *,
    undocumented: bool = False,
    blocks: Union[_File, Iterable[_Block], None] = None,
    symbols: Union[Mapping[str, int], _File, Iterable[_File]] = (),
    address: bool = False,
    bytes: bool = False,
    timing: bool = False,
    json: bool = False,
    symbol_file: bool = False,
    name: Optional[str] = None,
    inline: Mapping[int, Union[int, str]] = {},
    noreturn: Iterable[int] = (),
    vectors: bool = False,
    cpu: str = "z80",
) -> str:
    """The image as labelled source for pasmo, z80asm, sdas or gas (or JSON Lines, or the
    symbol file of --write-symbols), as kiro-disasm writes it. Raises ValueError, InputError or OSError as the program fails;
    TypeError for an argument of the wrong type. symbols' names no assembler takes are passed over."""

class ItemKind(enum.IntEnum):
    """What an Item is, as --json names it."""

    CODE = 0
    DATA = 1

class DataKind(enum.IntEnum):
    """How a DATA item is written, as --json's "item" names it."""

    BYTES = 0
    WORDS = 1
    TEXT = 2
    FILL = 3

class Item:
    """One item of an Analysis, a statement of its source. Immutable; equal to itself read
    again."""

    @property
    def kind(self) -> ItemKind: ...
    @property
    def address(self) -> int: ...
    @property
    def length(self) -> int: ...
    @property
    def bytes(self) -> bytes: ...
    @property
    def label(self) -> Optional[str]:
        """The label that the source defines here, or None."""
    @property
    def data_kind(self) -> Optional[DataKind]:
        """None for code."""
    @property
    def instruction(self) -> Optional[Instruction]:
        """The Instruction of a CODE item; None for data."""
    @property
    def comment(self) -> Optional[str]:
        """The comment of a block that begins here, or None."""

class Analysis:
    """What kiro.analyse found in an image, kept: read, and written without a second run."""

    @property
    def image(self) -> Image: ...
    @property
    def items(self) -> Sequence[Item]:
        """In address order, one per statement of the source; each made as it is read."""
    @property
    def labels(self) -> Mapping[int, str]: ...
    @property
    def equates(self) -> Mapping[str, int]:
        """The symbols that the source defines as equates."""
    @property
    def refs(self) -> Mapping[int, Tuple[int, ...]]:
        """An item's address to the addresses that refer to it."""
    @property
    def regions(self) -> Tuple[range, ...]:
        """Half-open, as Image.regions."""
    @property
    def unresolved(self) -> Tuple[int, ...]:
        """The indirect jumps of the code that tracing did not follow."""
    @property
    def jump_tables(self) -> Mapping[int, Tuple[int, ...]]:
        """A followed indirect jump's address to the targets of its table."""
    def source(
        self, syntax: str = "pasmo", *, address: bool = False, bytes: bool = False,
        timing: bool = False
    ) -> str:
        """The source kiro.disassemble gives for the same image and arguments."""
    def json(self, syntax: str = "pasmo") -> str:
        """The JSON Lines of kiro-disasm --json."""
    def symbol_file(self) -> str:
        """The symbol file of kiro-disasm --write-symbols."""

def analyse(
    image: Image,
    entries: Iterable[int] = (),
    *,
    blocks: Union[_File, Iterable[_Block], None] = None,
    symbols: Union[Mapping[str, int], _File, Iterable[_File], None] = None,
    inline: Mapping[int, Union[int, str]] = {},
    undocumented: bool = False,
    cpu: str = "z80",
    vectors: bool = False,
    noreturn: Iterable[int] = (),
    name: Optional[str] = None,
) -> Analysis:
    """The image analysed as disassemble analyses it, its arguments read as disassemble
    reads them, and kept. Raises as disassemble does."""
