# SPDX-License-Identifier: MIT
"""kiro.analyse finds what kiro-disasm finds: its items, labels, references, regions and jumps
agree with --json and -v, and what it writes is the program's output, from one analysis."""
import collections.abc
import concurrent.futures
import gc
import json
import pathlib
import random

import pytest

import kiro
from test_disassemble import AS_DATA, CODE, every_form, files, program  # noqa: F401

# A JP (HL) followed through the row of JPs after it, and a lone one that is not.
JUMPS = bytes.fromhex("E9" "C30700" "C30800" "C9" "C9" "E9")
CBIOS = pathlib.Path("/usr/share/cbios/cbios_main_msx1.rom")


def summary(stderr):
    """The regions and unresolved jumps of -v's lines."""
    lines = dict(line.split(": ", 1) for line in stderr.splitlines())
    regions = tuple(range(int(r[:4], 16), int(r[5:], 16) + 1) for r in lines["regions"].split())
    jumps = lines["indirect jumps not followed"]
    return regions, () if jumps == "none" else tuple(int(j, 16) for j in jumps.split())


def agrees_with_the_program(analysis, arguments, path, syntax="pasmo"):
    """Item for item, the analysis is what --json writes of the same input; its regions and
    unresolved jumps what -v says."""
    ran = program(*arguments, "-s", syntax, "--json", "-v", path)
    assert ran.returncode == 0, ran.stderr
    assert analysis.json(syntax) == ran.stdout
    objects = [json.loads(line) for line in ran.stdout.splitlines()]
    equates = {o["name"]: o["address"] for o in objects if o["kind"] == "equate"}
    statements = [o for o in objects if o["kind"] != "equate"]
    assert dict(analysis.equates) == equates
    assert len(analysis.items) == len(statements)
    for item, o in zip(analysis.items, statements):
        assert (str(item.kind).lower(), item.address, item.bytes.hex().upper(), item.label,
                item.comment) == (o["kind"], o["address"], o["bytes"], o["label"], o.get("comment"))
        if item.kind == kiro.ItemKind.DATA:
            assert str(item.data_kind).lower() == o["item"] and item.instruction is None
            continue
        i = item.instruction
        assert item.data_kind is None and i.address == item.address and i.bytes == item.bytes
        assert (str(i.mnemonic), str(i.flow).lower(), i.target, i.t_states, i.documented) == (
            o["mnemonic"], o["flow"], o["target"], o["t_states"], o["documented"])
    assert dict(analysis.labels) == {o["address"]: o["label"] for o in statements if o["label"]}
    assert dict(analysis.refs) == {o["address"]: tuple(o["refs"]) for o in statements if o["refs"]}
    assert dict(analysis.jump_tables) == {o["address"]: tuple(o["targets"]) for o in statements
                                          if o.get("targets")}
    assert (analysis.regions, analysis.unresolved) == summary(ran.stderr)
    assert analysis.regions == analysis.image.regions


@pytest.mark.parametrize("arguments, options", [
    ([], {}),
    (["-e", "0x8000"], {"entries": [0x8000]}),
    (["-e", "0x8000", "-u", "--cpu=z180"], {"entries": [0x8000], "undocumented": True, "cpu": "z180"}),
    (["-b", "{blocks}", "-S", "{symbols}"], {"blocks": "{blocks}", "symbols": "{symbols}"}),
    (["-b", "{tracing}"], {"blocks": "{tracing}"}),
    (["-e", "0x8000", "--inline=0x8008:1", "--noreturn=0x8015", "--vectors"],
     {"entries": [0x8000], "inline": {0x8008: 1}, "noreturn": [0x8015], "vectors": True}),
])
def test_the_analysis_is_the_programs(files, arguments, options):
    def placed(value):
        return pathlib.Path(value.format(**files)) if isinstance(value, str) and "{" in value else value
    arguments = [placed(a) for a in arguments]
    options = {k: placed(v) for k, v in options.items()}
    image = kiro.Image.from_intel_hex(files["hex"])
    analysis = kiro.analyse(image, **options)
    agrees_with_the_program(analysis, arguments, files["hex"], "gas")
    # The source of every syntax and comment, from the same analysis; a syntax that cannot
    # spell the CPU refused with the program's reason.
    for syntax, comments in [("pasmo", {}), ("z80asm", {"address": True, "bytes": True}),
                             ("sdas", {"timing": True}), ("gas", {})]:
        syntax_arguments = ["-s", syntax] + ["-a"] * ("address" in comments) + \
            ["-t"] * ("bytes" in comments) + ["--timing"] * ("timing" in comments)
        ran = program(*arguments, *syntax_arguments, files["hex"])
        if ran.returncode == 2:
            with pytest.raises(ValueError) as raised:
                analysis.source(syntax, **comments)
            assert ran.stderr == f"kiro-disasm: {raised.value} (see kiro-disasm --help)\n"
            continue
        assert ran.returncode == 0 and analysis.source(syntax, **comments) == ran.stdout
        assert analysis.source(syntax, **comments) == kiro.disassemble(image, syntax=syntax,
                                                                       **options, **comments)
    assert analysis.symbol_file() == kiro.disassemble(image, syntax="gas", **options,
                                                      symbol_file=True)


@pytest.mark.parametrize("data, arguments, entries", [
    (JUMPS, ["-e", "0", "-e", "9"], [0, 9]),
    (random.Random(31).randbytes(0x10000), [], []),
], ids=["jumps", "random"])
def test_jumps_and_a_whole_image_are_the_programs(tmp_path, data, arguments, entries):
    path = tmp_path / "image.bin"
    path.write_bytes(data)
    analysis = kiro.analyse(kiro.Image.from_file(path), entries)
    agrees_with_the_program(analysis, ["-f", "binary", *arguments], path)
    if data == JUMPS:
        assert (dict(analysis.jump_tables), analysis.unresolved) == ({0: (1, 4)}, (9,))


def test_a_cartridge_is_the_programs():
    if not CBIOS.exists():
        pytest.skip("cbios is not installed")
    analysis = kiro.analyse(kiro.Image.from_file(CBIOS))
    agrees_with_the_program(analysis, [], CBIOS)
    assert analysis.source() == program(CBIOS).stdout


@pytest.mark.parametrize("form", list(every_form(pathlib.Path(__file__), None)))
@pytest.mark.parametrize("blocks", ["blocks", "tracing"])
def test_a_path_its_text_and_its_data_give_one_analysis(files, blocks, form):
    image = kiro.Image.from_intel_hex(files["hex"])
    expected = kiro.analyse(image, blocks=files[blocks], symbols=files["symbols"])
    given = every_form(files[blocks], AS_DATA[blocks])[form]
    symbols = every_form(files["symbols"], AS_DATA["symbols"])[form]
    analysis = kiro.analyse(image, blocks=given, symbols=symbols)
    assert analysis.json() == expected.json()
    assert [(i.kind, i.address, i.label, i.comment) for i in analysis.items] == [
        (i.kind, i.address, i.label, i.comment) for i in expected.items]


# With the program's arguments for the same input (the file "in", holding C9), the message
# the program gives: the module's is the same, without the usage errors' pointer to --help.
@pytest.mark.parametrize("arguments, call, error, message", [
    (["-e", "0x10"], lambda f, image: kiro.analyse(image, [0x10]), ValueError,
     "entry point 0010 lies outside the image"),
    (["-b", "{bad}"], lambda f, image: kiro.analyse(image, blocks=f["bad"]), kiro.InputError,
     "{bad}:2: bad address 'zz'"),
    (["-S", "{bad}"], lambda f, image: kiro.analyse(image, symbols=f["bad"]), kiro.InputError,
     "{bad}:1: not a symbol definition"),
    (["-f", "ihex", "{empty}"],
     lambda f, image: kiro.analyse(kiro.Image.from_intel_hex(f["empty"])), kiro.InputError,
     "{empty}: holds no bytes"),
    (["-s", "classic"], lambda f, image: kiro.analyse(image).source("classic"), ValueError,
     "unknown syntax 'classic' (pasmo, z80asm, sdas, gas or intel)"),
    (["--cpu=z80n", "--json"], lambda f, image: kiro.analyse(image, cpu="z80n").json(),
     ValueError, "syntax 'pasmo' cannot spell the z80n (sdas or gas can)"),
    (None, lambda f, image: kiro.analyse(image, blocks="code 0000 0000\nbytes 10 zz\n"),
     kiro.InputError, "<blocks>:2: bad address 'zz'"),
    (None, lambda f, image: kiro.analyse(image, cpu="z280"), ValueError,
     'cpu must be "z80", "z180", "z80n", "r800", "8080" or "8085", not "z280"'),
    (None, lambda f, image: kiro.analyse(b"\xc9"), TypeError, "image is a kiro.Image, not bytes"),
])
def test_bad_inputs_raise_the_programs_message(tmp_path, arguments, call, error, message):
    f = {"bad": tmp_path / "bad", "empty": tmp_path / "empty.hex", "in": tmp_path / "in"}
    f["bad"].write_text("code 0000 0000\nbytes 10 zz\n")
    f["empty"].write_text(":00000001FF\n")
    f["in"].write_bytes(b"\xc9")
    message = message.format(**f)
    if arguments is not None:
        arguments = [a.format(**f) for a in arguments]
        whole = arguments[-1] == str(f["empty"])  # the input is named in the arguments
        ran = program(*(arguments if whole else ["-f", "binary", *arguments, f["in"]]))
        usage = " (see kiro-disasm --help)" if ran.returncode == 2 else ""
        assert (ran.stdout, ran.stderr) == ("", f"kiro-disasm: {message}{usage}\n")
    with pytest.raises(error) as raised:
        call(f, kiro.Image.from_binary(b"\xc9"))
    assert str(raised.value) == message


def test_items_are_a_sequence_that_outlives_its_analysis(files):
    items = kiro.analyse(kiro.Image.from_intel_hex(files["hex"]), [0x8000]).items
    gc.collect()
    assert isinstance(items, collections.abc.Sequence)
    assert repr(items[0]) == "<kiro.Item 8000 code L8000>"
    assert items[0].instruction == kiro.decode(CODE, 0x8000)
    assert [i.address for i in items] == sorted(i.address for i in items)
    assert items[-1] == items[len(items) - 1] and items[0] != items[1]
    assert items[1:4] == tuple(items)[1:4] and items[::-2] == tuple(reversed(items))[::2]
    assert len({items[0], items[0], items[1]}) == 2 and items.index(items[2]) == 2
    other = kiro.analyse(kiro.Image.from_intel_hex(files["hex"])).items[0]
    assert items[3] in items and other not in items and 3 not in items and items.count(other) == 0
    for index, error in [(len(items), IndexError), (-len(items) - 1, IndexError),
                         ("0", TypeError)]:
        with pytest.raises(error):
            items[index]
    with pytest.raises(AttributeError):
        items[0].address = 1


def test_a_walk_never_changes_what_it_gave():
    """Items and instructions that a walk hands on are refilled only when nobody holds them:
    those kept stay what they were, however they were kept."""
    items = kiro.analyse(kiro.Image.from_binary(random.Random(3).randbytes(2048))).items
    expected = [(i.address, i.kind, i.label, i.instruction) for i in tuple(items)]
    kept, instructions = [], []
    for k, item in enumerate(items):
        if k % 3 == 0:
            kept.append(item)
        if item.kind == kiro.ItemKind.CODE and k % 2 == 0:
            instructions.append((item.address, item.instruction))
        item.instruction  # made and let go at once
    assert [(i.address, i.kind, i.label, i.instruction) for i in kept] == expected[::3]
    assert all(i.address == a for a, i in instructions) and len(instructions) > 100
    assert [(i.address, i.kind, i.label, i.instruction) for i in items] == expected
    pairs = list(zip(items, items))
    assert all(a == b and a.address == b.address for a, b in pairs)
    walk = iter(items)
    assert (next(walk), next(walk), next(walk)) == tuple(items[:3])
    code = [i for i in items if i.kind == kiro.ItemKind.CODE]
    first, second = code[0].instruction, code[1].instruction
    assert (first.address, second.address) == (code[0].address, code[1].address)


def test_item_fields_by_any_name():
    """A field read by a name made at run time, or one the item lacks, as by its own."""
    item = kiro.analyse(kiro.Image.from_binary(b"\x3e\x01\xc9"), [0]).items[0]
    for field in ["kind", "address", "length", "bytes", "label", "data_kind", "instruction",
                  "comment"]:
        spelled = "".join(list(field))  # not the interned name
        assert spelled is not field and getattr(item, spelled) == getattr(item, field)
    assert (item.kind, item.address, item.length, item.bytes) == (kiro.ItemKind.CODE, 0, 2,
                                                                  b"\x3e\x01")
    assert hasattr(item, "__class__") and not hasattr(item, "kinds")
    with pytest.raises(AttributeError):
        item.kinds


def test_threads_share_one_analysis(files):
    """What an analysis finds when first asked (its items, its references) is found once, and
    every thread reads the same, while the work runs without the GIL."""
    analysis = kiro.analyse(kiro.Image.from_intel_hex(files["hex"]), [0x8000])
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        seen = list(pool.map(lambda _: (analysis.json(), dict(analysis.refs), analysis.items,
                                        analysis.source(address=True)), range(32)))
    assert all(s[:2] == seen[0][:2] and s[3] == seen[0][3] for s in seen)
    assert all(s[2] is analysis.items for s in seen)
