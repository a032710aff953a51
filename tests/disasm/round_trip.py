#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Whole images through kiro-disasm and back through one profile's own assembler: the
bytes must come back exactly. Real programs (sdcc-compiled C, a pasmo source), random 64 KiB
images and HEX files with gaps and records out of order, traced and linear; --json's bytes
must rebuild each image and its texts equal the source lines. Profiles that spell the Z180,
the Z80N or the R800 take its compiled code, pages and random images with --cpu too.

    round_trip.py PROFILE KIRO_DISASM FIXTURES CORPUS [TOOL=PATH]...

Tools: pasmo, z80asm, sdasz80, sdldz80, as, objcopy, sdcc, asm80. A fixture whose tool is
missing is left out; the profile's own assembler must be given. The intel profile spells the
8080 and 8085 only: an 8080 program, every page and random images as they run them; the
others take those CPUs' random images too, in Zilog's mnemonics."""
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile

import trace_fixtures

PROFILE, DISASM, FIXTURES, CORPUS = sys.argv[1:5]
TOOLS = dict(word.split("=", 1) for word in sys.argv[5:])
GAS_MARCH = {"z80": "-march=z80+xyhl+infc+outc0+sli+xdcb", "z180": "-march=z180",
             "z80n": "-march=z80n", "r800": "-march=r800", "8080": "-march=z80",
             "8085": "-march=z80"}
# Per CPU: the profiles that spell it, an instruction of its own that sdcc's code for it
# holds (None: sdcc makes no code for it), and code of its own for the header's commands.
CPUS = {
    "z180": (("sdas", "gas"), "mlt", "ed3812ed4ced6405ed9bed82c9"),  # IN0, MLT, TST n, OTDMR, INIM
    "z80n": (("sdas", "gas"), "mul", "ed910703ed8a1234ed340080ed30c9"),  # NEXTREG, PUSH, ADD HL,nn, MUL
    "r800": (("gas",), None, "edc1edc3edf3edd9c9"),  # MULUB A,B, MULUW HL,BC and HL,SP, MULUB A,E
}
ORIGIN_WORDS = {"pasmo": "ORG ", "z80asm": "org ", "sdas": ".org ", "gas": ".org ", "intel": "ORG "}
SOURCE_EXTENSIONS = {"sdas": "s", "gas": "s", "intel": "a80"}


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(map(str, command))} failed ({result.returncode}):\n"
                         f"{result.stderr.decode(errors='replace')[-3000:]}")
    return result.stdout


def read_hex(path):
    image, base = {}, 0
    for line in open(path, encoding="ascii"):
        line = line.strip()
        if not line.startswith(":"):
            continue
        record = bytes.fromhex(line[1:])
        count, offset, kind = record[0], record[1] << 8 | record[2], record[3]
        if kind == 0:
            for k in range(count):
                image[base + offset + k] = record[4 + k]
        elif kind == 2:
            base = (record[4] << 8 | record[5]) << 4
        elif kind == 4:
            base = (record[4] << 8 | record[5]) << 16
    return image


def write_hex(path, records):
    """records: (address, bytes) in the order to write them, CR LF line ends."""
    with open(path, "w", newline="") as out:
        for address, data in records:
            body = bytes([len(data), address >> 8, address & 0xFF, 0]) + data
            out.write(":" + (body + bytes([-sum(body) & 0xFF])).hex() + "\r\n")
        out.write(":00000001FF\r\n")


def assemble(source, work, image, cpu="z80"):
    """The profile's assembler on source: the bytes it made, as address -> byte, and how
    they relate to the image: "exact", "filled" (gaps filled with 0) or "joined" (the
    regions one after another, as Debian's z80asm writes them)."""
    if PROFILE == "pasmo":
        # Its binary runs from the lowest address to the highest (its HEX output of a whole
        # 64 KiB is empty).
        run([TOOLS["pasmo"], source, work + "/out.bin"])
        data, first = open(work + "/out.bin", "rb").read(), min(image)
        return {first + k: byte for k, byte in enumerate(data)}, "filled"
    if PROFILE == "z80asm":
        run([TOOLS["z80asm"], source, "-o", work + "/out.bin"])
        return dict(enumerate(open(work + "/out.bin", "rb").read())), "joined"
    if PROFILE == "intel":
        # Its HEX holds the bytes it made and no more; it writes it beside the source.
        run([TOOLS["asm80"], "-m", "I8080", "-t", "hex", "-n", "-o", "out.hex", source])
        return read_hex(os.path.dirname(source) + "/out.hex"), "exact"
    if PROFILE == "sdas":
        run([TOOLS["sdasz80"], "-o", work + "/out.rel", source])
        run([TOOLS["sdldz80"], "-i", work + "/out.ihx", work + "/out.rel"])
        return read_hex(work + "/out.ihx"), "exact"
    run([TOOLS["as"], GAS_MARCH[cpu], "-o", work + "/out.o", source])
    run([TOOLS["objcopy"], "-O", "ihex", work + "/out.o", work + "/out.hex"])
    return read_hex(work + "/out.hex"), "filled"


def compare(name, image, made, mode):
    if mode == "joined":
        expected = dict(enumerate(image[a] for a in sorted(image)))
    elif mode == "filled":
        expected = {a: image.get(a, 0) for a in made}
        missing = [a for a in image if a not in made]
        if missing:
            raise SystemExit(f"{name}: {len(missing)} bytes not assembled, from {missing[0]:04X}")
    else:
        expected = image
    if made != expected:
        wrong = sorted(a for a in set(made) | set(expected) if made.get(a) != expected.get(a))
        a = wrong[0]
        raise SystemExit(f"{name}: {len(wrong)} bytes differ, first at {a:04X}: "
                         f"made {made.get(a)}, expected {expected.get(a)}")


def check_json(name, image, source_lines, arguments):
    objects = [json.loads(line) for line in run([DISASM, "--json"] + arguments).splitlines()]
    objects = [item for item in objects if item["kind"] != "equate"]
    rebuilt = {}
    for item in objects:
        for k, byte in enumerate(bytes.fromhex(item["bytes"])):
            if item["address"] + k in rebuilt:
                raise SystemExit(f"{name}: --json gives {item['address'] + k:04X} twice")
            rebuilt[item["address"] + k] = byte
    if rebuilt != image:
        raise SystemExit(f"{name}: --json's bytes differ from the image")
    directives = (ORIGIN_WORDS[PROFILE], ".area", ".hd64", ".zxn")
    statements = [line[1:] for line in source_lines if line.startswith("\t")
                  and not line[1:].startswith(directives)]
    # A statement of several lines (sdas's fill) has them apart by a newline and a tab.
    texts = [line for item in objects for line in item["text"].split("\n\t")]
    # A line may go on with a comment: blanks, then the comment mark.
    same = len(texts) == len(statements) and all(
        line.startswith(text) and (line == text or line[len(text):].lstrip().startswith(";"))
        for text, line in zip(texts, statements))
    if not same:
        first = next(k for k, (a, b) in enumerate(zip(texts + [None], statements + [None])) if a != b)
        raise SystemExit(f"{name}: --json's text {first} is {texts[first:first + 1]}, "
                         f"the source line {statements[first:first + 1]}")
    return objects


def round_trip(name, image, arguments, work, json_check=True):
    source = run([DISASM, "-s", PROFILE] + arguments).decode()
    path = f"{work}/{name}.asm"
    open(path, "w").write(source)
    cpu = next((a[6:] for a in arguments if a.startswith("--cpu=")), "z80")
    made, mode = assemble(path, work, image, cpu)
    compare(name, image, made, mode)
    objects = None
    if json_check and "-a" not in arguments:
        objects = check_json(name, image, source.splitlines(), ["-s", PROFILE] + arguments)
    print(f"{PROFILE}: {name}: {len(image)} bytes back exactly ({mode})")
    return objects, source


def rebuild_from_header(name, data, origin, work, cpu_arguments=()):
    """The commands that the source's header gives, run where the source is, must write
    the binary again byte for byte."""
    folder = f"{work}/{name}"
    os.mkdir(folder)
    open(f"{folder}/{name}.bin", "wb").write(data)
    source = f"{name}.{SOURCE_EXTENSIONS.get(PROFILE, 'asm')}"
    run([DISASM, "-s", PROFILE, *cpu_arguments, "-e", str(origin), "-g", str(origin), "-o", source,
         f"{name}.bin"], cwd=folder)
    lines = open(f"{folder}/{source}").read().splitlines()
    start = lines.index("; The image again, byte for byte:") + 1
    commands = []
    for line in lines[start:]:
        if not line.startswith(";   "):
            break
        commands.append(line[4:])
    if not commands or commands[-1].startswith("("):
        raise SystemExit(f"{name}: the header gives no commands, or speaks of gaps: {commands}")
    # The tools by their names, as a user runs them (npm's asm80 is off the PATH here).
    path = os.pathsep.join([os.path.dirname(tool) for tool in TOOLS.values()] + [os.environ["PATH"]])
    run(["bash", "-euc", "\n".join(commands)], cwd=folder, env=dict(os.environ, PATH=path))
    outputs = [word for word in shlex.split(commands[-1]) if word.endswith(".bin")]
    if open(f"{folder}/{outputs[-1]}", "rb").read() != data:
        raise SystemExit(f"{name}: the header's commands do not give the image back: {commands}")
    print(f"{PROFILE}: {name}: the header's commands give the image back at {origin:04X}")


def check_symbols(name, symbols, image, objects, source):
    """Each symbol stands at its address: as the label there, or in an equate."""
    labels = {item["address"]: item["label"] for item in objects if item["label"]}
    for symbol, address in symbols.items():
        if labels.get(address) == symbol:
            continue
        if not any(line.startswith(symbol + (" =" if PROFILE in ("sdas", "gas") else ":"))
                   for line in source.splitlines()):
            raise SystemExit(f"{name}: symbol {symbol} ({address:04X}) is neither label nor equate")
    print(f"{PROFILE}: {name}: {len(symbols)} symbols at their addresses")


def check_sdcc_names(name, objects):
    """No area symbol names anything, nor does any symbol stand for an 8-bit operand or the
    number LD BC,nn loads."""
    for item in objects:
        text = item["text"]
        if item["label"] and item["label"].startswith(("s__", "l__")) or "s__" in text or "l__" in text:
            raise SystemExit(f"{name}: an area symbol names something: {item}")
        if item["kind"] != "code" or not text.split(None, 1)[1:]:
            continue
        operands = text.split(None, 1)[1].replace("#", "").split(",")
        named = [o for o in operands if o.lstrip("(").startswith("_")]
        byte_operand = item["length"] - (2 if item["bytes"][:2].upper() in ("DD", "ED", "FD", "CB") else 1) == 1
        if named and (byte_operand or text.lower().startswith("ld bc,")):
            raise SystemExit(f"{name}: a symbol for a number: {text}")


def random_hex_with_gaps(path, seed):
    generator = random.Random(seed)
    image, records = {}, []
    for _ in range(8):
        start = generator.randrange(0, 0x10000 - 600)
        if any(start <= a < start + 600 for a in image):
            continue
        length = generator.randrange(1, 500)
        data = bytes(generator.randrange(256) for _ in range(length))
        for k, byte in enumerate(data):
            image[start + k] = byte
        at = 0
        while at < length:
            size = generator.randrange(1, 33)
            records.append((start + at, data[at:at + size]))
            at += size
    generator.shuffle(records)
    write_hex(path, records)
    return image


def symbol_file_of(path):
    symbols = {}
    for line in open(path):
        words = line.split()
        if len(words) >= 3 and words[1].upper() == "EQU":
            symbols[words[0].rstrip(":")] = int(words[2].rstrip("Hh").lstrip("$"), 16)
        elif len(words) == 3 and words[0] == "DEF" and not words[1].startswith(("l__", "s__", ".")):
            symbols.setdefault(words[1], int(words[2], 16))
    return symbols


def intel_round_trips(work):
    """The 8080 program traced (the routines its table points at are code), linear and
    commented; every page and random images as the 8080 and the 8085 run them; the header's
    commands on the 8085's own."""
    # asm80 writes beside the source, whatever folder -o names.
    shutil.copy(f"{FIXTURES}/program8080.a80", work)
    run([TOOLS["asm80"], "-m", "I8080", "-t", "hex", "-n", "-o", "program8080.hex",
         "program8080.a80"], cwd=work)
    hex_path = f"{work}/program8080.hex"
    image = read_hex(hex_path)
    objects, source = round_trip("8080-program-traced", image,
                                 ["--cpu=8080", "-e", "0x100", hex_path], work)
    code = {item["address"] for item in objects if item["kind"] == "code"}
    routines = {image[0x180 + k] | image[0x181 + k] << 8 for k in (0, 2, 4)}
    if not routines <= code or "\tCC L" not in source and "\tCC C" not in source:
        raise SystemExit(f"8080-program-traced: the table's routines are not all code:\n{source}")
    round_trip("8080-program-linear", image, ["--cpu=8080", hex_path], work)
    round_trip("8085-program-commented", image,
               ["--cpu=8085", "-a", "-t", "--timing", "-e", "0x100", hex_path], work)
    pages = open(f"{CORPUS}/all_pages.bin", "rb").read()
    for cpu in ("8080", "8085"):
        round_trip(f"{cpu}-all-pages", dict(enumerate(pages)),
                   [f"--cpu={cpu}", f"{CORPUS}/all_pages.bin"], work)
    # One: asm80 takes a while over 64 KiB.
    data = random.Random(7).randbytes(0x10000)
    open(f"{work}/random.bin", "wb").write(data)
    round_trip("8085-random", dict(enumerate(data)), ["--cpu=8085", "-e", "0", f"{work}/random.bin"],
               work)
    own = bytes.fromhex("2030cd0380c9")  # RIM, SIM, CALL, RET
    for origin in (0, 0x8000):
        rebuild_from_header(f"header-8085-{origin:04x}", own, origin, work, ["--cpu=8085"])


def main():
    with tempfile.TemporaryDirectory() as work:
        if PROFILE == "intel":
            intel_round_trips(work)
            return
        # A pasmo source, with its symbols from pasmo and from Debian's z80asm.
        if "pasmo" in TOOLS:
            program = f"{FIXTURES}/program.asm"
            run([TOOLS["pasmo"], "--hex", program, f"{work}/program.hex", f"{work}/program.sym"])
            image = read_hex(f"{work}/program.hex")
            blocks = f"{FIXTURES}/program.blocks"
            round_trip("program-traced", image, ["-b", blocks, f"{work}/program.hex"], work)
            round_trip("program-linear", image, [f"{work}/program.hex"], work)
            round_trip("program-commented", image,
                       ["-a", "-t", "--timing", "-b", blocks, f"{work}/program.hex"], work)
            symbol_files = [f"{work}/program.sym"]
            if "z80asm" in TOOLS:
                run([TOOLS["z80asm"], program, "-o", f"{work}/z.bin", f"-L{work}/program.lab"])
                symbol_files.append(f"{work}/program.lab")
            for symbols in symbol_files:
                objects, source = round_trip(f"program-{os.path.basename(symbols)}", image,
                                             ["-b", blocks, "-S", symbols, f"{work}/program.hex"], work)
                check_symbols(f"program-{os.path.basename(symbols)}", symbol_file_of(symbols),
                              image, objects, source)
            # pasmo's local labels and dotted names, under names every assembler takes.
            run([TOOLS["pasmo"], "--hex", f"{FIXTURES}/locals.asm", f"{work}/locals.hex",
                 f"{work}/locals.sym"])
            objects, source = round_trip("pasmo-locals", read_hex(f"{work}/locals.hex"),
                                         ["-e", "0x8000", "-S", f"{work}/locals.sym",
                                          f"{work}/locals.hex"], work)
            labels = {item["label"] for item in objects}
            if not {"local_00000000", "local_00000001", "_dot", "one", "two"} <= labels:
                raise SystemExit(f"pasmo-locals: labels {sorted(filter(None, labels))}")
            print(f"{PROFILE}: pasmo-locals: the local labels are kept")
            # sdcc's linker's symbol files for the same program, from its sdas source.
            if "sdasz80" in TOOLS and "sdldz80" in TOOLS:
                sdas_source = run([DISASM, "-s", "sdas", "-b", blocks, "-S", f"{work}/program.sym",
                                   f"{work}/program.hex"])
                open(f"{work}/named.s", "wb").write(sdas_source)
                run([TOOLS["sdasz80"], "-a", "-o", f"{work}/named.rel", f"{work}/named.s"])
                run([TOOLS["sdldz80"], "-m", "-w", "-j", "-i", f"{work}/named.ihx", f"{work}/named.rel"])
                for extension in ("noi", "map"):
                    symbols = f"{work}/named.{extension}"
                    name = f"program-sdcc-{extension}"
                    objects, source = round_trip(name, image,
                                                 ["-b", blocks, "-S", symbols, f"{work}/program.hex"], work)
                    check_symbols(name, symbol_file_of(f"{work}/program.sym"), image, objects, source)

        # An sdcc-compiled C program, traced from its start and linear, with its symbols.
        if "sdcc" in TOOLS:
            run([TOOLS["sdcc"], "-mz80", "--opt-code-speed", f"{CORPUS}/sample.c", "-o",
                 f"{work}/sample.ihx"], cwd=work)
            image = read_hex(f"{work}/sample.ihx")
            round_trip("sdcc-traced", image, ["-e", "0", f"{work}/sample.ihx"], work)
            round_trip("sdcc-linear", image, [f"{work}/sample.ihx"], work)
            for extension in ("noi", "map"):
                name = f"sdcc-symbols-{extension}"
                objects, source = round_trip(name, image, ["-e", "0", "-S", f"{work}/sample.{extension}",
                                                           f"{work}/sample.ihx"], work)
                check_symbols(name, symbol_file_of(f"{work}/sample.noi"), image, objects, source)
                check_sdcc_names(name, objects)
            # The map's code symbols are entries: functions that only a table of pointers
            # reaches are code without -e, under their C names.
            run([TOOLS["sdcc"], "-mz80", f"{FIXTURES}/entries.c", "-o", f"{work}/entries.ihx"],
                cwd=work)
            image = read_hex(f"{work}/entries.ihx")
            objects, source = round_trip("sdcc-map-entries", image,
                                         ["-S", f"{work}/entries.map", f"{work}/entries.ihx"], work)
            symbols = symbol_file_of(f"{work}/entries.noi")
            check_symbols("sdcc-map-entries", symbols, image, objects, source)
            check_sdcc_names("sdcc-map-entries", objects)
            code = {item["address"]: item["label"] for item in objects if item["kind"] == "code"}
            for function in ("_twice", "_negate", "_main"):
                if code.get(symbols[function]) != function:
                    raise SystemExit(f"sdcc-map-entries: {function} is not code under its name")
            print(f"{PROFILE}: sdcc-map-entries: the functions are code under their names")

        # Names and texts from outside: symbols spelled as made-up labels, reserved words of
        # every assembler, equates at relative branches' targets (outside the image and
        # inside an instruction), a file name and a block comment that would end their
        # comment.
        names_image = bytes.fromhex("211380013412ed5b1380cd0f8018f1dd7e05c90f80008001020330f43812c9")
        named = f"{work}/x\n\tNOP\n\tNOP"
        open(named, "wb").write(names_image)
        blocks = f"{work}/names.blocks"
        open(blocks, "wb").write(b"bytes 0x8013 0x8019 table\r\tNOP\x0b\tNOP\nentry 0x801A\n")
        reserved = ("HIGH LOW NOT MOD SHL SHR EQ NE LT LE GT GE NUL DEFINED IF ELSE ENDIF MACRO "
                    "ENDM REPT IRP LOCAL PROC ENDP PUBLIC INCLUDE INCBIN DEFL EXITM M HL AF nz mb "
                    "MOV lxi JNZ cpe PSW RIM")  # and Intel's
        symbol_files = {
            "clash": {"L800F": 0x1234},
            "swap": {"L8000": 0x800F},
            "reserved": {word: 0x8000 + 15 * (k % 2) for k, word in enumerate(reserved.split())},
            "far": {"inside": 0x8010, "far": 0x8030},
        }
        image = {0x8000 + k: byte for k, byte in enumerate(names_image)}
        for kind, symbols in symbol_files.items():
            path = f"{work}/{kind}.sym"
            open(path, "w").write("".join(f"{n} EQU {a:05X}H\n" for n, a in symbols.items()))
            arguments = ["-g", "0x8000", "-e", "0x8000", "-b", blocks, "-S", path, named]
            objects, source = round_trip(f"names-{kind}", image, arguments, work)
            if kind != "reserved":
                check_symbols(f"names-{kind}", symbols, image, objects, source)
            elif any(line.split(":")[0] in reserved.split() for line in source.splitlines()):
                raise SystemExit("names-reserved: a reserved word became a label")

        # The header's own commands, at origin 0 and elsewhere, on code with long runs of
        # one byte at both ends.
        data = (bytes(20) + bytes([0x21, 0x30, 0x80, 0x3A, 0x00, 0x81, 0xC9]) + b"text" +
                bytes([0xFF] * 300) + bytes(range(40)) + bytes(17))
        for origin in (0, 0x8000, 0x10000 - len(data)):
            rebuild_from_header(f"header-{origin:04x}", data, origin, work)
        rebuild_from_header("the header's own", data, 0x4000, work)  # a name to quote
        # The same at 8000, where its loads point at its own data: labels and fills, a
        # bytes block over text.
        path = f"{work}/fills.bin"
        open(path, "wb").write(data)
        open(f"{work}/fills.blocks", "w").write("bytes 0x801B 0x801E\n")
        image = {0x8000 + k: byte for k, byte in enumerate(data)}
        objects, source = round_trip("fills-and-data-labels", image,
                                     ["-g", "0x8000", "-e", "0x8014", "-b", f"{work}/fills.blocks",
                                      path], work)
        kinds = {item["address"]: item.get("item") for item in objects}
        if list(kinds.values()).count("fill") != 5 or kinds.get(0x801B) != "bytes":
            raise SystemExit(f"fills-and-data-labels: items {kinds}")
        for label in ("D8030:", "D8100:"):
            if label not in source.splitlines():
                raise SystemExit(f"fills-and-data-labels: no {label} in\n{source}")
        # The tracing rules' fixtures, each traced with its own arguments.
        if "pasmo" in TOOLS:
            for source in trace_fixtures.pasmo_sources():
                name = "tracing-" + os.path.basename(source)[:-4]
                run([TOOLS["pasmo"], "--hex", source, f"{work}/{name}.hex"])
                round_trip(name, read_hex(f"{work}/{name}.hex"),
                           trace_fixtures.arguments_of(source) + [f"{work}/{name}.hex"], work)
        if trace_fixtures.has_sdcc(TOOLS):
            tables, _ = trace_fixtures.build_sdcc_tables(TOOLS, work)
            round_trip("tracing-tables", read_hex(tables), ["-e", "0", tables], work)

        # Every encoding of every page, in both sets.
        pages = open(f"{CORPUS}/all_pages.bin", "rb").read()
        for arguments in ([], ["-u"]):
            round_trip("all-pages" + "".join(arguments), dict(enumerate(pages)),
                       arguments + [f"{CORPUS}/all_pages.bin"], work)

        # Random 64 KiB images of any bytes, seeded, linear and traced, in both sets.
        for seed, arguments in ((1, []), (2, ["-u"]), (3, ["-e", "0", "-u"]),
                                (4, ["-e", "0x1234", "-e", "0"]), (5, ["-a", "-t", "--timing", "-u"])):
            data = random.Random(seed).randbytes(0x10000)
            path = f"{work}/random{seed}.bin"
            open(path, "wb").write(data)
            round_trip(f"random-{seed}", dict(enumerate(data)), arguments + [path], work)

        # HEX files with gaps and records out of order.
        for seed in (11, 12):
            path = f"{work}/gaps{seed}.hex"
            image = random_hex_with_gaps(path, seed)
            round_trip(f"gaps-{seed}", image, [path], work)
            round_trip(f"gaps-{seed}-traced", image, ["-u", "-e", str(min(image)), path], work)

        for cpu, (profiles, _, _) in CPUS.items():
            if PROFILE in profiles:
                cpu_round_trips(cpu, work, pages)
        # The 8080's and the 8085's code in Zilog's mnemonics; RIM and SIM are data.
        for cpu in ("8080", "8085"):
            data = random.Random(8).randbytes(0x10000)
            open(f"{work}/random-{cpu}.bin", "wb").write(data)
            round_trip(f"{cpu}-random", dict(enumerate(data)),
                       [f"--cpu={cpu}", "-e", "0", f"{work}/random-{cpu}.bin"], work)


def cpu_round_trips(cpu, work, pages):
    """Another CPU: sdcc's code for it (with an instruction of its own), every page and a
    random image in both sets, and the header's commands on code of its own."""
    _, own, code = CPUS[cpu]
    option = f"--cpu={cpu}"
    if "sdcc" in TOOLS and own:
        run([TOOLS["sdcc"], f"-m{cpu}", "--opt-code-speed", f"{CORPUS}/sample.c", "-o",
             f"{work}/{cpu}.ihx"], cwd=work)
        image = read_hex(f"{work}/{cpu}.ihx")
        objects, _ = round_trip(f"{cpu}-sdcc-traced", image, [option, "-e", "0", f"{work}/{cpu}.ihx"],
                                work)
        if not any(item["text"].lower().startswith(own) for item in objects):
            raise SystemExit(f"{cpu}-sdcc-traced: no {own} in sdcc's code")
        round_trip(f"{cpu}-sdcc-linear", image, [option, f"{work}/{cpu}.ihx"], work)
    for arguments in ([], ["-u"]):
        round_trip(f"{cpu}-all-pages" + "".join(arguments), dict(enumerate(pages)),
                   [option, *arguments, f"{CORPUS}/all_pages.bin"], work)
    data = random.Random(6).randbytes(0x10000)
    open(f"{work}/random-{cpu}.bin", "wb").write(data)
    round_trip(f"{cpu}-random", dict(enumerate(data)),
               [option, "-u", "-e", "0", f"{work}/random-{cpu}.bin"], work)
    rebuild_from_header(f"header-{cpu}", bytes.fromhex(code), 0x8000, work, [option])


main()
