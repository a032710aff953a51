# SPDX-License-Identifier: MIT
"""kiro.decode, decode_all and decode_many against the C++ library, field by field, over
every row of the decoder's case files in both sets; the buffers they read; their errors."""
import array
import copy
import enum
import mmap
import os
import pathlib
import pickle
import subprocess

import pytest

import kiro

CASES = pathlib.Path(os.environ["KIRO_DECODER_CASES"])
FILLER = bytes([0x05, 0x99, 0x00, 0x00])  # the operand bytes the case files leave out
SETS = ("documented", "undocumented")

# Which of Operand's fields each kind uses; the others are None.
REGISTER_KINDS = {"REGISTER8", "REGISTER_PAIR", "INDIRECT", "INDEXED"}
VALUE_KINDS = {"IMMEDIATE8", "IMMEDIATE16", "MEMORY", "PORT", "BIT", "INTERRUPT_MODE",
               "RESTART", "RELATIVE"}


def case_bytes(name):
    """Every instruction of a case file with its operand bytes, FD's beside DD's."""
    rows = []
    for line in (CASES / name).read_text().splitlines():
        if line and not line.startswith("#"):
            code = bytes.fromhex(line.split("|")[0])
            rows.append((code + FILLER)[:max(4, len(code))])
            if code[0] == 0xDD:
                rows.append(b"\xfd" + rows[-1][1:])
    return rows


def library_fields(requests):
    """The C++ library's fields for each (how, set, address, bytes): a list of lines each."""
    text = "".join(f"{how} {s} {address:X} {code.hex(' ')}\n"
                   for how, s, address, code in requests)
    out = subprocess.run([os.environ["KIRO_FIELDS_DUMPER"]], input=text, capture_output=True,
                         text=True, check=True).stdout
    return [block.strip("\n").split("\n") if block.strip("\n") else []
            for block in out.split("end\n")[:-1]]


def text(member):
    """An enum member as the library spells it; '' for None."""
    return "" if member is None else str(member)


def module_fields(i):
    """The module's instruction in the dumper's form, its operands checked for the fields
    their kinds leave unused."""
    operands = ""
    for o in i.operands:
        name = o.kind.name
        assert (o.register is not None) == (name in REGISTER_KINDS), o
        assert (o.value is not None) == (name in VALUE_KINDS), o
        assert (o.displacement is not None) == (name == "INDEXED"), o
        assert (o.condition is not None) == (name == "CONDITION"), o
        operands += (f"{int(o.kind)},{text(o.register)},{text(o.condition)},"
                     f"{o.displacement or 0},{o.value or 0},{int(o.role)};")
    target = -1 if i.target is None else i.target
    return (f"{i.address}|{i.length}|{i.bytes.hex().upper()}|{i.text}|{int(i.documented)}|"
            f"{int(i.flow)}|{int(i.conditional)}|{target}|{i.t_states}|{i.t_states_taken}|"
            f"{text(i.mnemonic)}|{text(i.jump_register)}|{int(i.forms)}|{operands}")


def library_operand_fields(line):
    """The dumper's operands with the fields their kinds leave unused as the module's
    None prints them."""
    *head, operands = line.split("|")
    kept = ""
    for operand in filter(None, operands.split(";")):
        kind, register, condition, displacement, value, role = operand.split(",")
        name = kiro.OperandKind(int(kind)).name
        kept += (f"{kind},{register if name in REGISTER_KINDS else ''},"
                 f"{condition if name == 'CONDITION' else ''},"
                 f"{displacement if name == 'INDEXED' else 0},"
                 f"{value if name in VALUE_KINDS else 0},{role};")
    return "|".join(head + [kept])


@pytest.mark.parametrize("name", sorted(p.name for p in CASES.glob("*.txt")))
def test_every_case_decodes_as_the_library_decodes_it(name):
    rows = case_bytes(name)
    requests = [("one", s, 0x8000, code) for s in SETS for code in rows]
    expected = library_fields(requests)
    for (_, s, address, code), lines in zip(requests, expected):
        got = module_fields(kiro.decode(code, address, undocumented=s == "undocumented"))
        assert got == library_operand_fields(lines[0]), (s, code.hex())


@pytest.mark.parametrize("undocumented", [False, True])
def test_a_stream_decodes_as_the_library_walks_it(undocumented):
    # Every case file in one stream, long enough to cross decode_many's chunks, from an
    # address where it wraps past FFFF.
    stream = b"".join(code for p in sorted(CASES.glob("*.txt")) for code in case_bytes(p.name))
    stream = stream * 3
    s = SETS[undocumented]
    expected = [library_operand_fields(line)
                for line in library_fields([("all", s, 0xF000, stream)])[0]]
    many = kiro.decode_many(stream, 0xF000, undocumented=undocumented)
    assert len(many) > 4096
    assert [module_fields(i) for i in many] == expected
    assert list(kiro.decode_all(stream, 0xF000, undocumented=undocumented)) == many


def test_any_buffer_is_read_in_place():
    code = bytes([0x3E, 0x01, 0xDD, 0x36, 0x05, 0x80, 0x10, 0xFA, 0xC9])
    expected = kiro.decode_many(code, 0x0100)
    with mmap.mmap(-1, len(code)) as mapped:
        mapped.write(code)
        buffers = [bytearray(code), memoryview(b"xx" + code)[2:], mapped,
                   array.array("B", code)]
        for buffer in buffers:
            assert kiro.decode_many(buffer, 0x0100) == expected
            assert list(kiro.decode_all(buffer, 0x0100)) == expected
            assert kiro.decode(buffer, 0x0100) == expected[0]
    # The iterator holds the bytearray's own buffer, not a copy, until it ends.
    held = bytearray(code)
    walk = kiro.decode_all(held)
    next(walk)
    with pytest.raises(BufferError):
        held.append(0)
    held[2] = 0xC9  # seen by the walk: the bytes are read where they are
    assert next(walk).mnemonic == kiro.decode(b"\xc9").mnemonic
    list(walk)
    held.append(0)


@pytest.mark.parametrize("call, error, message", [
    (lambda: kiro.decode(b"\x01\x34", 0x8000), ValueError,
     "the bytes end before the instruction at 8000 does (2 given)"),
    (lambda: kiro.decode(b""), ValueError, "the bytes end before the instruction at 0000 does"),
    (lambda: kiro.decode(b"\xdd"), ValueError, "end before the instruction"),
    (lambda: kiro.decode(b"\x00", 0x10000), ValueError, "address 0x10000 is outside 0 to 0xFFFF"),
    (lambda: kiro.decode(b"\x00", -1), ValueError, "address -1 is outside 0 to 0xFFFF"),
    (lambda: kiro.decode_all(b"\x00", 1 << 64), ValueError, "is outside 0 to 0xFFFF"),
    (lambda: kiro.decode_many(b"\x00", 0x10000), ValueError, "is outside 0 to 0xFFFF"),
    (lambda: kiro.decode(b"\x00", "0"), TypeError, "cannot be interpreted as an integer"),
    (lambda: kiro.decode("3E01"), TypeError, "bytes-like object is required"),
    (lambda: kiro.decode_many([0x3E, 0x01]), TypeError, "bytes-like object is required"),
    (lambda: kiro.decode_all(memoryview(b"\x3e\x01\x00\x00")[::2]), BufferError, "contiguous"),
])
def test_bad_arguments_raise(call, error, message):
    with pytest.raises(error, match=message.replace("(", r"\(").replace(")", r"\)")):
        call()


def test_a_buffer_cut_short_ends_the_walk_before_it():
    code = b"\x3e\x01\x21\x34"  # LD A,01, then LD HL,nn without its second byte
    assert [i.text for i in kiro.decode_all(code)] == [" LD    A,01"]
    assert len(kiro.decode_many(code)) == 1
    assert kiro.decode_many(b"") == []


@pytest.mark.parametrize("code, undocumented, mnemonic, operands, extra", [
    ("DD3605FE", False, "LD", [("INDEXED", "register", "IX", "displacement", 5),
                               ("IMMEDIATE8", "value", 0xFE)], {}),
    ("FD7EFE", False, "LD", [("REGISTER8", "register", "A"),
                             ("INDEXED", "register", "IY", "displacement", -2)], {}),
    ("20FE", False, "JR", [("CONDITION", "condition", "NZ"), ("RELATIVE", "value", 0x8000)],
     {"target": 0x8000, "conditional": True, "flow": kiro.Flow.JUMP, "t_states": 7,
      "t_states_taken": 12}),
    ("DDE9", False, "JP", [("INDIRECT", "register", "IX", "role", kiro.OperandRole.BRANCH_TARGET)],
     {"jump_register": "IX", "target": None, "flow": kiro.Flow.JUMP}),
    ("2A3412", False, "LD", [("REGISTER_PAIR", "role", kiro.OperandRole.VALUE),
                             ("MEMORY", "value", 0x1234, "role", kiro.OperandRole.DATA_ADDRESS)],
     {"forms": kiro.Form(0)}),
    ("ED6B3412", False, "LD", [("REGISTER_PAIR",), ("MEMORY",)], {"forms": kiro.Form.ALIAS}),
    ("DDCB0530", True, "SLL", [("INDEXED",), ("REGISTER8", "register", "B")],
     {"forms": kiro.Form.SLL | kiro.Form.COPY}),
    ("CD0080", False, "CALL", [("IMMEDIATE16", "role", kiro.OperandRole.BRANCH_TARGET)], {}),
    ("DBFE", False, "IN", [("REGISTER8",), ("PORT", "role", kiro.OperandRole.PORT)], {}),
    ("08", False, "EX", [("REGISTER_PAIR", "register", "AF"),
                         ("REGISTER_PAIR", "register", "AF'")], {}),
    ("ED71", True, "OUT", [("PORT_C",), ("IMMEDIATE8", "value", 0)],
     {"documented": False, "forms": kiro.Form.OUT_C_ZERO}),
    ("ED71", False, None, [], {"documented": False, "text": " ????  ????", "length": 2}),
    ("FF", False, "RST", [("RESTART", "value", 0x38)], {"target": 0x38, "flow": kiro.Flow.RESTART}),
    ("C9", False, "RET", [], {"flow": kiro.Flow.RETURN, "bytes": b"\xc9", "length": 1}),
])
def test_operands_and_facts_by_hand(code, undocumented, mnemonic, operands, extra):
    # Names in the table are the spellings, which str() of the enum members gives.
    i = kiro.decode(bytes.fromhex(code), 0x8000, undocumented=undocumented)
    assert text(i.mnemonic) == (mnemonic or "")
    assert len(i.operands) == len(operands)
    for operand, (kind, *fields) in zip(i.operands, operands):
        assert operand.kind == kiro.OperandKind[kind]
        for field, value in zip(fields[::2], fields[1::2]):
            got = getattr(operand, field)
            assert (str(got) if isinstance(value, str) else got) == value, (operand, field)
    for field, value in extra.items():
        got = getattr(i, field)
        assert (text(got) if field == "jump_register" else got) == value, field


def test_the_z180_decodes_its_own_instructions_and_no_z80_count():
    mlt = kiro.decode(b"\xed\x4c", cpu="z180", undocumented=True)
    assert (mlt.mnemonic, mlt.operands[0].register, mlt.t_states) == (
        kiro.Mnemonic.MLT, kiro.Register.BC, 17)
    assert kiro.decode(b"\x78", cpu="z180").t_states == 0  # its count of LD A,B: not known
    assert (mlt.cpu, kiro.decode(b"\x78", cpu="z180").cpu, kiro.decode(b"\x78").cpu) == (
        "z180", "z80", "z80")
    assert kiro.decode(b"\xed\x4c", undocumented=True).mnemonic is kiro.Mnemonic.NEG
    in0 = kiro.decode(b"\xed\x38\x3f", 0x100, cpu="z180")
    assert (in0.text, in0.length, in0.operands[1].role) == (" IN0   A,(3F)", 3, kiro.OperandRole.PORT)
    with pytest.raises(ValueError):
        kiro.decode(b"\xed\x38", cpu="z180")
    # The block inputs that binutils and sdas lack: a form of their own, no spelling there.
    inim = kiro.decode(b"\xed\x82", cpu="z180")
    assert (inim.mnemonic, inim.forms) == (kiro.Mnemonic.INIM, kiro.Form.INIM)
    assert kiro.format(inim, "gas") is None and kiro.format(inim, "classic") is not None
    with pytest.raises(ValueError, match="cpu"):
        kiro.decode(b"\x00", cpu="z280")


def test_the_r800_multiplies_and_lacks_sll_and_the_copies():
    mulub = kiro.decode(b"\xed\xc9", cpu="r800")
    assert (mulub.mnemonic, mulub.operands[1].register, mulub.forms, mulub.t_states) == (
        kiro.Mnemonic.MULUB, kiro.Register.C, kiro.Form.MULUB, 0)
    assert mulub.cpu == "r800"
    assert kiro.format(mulub, "gas") is None and kiro.format(mulub, "classic") == " MULUB A,C"
    assert kiro.format(kiro.decode(b"\xed\xf3", cpu="r800"), "gas") == "muluw hl,sp"
    for lacking in (b"\xcb\x37", b"\xdd\xcb\x05\x00", b"\xed\x71"):
        lacks = kiro.decode(lacking, cpu="r800", undocumented=True)
        assert (lacks.mnemonic, lacks.length) == (None, len(lacking)), lacking
    assert kiro.decode(b"\xdd\x7c", cpu="r800", undocumented=True).mnemonic is kiro.Mnemonic.LD
    assert kiro.decode(b"\x00", cpu="r800").t_states == 0  # not known, never the Z80's
    stream = b"\xed\xc1\xcb\x37\xed\xf3\x3e"
    many = kiro.decode_many(stream, 0x100, undocumented=True, cpu="r800")
    assert [i.mnemonic for i in many] == [kiro.Mnemonic.MULUB, None, kiro.Mnemonic.MULUW]
    assert kiro.decode_many(stream, undocumented=True)[1].mnemonic is kiro.Mnemonic.SLL


def test_the_z80n_decodes_two_immediates_and_a_big_endian_word():
    nextreg = kiro.decode(b"\xed\x91\x07\x03", cpu="z80n")
    assert [o.value for o in nextreg.operands] == [7, 3]
    assert kiro.format(nextreg, "gas") == "nextreg 0x07,0x03"
    push = kiro.decode(b"\xed\x8a\x12\x34", cpu="z80n")
    assert (push.text, push.operands[0].value) == (" PUSH  1234", 0x1234)
    assert kiro.decode(b"\xed\x91\x07\x03").length == 2  # none on a Z80


def test_the_8080_and_8085_decode_their_page_and_format_in_intel_mnemonics():
    mov = kiro.decode(b"\x78", cpu="8080")
    assert (mov.text, mov.t_states, kiro.format(mov, "intel")) == (" LD    A,B", 5, "MOV A,B")
    assert kiro.decode(b"\x78", cpu="8085").t_states == 4
    call = kiro.decode(b"\xc4\x34\x12", cpu="8085")
    assert (kiro.format(call, "intel"), call.t_states_taken, call.t_states) == ("CNZ 1234H", 18, 9)
    rim = kiro.decode(b"\x20\x05", cpu="8085")
    assert (rim.length, rim.mnemonic, kiro.Form.INTEL_ONLY in rim.forms) == (1, kiro.Mnemonic.RIM, True)
    assert (kiro.format(rim, "intel"), kiro.format(rim, "pasmo")) == ("RIM", None)
    assert (rim.cpu, mov.cpu) == ("8085", "z80")  # the 8080's instructions are the Z80's too
    djnz = kiro.decode(b"\x10\x05", cpu="8080", undocumented=True)
    assert (djnz.length, djnz.mnemonic) == (1, None)
    assert kiro.format(kiro.decode(b"\x10\x05"), "intel") is None  # DJNZ: no Intel spelling


def test_instructions_are_immutable_values():
    i = kiro.decode(b"\x3e\x01", 0x0100)
    assert repr(i) == "<kiro.Instruction 0100 ' LD    A,01'>"
    assert i == kiro.decode(b"\x3e\x01\xff", 0x0100) and hash(i) == hash(kiro.decode(b"\x3e\x01", 0x0100))
    assert i != kiro.decode(b"\x3e\x01", 0x0101) and i != kiro.decode(b"\x3e\x02", 0x0100)
    assert len({i, kiro.decode(b"\x3e\x01", 0x0100)}) == 1
    with pytest.raises(AttributeError):
        i.length = 3
    with pytest.raises(TypeError):
        kiro.Instruction()
    assert repr(kiro.decode(b"\xdd\x7e\xfe").operands[1]) == (
        "<kiro.Operand INDEXED register=IX displacement=-2>")


def test_return_flow_is_one_word_with_its_older_name_as_alias():
    flow = kiro.decode(b"\xed\x4d").flow  # RETI
    assert flow is kiro.Flow.RETURN and flow is kiro.Flow.RET
    assert flow.name == "RETURN" and int(flow) == 3
    assert [f.name for f in kiro.Flow] == ["NONE", "JUMP", "CALL", "RETURN", "RESTART"]


def every_kind_of_instruction():
    """The case files' instructions in both Z80 sets, at an address where they wrap past
    FFFF, the ED pages of the Z180, the Z80N and the R800, and the 8085's page."""
    stream = b"".join(code for p in sorted(CASES.glob("*.txt")) for code in case_bytes(p.name))
    z80 = [i for u in (False, True) for i in kiro.decode_many(stream, 0xFFF0, undocumented=u)]
    return z80 + [kiro.decode(bytes([0xED, b, 0x3F, 0]), 0x4000, cpu=cpu)
                  for cpu in ("z180", "z80n", "r800") for b in range(256)] + [
                      kiro.decode(bytes([b, 0x34, 0x12]), 0x4000, cpu="8085") for b in range(256)]


def test_instructions_copy_pickle_and_hash_as_values():
    instructions = every_kind_of_instruction()
    assert {i.mnemonic for i in instructions} >= {kiro.Mnemonic.MLT, kiro.Mnemonic.SLL,
                                                  kiro.Mnemonic.RIM, None}
    for i in instructions:
        for again in (pickle.loads(pickle.dumps(i, protocol)) for protocol in (0, pickle.HIGHEST_PROTOCOL)):
            assert again == i and hash(again) == hash(i), i
            assert again.text == i.text and again.operands == i.operands
        assert copy.copy(i) == i and copy.deepcopy([i])[0] == i
        assert copy.deepcopy(i.operands) == i.operands
    # A pickle says the set and the CPU: ED 71 is OUT (C),0 only when asked for, ED 4C MLT
    # only on the Z180.
    out = kiro.decode(b"\xed\x71", undocumented=True)
    assert pickle.loads(pickle.dumps(out)).mnemonic is kiro.Mnemonic.OUT
    assert pickle.loads(pickle.dumps(kiro.decode(b"\xed\x71"))).mnemonic is None
    mlt = kiro.decode(b"\xed\x4c", cpu="z180")
    assert pickle.loads(pickle.dumps(mlt)).mnemonic is kiro.Mnemonic.MLT
    assert len(set(instructions)) == len(set(map(pickle.dumps, instructions)))


@pytest.mark.parametrize("member, name, spelled, value", [
    (kiro.Mnemonic.LD, "LD", "LD", None),
    (kiro.Mnemonic.OTDMR, "OTDMR", "OTDMR", None),
    (kiro.Register.AF_SHADOW, "AF_SHADOW", "AF'", None),
    (kiro.Register.IXH, "IXH", "IXH", None),
    (kiro.Register.B, "B", "B", 1),
    (kiro.Condition.NZ, "NZ", "NZ", 0),
    (kiro.Condition.M, "M", "M", 7),
    (kiro.Flow.RETURN, "RETURN", "RETURN", 3),
    (kiro.OperandKind.INDEXED, "INDEXED", "INDEXED", 7),
    (kiro.OperandRole.BRANCH_TARGET, "BRANCH_TARGET", "BRANCH_TARGET", 3),
    (kiro.Form.SLL | kiro.Form.COPY, None, "COPY|SLL", 0x120),
])
def test_enum_members_read_as_their_names(member, name, spelled, value):
    assert isinstance(member, int) and isinstance(member, enum.Enum)
    if name is not None:
        assert member.name == name and type(member)[name] is member
    assert str(member) == spelled and f"{member}" == spelled and f"{member:>9}" == f"{spelled:>9}"
    assert f"{member:d}" == str(int(member))
    if value is not None:
        assert member == value


def test_every_enumerated_field_is_an_int_enum_with_the_librarys_names():
    fields = {"mnemonic": kiro.Mnemonic, "flow": kiro.Flow, "jump_register": kiro.Register,
              "forms": kiro.Form}
    operand_fields = {"kind": kiro.OperandKind, "register": kiro.Register,
                      "condition": kiro.Condition, "role": kiro.OperandRole}
    seen = set()
    for i in every_kind_of_instruction():
        for holder, table in [(i, fields)] + [(o, operand_fields) for o in i.operands]:
            for field, kind in table.items():
                value = getattr(holder, field)
                if value is not None:
                    assert type(value) is kind, (i, field)
                    seen.add((kind, value))
    # Every member of the Zilog names turns up, so each has its library value.
    for kind in (kiro.Register, kiro.Condition, kiro.Mnemonic):
        assert {(kind, member) for member in kind} <= seen, kind
