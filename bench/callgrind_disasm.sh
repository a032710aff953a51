#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Host instructions per source line of kiro-disasm, counted by callgrind, on the compiled
# corpus repeated to 64 KiB and decoded linearly for z80asm: the whole run over its lines,
# and the difference between 64 KiB and its first 32 KiB over the difference in lines, so
# that start-up and the passes over all 64 KiB of addresses do not count.
#   bench/callgrind_disasm.sh [KIRO_DISASM] [OPTION]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
disasm=${1:-$root/build/kiro-disasm}
shift || true
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-s z80asm)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$root/bench/corpus/sample.bin" "$work" <<'PY'
import sys
code = open(sys.argv[1], "rb").read()
image = (code * (65536 // len(code) + 1))[:65536]
open(sys.argv[2] + "/whole.bin", "wb").write(image)
open(sys.argv[2] + "/half.bin", "wb").write(image[:32768])
PY
count() {  # instructions executed, then source lines, for an image
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$disasm" "${options[@]}" \
    -o "$work/source" "$1" 2> /dev/null
  echo "$(grep -E '^(summary|totals):' "$work/out" | head -1 | awk '{print $2}') $(wc -l < "$work/source")"
}
read -r whole_ir whole_lines < <(count "$work/whole.bin")
read -r half_ir half_lines < <(count "$work/half.bin")
awk -v a="$half_ir" -v b="$whole_ir" -v la="$half_lines" -v lb="$whole_lines" \
  'BEGIN { printf "%d lines: %.0f host instructions per line in all, %.0f per line beyond start-up\n", lb, b / lb, (b - a) / (lb - la) }'
