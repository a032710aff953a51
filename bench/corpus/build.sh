#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rebuilds the benchmark corpus from its sources with Debian's sdcc and pasmo
# (apt-get install sdcc pasmo binutils-z80). The built images are kept in the repo.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sdcc -mz80 --opt-code-speed sample.c -o "$work/sample.ihx"
# The data of the records in file order, without the zero fill between areas that a
# binary image would have.
awk 'function digit(c) { return index("0123456789ABCDEF", c) - 1 }
     /^:/ && substr($0, 8, 2) == "00" {
       count = 16 * digit(substr($0, 2, 1)) + digit(substr($0, 3, 1))
       printf "%s", substr($0, 10, 2 * count)
     }' "$work/sample.ihx" | xxd -r -p > sample.bin
pasmo all_pages.asm all_pages.bin
ls -l sample.bin all_pages.bin
