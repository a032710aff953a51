# SPDX-License-Identifier: MIT
"""kiro.format: every decoded form, formatted for pasmo, assembles back to its bytes; names
for addresses; its errors."""
import os
import pathlib
import shutil
import subprocess

import pytest

import kiro

CASES = pathlib.Path(os.environ["KIRO_DECODER_CASES"])
FILLER = bytes([0x05, 0x99, 0x00, 0x00])


def every_case():
    """Every case file's instructions in one stream, FD's beside DD's."""
    stream = bytearray()
    for path in sorted(CASES.glob("*.txt")):
        for line in path.read_text().splitlines():
            if line and not line.startswith("#"):
                code = bytes.fromhex(line.split("|")[0])
                code = (code + FILLER)[:max(4, len(code))]
                stream += code + (b"\xfd" + code[1:] if code[0] == 0xDD else b"")
    return bytes(stream)


@pytest.mark.parametrize("undocumented", [False, True])
def test_pasmo_assembles_every_form_back_to_its_bytes(undocumented, tmp_path):
    pasmo = shutil.which("pasmo")
    if pasmo is None:
        pytest.skip("pasmo is not installed")
    instructions = kiro.decode_many(every_case(), 0, undocumented=undocumented)
    lines, expected, as_data = ["\tORG 0"], b"", 0
    for i in instructions:
        text = kiro.format(i, "pasmo")
        if text is None:
            as_data += 1
            text = "DEFB " + ",".join(str(b) for b in i.bytes)
        lines.append("\t" + text)
        expected += i.bytes
    assert as_data < len(instructions) // 2
    (tmp_path / "all.asm").write_text("\n".join(lines) + "\n")
    subprocess.run([pasmo, "--bin", "all.asm", "all.bin"], cwd=tmp_path, check=True,
                   capture_output=True)
    assert (tmp_path / "all.bin").read_bytes() == expected


def test_names_for_addresses():
    jump = kiro.decode(b"\xc3\x02\x80")  # JP 8002
    assert kiro.format(jump, "pasmo", {0x8002: "start"}) == "JP start"
    assert kiro.format(jump, "pasmo", {0x8000: "start"}) == "JP 8002h"
    assert kiro.format(jump, "pasmo", lambda address: ("start", address - 0x8000)) == "JP start+2"
    assert kiro.format(jump, "pasmo", lambda address: None) == "JP 8002h"
    assert kiro.format(jump, "pasmo", lambda address: "a" * 500) == "JP " + "a" * 500
    assert kiro.format(jump, "classic", {0x8002: "start"}) == " JP    8002"


def test_a_form_without_spelling_is_none():
    assert kiro.format(kiro.decode(b"\xed\x00")) is None  # no instruction at all
    assert kiro.format(kiro.decode(b"\xed\x63\x34\x12")) is None  # pasmo makes it 22 34 12
    assert kiro.format(kiro.decode(b"\xed\x63\x34\x12"), "classic") == " LD    (1234),HL"


def fail(address):
    raise KeyError(address)


@pytest.mark.parametrize("arguments, error, message", [
    ((kiro.decode(b"\x00"), "masm"), ValueError, "unknown syntax 'masm'"),
    ((b"\x00",), TypeError, "format takes a kiro.Instruction"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", fail), KeyError, "32768"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", lambda a: 5), TypeError, "a label is a str"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", lambda a: ("x", -1)), ValueError, "offset"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", {0x8000: ("x", 2**80)}), ValueError,
     "an offset in labels 0x1000.* is outside 0 to 0xFFFF"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", {0x8000: ("x", "1")}), TypeError,
     "an offset in labels: 'str' object"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", {0x8000: "\udcff"}), ValueError,
     "a name in labels '.udcff' holds a character that UTF-8 cannot spell"),
    ((kiro.decode(b"\xc3\x00\x80"), "pasmo", [1, 2]), TypeError,
     "labels is a mapping of addresses to names or a function, not list"),
])
def test_bad_arguments_raise(arguments, error, message):
    with pytest.raises(error, match=message):
        kiro.format(*arguments)
