# SPDX-License-Identifier: MIT
"""kiro.Image and kiro.disassemble write what kiro-disasm writes, option for option, and fail
with its messages; pasmo assembles a random image's source back to its bytes."""
import io
import os
import pathlib
import random
import shutil
import subprocess

import pytest

import kiro

PROGRAM = os.environ["KIRO_DISASM"]

# At 8000: a call, a jump table read by its code, data after a JP, text, RST code.
CODE = bytes.fromhex(
    "310080" "CD0880" "C30080" "00"  # LD SP,8000; CALL 8008; JP 8000
    "21" "1080" "C9"                  # 8008: LD HL,8010; RET (8009..)
    "000000" "1380" "1680"            # 800C..8013: bytes, then the words at 8010
    "C9" "3E01" "C9"                  # 8014: RET; 8015: LD A,01; RET
    "48656C6C6F2C20776F726C6421"      # text
    "DD7EFE" "ED71" "FF")             # LD A,(IX-2); OUT (C),0 undocumented; RST 38


def record(address, kind, data):
    body = bytes([len(data), address >> 8, address & 0xFF, kind]) + data
    return ":" + (body + bytes([-sum(body) & 0xFF])).hex().upper() + "\n"


def hex_text(parts, start=None):
    """Records of at most 16 bytes for each (address, bytes), a start record, the end."""
    text = ""
    for address, data in parts:
        for at in range(0, len(data), 16):
            text += record(address + at, 0x00, data[at:at + 16])
    if start is not None:
        text += record(0, 0x05, start.to_bytes(4, "big"))
    return text + record(0, 0x01, b"")


@pytest.fixture
def files(tmp_path):
    paths = {
        "hex": tmp_path / "image.hex",
        "bin": tmp_path / "image.bin",
        "blocks": tmp_path / "blocks.txt",
        "tracing": tmp_path / "tracing.txt",
        "symbols": tmp_path / "image.sym",
    }
    # Out of order, with a gap.
    paths["hex"].write_text(hex_text([(0x9000, CODE[:7]), (0x8000, CODE)], start=0x8000))
    paths["bin"].write_bytes(CODE)
    paths["blocks"].write_text("# the table\nwords $8010 $8013 jump table\ntext $8019 $8025\n"
                               "entry $8015\n")
    paths["tracing"].write_text("entry $8000\ninline $8008 1\npointers $8010 $8013\n")
    paths["symbols"].write_text("start EQU 08000H\nputs EQU 0C000H\n")
    return paths


def program(*arguments):
    return subprocess.run([PROGRAM, *map(str, arguments)], capture_output=True, text=True)


@pytest.mark.parametrize("arguments, options", [
    ([], {}),
    (["-e", "0x8000"], {"entries": [0x8000]}),
    (["-e", "0x8000", "-s", "z80asm", "-a", "-t", "--timing"],
     {"entries": (0x8000,), "syntax": "z80asm", "address": True, "bytes": True, "timing": True}),
    (["-s", "sdas", "-u"], {"syntax": "sdas", "undocumented": True}),
    (["-s", "gas", "-b", "{blocks}"], {"syntax": "gas", "blocks": "{blocks}"}),
    (["-b", "{tracing}"], {"blocks": "{tracing}"}),
    (["-e", "0x8000", "--inline=0x8008:1", "--inline=0x8015:string", "--noreturn=0x8015",
      "--vectors"],
     {"entries": [0x8000], "inline": {0x8008: 1, 0x8015: "string"}, "noreturn": [0x8015],
      "vectors": True}),
    (["-e", "0x8000", "-S", "{symbols}"], {"entries": [0x8000], "symbols": ["{symbols}"]}),
    (["-e", "0x8000", "--json"], {"entries": [0x8000], "json": True}),
    (["-e", "0x8000", "--cpu=z180", "-s", "sdas"], {"entries": [0x8000], "cpu": "z180", "syntax": "sdas"}),
])
def test_the_module_writes_what_the_program_writes(files, arguments, options):
    def placed(value):
        return pathlib.Path(value.format(**files)) if isinstance(value, str) and "{" in value else value
    arguments = [placed(a) for a in arguments]
    options = {k: [placed(v) for v in value] if isinstance(value, list) else placed(value)
               for k, value in options.items()}
    expected = program(*arguments, files["hex"])
    assert expected.returncode == 0, expected.stderr
    image = kiro.Image.from_intel_hex(str(files["hex"]))
    assert kiro.disassemble(image, **options) == expected.stdout
    binary = program(*arguments, "-f", "binary", "-g", "0x8000", files["bin"])
    image = kiro.Image.from_binary(files["bin"].read_bytes(), 0x8000, name=str(files["bin"]))
    assert kiro.disassemble(image, **options) == binary.stdout


def test_the_symbol_file_is_the_programs(files, tmp_path):
    written = tmp_path / "written.sym"
    ran = program("-e", "0x8000", "-S", files["symbols"], "--write-symbols", written, files["hex"])
    assert ran.returncode == 0, ran.stderr
    image = kiro.Image.from_intel_hex(files["hex"])
    assert kiro.disassemble(image, [0x8000], symbols=[files["symbols"]],
                            symbol_file=True) == written.read_text()
    with pytest.raises(ValueError, match="one output at a time"):
        kiro.disassemble(image, json=True, symbol_file=True)


def test_symbols_from_a_mapping_are_those_of_a_file(files):
    image = kiro.Image.from_intel_hex(files["hex"])
    assert (kiro.disassemble(image, symbols={"start": 0x8000, "puts": 0xC000}) ==
            kiro.disassemble(image, symbols=[files["symbols"]]))


# Status and message as the program gives them; the module raises the message without the
# usage errors' "(see kiro-disasm --help)".
@pytest.mark.parametrize("content, arguments, call, error, status, message", [
    (":0300000021FF00DE\n", [], lambda f: kiro.Image.from_intel_hex(f["in"]), kiro.HexError,
     1, "{in}:1: checksum does not match"),
    (":0100000001FE\n:0100000002FD\n", [], lambda f: kiro.Image.from_intel_hex(f["in"]),
     kiro.HexError, 1, "{in}:2: overlaps an earlier record with other bytes"),
    (":00000001FF\n", [], lambda f: kiro.disassemble(kiro.Image.from_intel_hex(f["in"])),
     kiro.InputError, 1, "{in}: holds no bytes"),
    (":02000004FFFFFC\n:01FFFF003EC3\n:00000001FF\n", [],
     lambda f: kiro.Image.from_intel_hex(f["in"]), kiro.HexError, 1,
     "{in}:2: address past FFFF"),
    ("\x01\x02", ["-f", "binary", "-g", "0xFFFF"],
     lambda f: kiro.Image.from_binary(b"\x01\x02", 0xFFFF, name=str(f["in"])), kiro.InputError,
     1, "{in}: image past FFFF"),
    ("\xc9", ["-f", "binary", "-e", "0x10"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), [0x10]), ValueError,
     1, "entry point 0010 lies outside the image"),
    ("\xc9", ["-f", "binary", "-b", "{blocks}"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), blocks=f["blocks"]),
     kiro.InputError, 1, "{blocks}:2: bad address 'zz'"),
    ("\xc9", ["-f", "binary", "-S", "{blocks}"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), symbols=f["blocks"]),
     kiro.InputError, 1, "{blocks}:1: not a symbol definition"),
    (":0100000000FF\n:0400000500000010E7\n", [],
     lambda f: kiro.disassemble(kiro.Image.from_intel_hex(f["in"])), kiro.InputError, 1,
     "{in}: entry point 0010 lies outside the image"),
    ("\xc9", ["-f", "binary", "-b", "{far}"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), blocks=f["far"]),
     kiro.InputError, 1, "{far}:3: entry point 0001 lies outside the image"),
    ("\xc9", ["-f", "binary", "-s", "classic"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), syntax="classic"), ValueError,
     2, "unknown syntax 'classic' (pasmo, z80asm, sdas, gas or intel)"),
    ("\xc9", ["-f", "binary", "--cpu=z180", "-b", "{blocks}"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), cpu="z180", blocks=f["blocks"]),
     ValueError, 2, "syntax 'pasmo' cannot spell the z180 (sdas or gas can)"),
    ("\xc9", ["-f", "binary", "-S", "{missing}"],
     lambda f: kiro.disassemble(kiro.Image.from_binary(b"\xc9"), symbols=[f["missing"]]),
     FileNotFoundError, 1, "{missing}: No such file or directory"),
])
def test_bad_inputs_raise_the_programs_message(tmp_path, content, arguments, call, error, status,
                                               message):
    f = {"in": tmp_path / "in", "blocks": tmp_path / "blocks", "missing": tmp_path / "missing",
         "far": tmp_path / "far"}
    f["in"].write_bytes(content.encode("latin-1"))
    f["blocks"].write_text("code 0000 0000\nbytes 10 zz\n")
    f["far"].write_text("code 0 0\n\nentry 1\n")
    ran = program(*[a.format(**f) for a in arguments], f["in"])
    message = message.format(**f)
    usage = " (see kiro-disasm --help)" if status == 2 else ""
    assert (ran.returncode, ran.stdout, ran.stderr) == (status, "", f"kiro-disasm: {message}{usage}\n")
    with pytest.raises(error) as raised:
        call(f)
    if error is FileNotFoundError:
        assert raised.value.filename == str(f["missing"])
        assert raised.value.strerror == "No such file or directory"
    else:
        assert str(raised.value) == message
    if isinstance(raised.value, kiro.InputError):
        assert message == f"{raised.value.filename}:{raised.value.line}: {raised.value.reason}" or (
            raised.value.line == 0 and message == f"{raised.value.filename}: {raised.value.reason}")


# Names from a mapping go through the program's checks: what some assembler would not take
# is passed over, as in a file.
def test_names_of_a_mapping_are_checked_as_the_programs(files):
    image = kiro.Image.from_intel_hex(files["hex"])
    unusable = {"a" * 65: 0x8000, "c" * 300: 0x8008, "A": 0x8000, "HL": 0x8008, "NZ": 0x8000, "x y": 0x8000,
                "a;b": 0x8000, "HIGH": 0x8008, "endm": 0x8008, "M": 0x8000, "1st": 0x8000}
    plain = kiro.disassemble(image, [0x8000], symbols={"start": 0x8000})
    assert kiro.disassemble(image, [0x8000], symbols={**unusable, "start": 0x8000}) == plain
    longest = "b" * 64
    assert f"{longest}:\n" in kiro.disassemble(image, [0x8000], symbols={longest: 0x8000})


def test_symbols_as_one_path(files):
    image = kiro.Image.from_intel_hex(files["hex"])
    listed = kiro.disassemble(image, symbols=[files["symbols"]])
    assert kiro.disassemble(image, symbols=files["symbols"]) == listed
    assert kiro.disassemble(image, symbols=str(files["symbols"])) == listed


# Bad types are TypeError, bad values ValueError, each naming the argument.
@pytest.mark.parametrize("options, error, message", [
    ({"symbols": {1: 5}}, TypeError, "a name in symbols is a str, not int"),
    ({"symbols": {"x": "5"}}, TypeError, "an address in symbols: 'str' object"),
    ({"symbols": {"x": 2**80}}, ValueError, "an address in symbols 0x1000.* is outside"),
    ({"symbols": {"\udcff": 5}}, ValueError, "a name in symbols '.udcff' holds a character"),
    ({"symbols": 5}, TypeError, "symbols is a mapping of names to addresses or paths, not int"),
    ({"symbols": [5]}, TypeError, r"symbols holds paths \(str or os.PathLike\), files or "
     "their text, not int"),
    ({"blocks": 5}, TypeError, r"blocks is a path \(str or os.PathLike\), a file, its text or "
     "a list of blocks, not int"),
    ({"blocks": [5]}, TypeError, r"a block is a tuple \(kind, start, end\[, comment\]\), not int"),
    ({"blocks": [("code", "0", 1)]}, TypeError, "a block's start: 'str' object"),
    ({"blocks": [("code", 0x9000, 0x9000)]}, ValueError, "a block's end 36864 is not past its"),
    ({"blocks": [("code", 0x9000, 0x10001)]}, ValueError, "is not past its start and at most"),
    ({"blocks": [("code", range(0x9000, 0x9006, 2))]}, ValueError, "range has a step of 1"),
    ({"blocks": [("code", 0x9000)]}, ValueError, r"a block is \(kind, start, end"),
    ({"blocks": [("code 9000", 0, 1)]}, ValueError, "a block's kind 'code 9000' is not one word"),
    ({"blocks": [("code", 0, 1, "two\nlines")]}, ValueError, "a block's comment is one line"),
    ({"blocks": [("entry", 1, 2)]}, ValueError, "entry takes one address"),
    ({"blocks": [("inline", 0x9000)]}, ValueError, "inline takes an address and what follows"),
    ({"symbols": "start EQU 08000H"}, FileNotFoundError, "start EQU 08000H"),
    ({"entries": ["x"]}, TypeError, "entry point: 'str' object"),
])
def test_bad_arguments_name_themselves(files, options, error, message):
    image = kiro.Image.from_intel_hex(files["hex"])
    with pytest.raises(error, match=message):
        kiro.disassemble(image, **options)


def test_an_endless_file_is_read_only_to_the_longest_hex_text():
    with pytest.raises(kiro.HexError) as raised:
        kiro.Image.from_intel_hex("/dev/zero")
    assert str(raised.value) == "/dev/zero: longer than 2 MiB" and raised.value.line == 0


@pytest.mark.parametrize("options, message", [
    ({"inline": {8: 0}}, "bad inline data '0' (a count 1-255, string or bit7)"),
    ({"inline": {8: "text"}}, "bad inline data 'text' (a count 1-255, string or bit7)"),
    ({"inline": {0x10000: 1}}, "inline data's routine 0x10000 is outside 0 to 0xFFFF"),
    ({"noreturn": [-1]}, "routine -1 is outside 0 to 0xFFFF"),
])
def test_bad_tracing_options_raise(options, message):
    with pytest.raises(ValueError) as raised:
        kiro.disassemble(kiro.Image.from_binary(b"\xc9"), [0], **options)
    assert str(raised.value) == message


def test_an_image_shows_what_it_holds(files):
    image = kiro.Image.from_intel_hex(files["hex"].read_text())
    # Half-open ranges, as Python's own: their addresses are exactly those the image holds.
    assert image.regions == (range(0x8000, 0x8000 + len(CODE)), range(0x9000, 0x9007))
    assert sum(len(r) for r in image.regions) == len(image)
    assert all(a in image for r in image.regions for a in r)
    assert len(image) == len(CODE) + 7 and image.start == 0x8000
    assert image[0x8000] == 0x31 and 0x9006 in image and 0x9007 not in image
    with pytest.raises(KeyError):
        image[0x9007]
    assert kiro.Image.from_intel_hex(files["hex"].read_bytes()).regions == image.regions
    # One byte, and a run to the top of memory, whose end is past FFFF.
    assert kiro.Image.from_binary(b"\x00").regions == (range(0, 1),)
    assert kiro.Image.from_binary(b"\x00\x01", 0xFFFE).regions == (range(0xFFFE, 0x10000),)
    assert kiro.Image.from_binary(bytes(0x10000)).regions == (range(0, 0x10000),)
    assert kiro.Image.from_intel_hex(files["hex"]).name == str(files["hex"])


def test_pasmo_assembles_a_random_image_back(tmp_path):
    pasmo = shutil.which("pasmo")
    if pasmo is None:
        pytest.skip("pasmo is not installed")
    data = random.Random(24).randbytes(0x10000)
    (tmp_path / "image.asm").write_text(kiro.disassemble(kiro.Image.from_binary(data)))
    subprocess.run([pasmo, "--bin", "image.asm", "image.out"], cwd=tmp_path, check=True,
                   capture_output=True)
    assert (tmp_path / "image.out").read_bytes() == data


# The blocks of the fixture's block files, and the symbols of its symbol file, as data.
AS_DATA = {
    "blocks": [("words", 0x8010, 0x8014, "jump table"), ("text", range(0x8019, 0x8026)),
               ("entry", 0x8015)],
    "tracing": [("entry", 0x8000), ("inline", 0x8008, 1), ["pointers", range(0x8010, 0x8014)]],
    "symbols": {"start": 0x8000, "puts": 0xC000},
}


def every_form(path, data):
    """A block or symbol file given each way disassemble takes it."""
    text = path.read_text()
    return {"path": path, "str": str(path), "text": text, "bytes": text.encode(),
            "file": io.StringIO(text), "open file": path.open("rb"), "data": data}


@pytest.mark.parametrize("form", list(every_form(pathlib.Path(__file__), None)))
@pytest.mark.parametrize("blocks", ["blocks", "tracing"])
def test_a_path_its_text_and_its_data_give_the_programs_source(files, blocks, form):
    expected = program("-b", files[blocks], "-S", files["symbols"], files["hex"])
    assert expected.returncode == 0, expected.stderr
    image = kiro.Image.from_intel_hex(files["hex"])
    given = every_form(files[blocks], AS_DATA[blocks])[form]
    symbols = every_form(files["symbols"], AS_DATA["symbols"])[form]
    assert kiro.disassemble(image, blocks=given, symbols=symbols) == expected.stdout


@pytest.mark.parametrize("options, message", [
    ({"blocks": "code 0000 0000\nbytes 10 zz\n"}, "<blocks>:2: bad address 'zz'"),
    ({"blocks": io.StringIO("code 0000 0000\nbytes 10 zz\n")}, "<blocks>:2: bad address 'zz'"),
    ({"blocks": [("code", 0, 1), ("nope", 2, 3)]}, "<blocks>:2: unknown block kind 'nope'"),
    ({"blocks": [("inline", 0x8008, 0)]}, "<blocks>:1: bad inline data '0'"),
    ({"symbols": b"start EQU 08000H\n?\n"}, "<symbols>:2: not a symbol definition"),
])
def test_text_and_data_errors_name_the_argument_and_its_line(files, options, message):
    image = kiro.Image.from_intel_hex(files["hex"])
    with pytest.raises(kiro.InputError) as raised:
        kiro.disassemble(image, **options)
    assert str(raised.value).startswith(message)
