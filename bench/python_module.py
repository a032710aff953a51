#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python module's figures: decode_many over the bench corpus (the decoder benchmark's
mixed stream), decode_all iterated in a Python loop over the same, and, where the module
has them, kiro.disassemble and kiro.analyse (walking its items once, and writing its source)
of a 64 KiB image against kiro-disasm on the same bytes. Medians
of RUNS runs, each long enough to be timed (about 0.2 s).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_module.py [RUNS]

kiro-disasm is build/kiro-disasm, or KIRO_DISASM=path."""
import os
import pathlib
import random
import statistics
import subprocess
import sys
import tempfile
import time

import kiro

ROOT = pathlib.Path(__file__).resolve().parent.parent
RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 5


def corpus():
    """Compiled code weighs most, as in a real image; the page sweep keeps every page warm."""
    folder = ROOT / "bench" / "corpus"
    return (folder / "sample.bin").read_bytes() * 4 + (folder / "all_pages.bin").read_bytes()


def median_rate(work, items):
    """Items a second: the median of RUNS runs of work repeated for about 0.2 s each."""
    start = time.perf_counter()
    work()
    repeats = max(1, int(0.2 / (time.perf_counter() - start)))
    rates = []
    for _ in range(RUNS):
        start = time.perf_counter()
        for _ in range(repeats):
            work()
        rates.append(items * repeats / (time.perf_counter() - start))
    return statistics.median(rates)


def median_seconds(work):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def walk(data):
    count = 0
    for _ in kiro.decode_all(data):
        count += 1
    return count


def main():
    data = corpus()
    count = len(kiro.decode_many(data))
    print(f"corpus: {len(data)} bytes, {count} instructions")
    print(f"decode_many: {median_rate(lambda: kiro.decode_many(data), count) / 1e6:.1f} M instructions/s"
          " (goal 10)")
    print(f"decode_all in a Python loop: {median_rate(lambda: walk(data), count) / 1e6:.1f} M instructions/s"
          " (goal 3)")

    if not hasattr(kiro, "disassemble"):
        return
    program = os.environ.get("KIRO_DISASM", str(ROOT / "build" / "kiro-disasm"))
    image_bytes = random.Random(64).randbytes(0x10000)
    with tempfile.TemporaryDirectory() as work:
        path = pathlib.Path(work, "image.bin")
        path.write_bytes(image_bytes)
        command = [program, "-f", "binary", path]
        expected = subprocess.run(command, check=True, capture_output=True).stdout
        image = kiro.Image.from_binary(image_bytes, name=str(path))
        assert kiro.disassemble(image).encode() == expected
        module = median_seconds(lambda: kiro.disassemble(kiro.Image.from_binary(image_bytes)))
        whole = median_seconds(lambda: subprocess.run(command, check=True, stdout=subprocess.DEVNULL))
    print(f"disassemble, 64 KiB of random bytes: {module * 1e3:.1f} ms; kiro-disasm "
          f"{whole * 1e3:.1f} ms; {module / whole:.2f}x the program's time (goal at most 1.5x)")

    if not hasattr(kiro, "analyse"):
        return
    analysis = kiro.analyse(image)
    assert analysis.source().encode() == expected and len(analysis.items) > 0
    for name, work in [("analyse, walking its items once", lambda: walk_items(image_bytes)),
                       ("analyse and its source", lambda: analysed_source(image_bytes))]:
        seconds = median_seconds(work)
        print(f"{name}, 64 KiB of random bytes: {seconds * 1e3:.1f} ms; {seconds / whole:.2f}x "
              "kiro-disasm's time (goal at most 1.5x)")


def walk_items(data):
    """Every item's kind, and the instruction of code or the kind of data. The enum member is
    looked up once: an Enum's class attribute costs more than the item's fields."""
    code = kiro.ItemKind.CODE
    count = 0
    for item in kiro.analyse(kiro.Image.from_binary(data)).items:
        count += (item.instruction if item.kind == code else item.data_kind) is not None
    return count


def analysed_source(data):
    return kiro.analyse(kiro.Image.from_binary(data)).source()


if __name__ == "__main__":
    main()
