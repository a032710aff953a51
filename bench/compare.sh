#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process comparison on one large Intel HEX file of real code, in one hyperfine run:
# kiro against the other Z80 listings here (a C listing on libz80ex's disassembler,
# objdump, z80dasm) and against the floor (a C program that reads the input and writes an
# output of the listing's size, both in 64 KiB blocks), to /dev/null and to a file: on the
# disk that holds TMPDIR, and on tmpfs (/dev/shm) where there is one. The file of the run
# before is removed first, so that no run pays for freeing it.
# Prints the medians and the ratios of that run.
#
#   bench/compare.sh [RUNS] [PASSES]     (defaults: 5 runs, 390 passes of 64 KiB, ~70 MB)
#
# Needs build/kiro (or KIRO=path), python3, cc, hyperfine and libz80ex-dev; objdump
# (binutils-z80) and z80dasm are timed where installed.
set -euo pipefail
runs=${1:-5}
passes=${2:-390}
root=$(cd "$(dirname "$0")/.." && pwd)
kiro=${KIRO:-$root/build/kiro}  # KIRO=path compares another build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -std=c99 "$root/bench/z80ex_listing.c" -o "$work/z80ex_listing" -lz80ex_dasm
cc -O2 -std=c99 -D_POSIX_C_SOURCE=200809L "$root/bench/io_floor.c" -o "$work/io_floor"
python3 "$root/bench/make_hex.py" "$work/big.hex" "$work/image.bin" "$passes"
"$kiro" "$work/big.hex" < /dev/null > "$work/listing.txt"
listing_bytes=$(stat -c %s "$work/listing.txt")
printf 'input: %s bytes, %s records, %s key waits; listing: %s lines, %s bytes\n' \
  "$(stat -c %s "$work/big.hex")" "$((passes * 4096))" "$((passes * 4096))" \
  "$(wc -l < "$work/listing.txt")" "$listing_bytes"
rm -f "$work/listing.txt"

shm=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/kiro-compare.XXXXXX)
  trap 'rm -rf "$work" "$shm"' EXIT
fi
none=(-p "true")
fresh=(-p "rm -f '$work/out'")
commands=(
  "${none[@]}" -n "kiro > /dev/null" "'$kiro' '$work/big.hex' < /dev/null > /dev/null"
  "${none[@]}" -n "floor > /dev/null" "'$work/io_floor' '$work/big.hex' $listing_bytes > /dev/null"
  "${fresh[@]}" -n "kiro > file" "'$kiro' '$work/big.hex' < /dev/null > '$work/out'"
  "${fresh[@]}" -n "floor > file" "'$work/io_floor' '$work/big.hex' $listing_bytes > '$work/out'"
  "${fresh[@]}" -n "kiro, keys from /dev/zero > file" "'$kiro' '$work/big.hex' < /dev/zero > '$work/out'"
)
if [ -n "$shm" ]; then
  commands+=(
    -p "rm -f '$shm/out'" -n "kiro > tmpfs file" "'$kiro' '$work/big.hex' < /dev/null > '$shm/out'"
    -p "rm -f '$shm/out'" -n "floor > tmpfs file" "'$work/io_floor' '$work/big.hex' $listing_bytes > '$shm/out'"
  )
fi
commands+=("${none[@]}" -n "z80ex listing > /dev/null" "'$work/z80ex_listing' '$work/big.hex' > /dev/null")
if command -v z80-unknown-coff-objdump > /dev/null; then
  commands+=("${none[@]}" -n "objdump > /dev/null" "z80-unknown-coff-objdump -D -b ihex -m z80 '$work/big.hex' > /dev/null")
fi
if command -v z80dasm > /dev/null; then
  # z80dasm takes one 64 KiB image at a time: the same bytes are that image, $passes times.
  commands+=("${none[@]}" -n "z80dasm > /dev/null" "for i in \$(seq $passes); do z80dasm -g 0 -a -t '$work/image.bin'; done > /dev/null 2>&1")
fi
hyperfine --style basic --runs "$runs" --warmup 1 --export-json "$work/times.json" "${commands[@]}" > /dev/null

python3 - "$work/times.json" <<'PY'
import json, statistics, sys
times = {r["command"]: statistics.median(r["times"]) for r in json.load(open(sys.argv[1]))["results"]}
for name, seconds in times.items():
    print(f"{name:34} {seconds:8.3f} s")
print()
others = [n for n in times if n.startswith(("z80ex", "objdump", "z80dasm"))]
fastest = min(others, key=times.get)
print(f"fastest other: {fastest.replace(' > /dev/null', '')}; it takes {times[fastest] / times['kiro > /dev/null']:.1f}x kiro's time")
for name in others:
    print(f"  {name.replace(' > /dev/null', '')}: {times[name] / times['kiro > /dev/null']:.1f}x")
print(f"kiro > /dev/null / floor > /dev/null: {times['kiro > /dev/null'] / times['floor > /dev/null']:.2f}x")
print(f"kiro > file / floor > file: {times['kiro > file'] / times['floor > file']:.2f}x")
print(f"kiro, keys from /dev/zero > file / floor > file: {times['kiro, keys from /dev/zero > file'] / times['floor > file']:.2f}x")
if "kiro > tmpfs file" in times:
    print(f"kiro > tmpfs file / floor > tmpfs file: {times['kiro > tmpfs file'] / times['floor > tmpfs file']:.2f}x")
PY
echo "kiro peak RSS: $(/usr/bin/time -f %M "$kiro" "$work/big.hex" < /dev/zero 2>&1 > /dev/null | tail -1) KiB"
echo "kiro peak RSS to a file (the writer thread): $(/usr/bin/time -f %M "$kiro" "$work/big.hex" < /dev/null 2>&1 > "$work/out" | tail -1) KiB"
