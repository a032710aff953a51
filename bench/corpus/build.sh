#!/usr/bin/env bash
# Rebuilds the benchmark corpus from its sources with Debian's sdcc and pasmo
# (apt-get install sdcc pasmo binutils-z80). The built images are kept in the repo.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sdcc -mz80 --opt-code-speed sample.c -o "$work/sample.ihx"
z80-unknown-coff-objcopy -I ihex -O binary "$work/sample.ihx" sample.bin
pasmo all_pages.asm all_pages.bin
ls -l sample.bin all_pages.bin
