#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kiro-disasm over banks: a 4 MiB image of 256 banks of 16 KiB (the compiled corpus repeated),
# linear, to 256 source files: the median time of a hyperfine run and the peak memory
# (/usr/bin/time -v).
#   bench/banks.sh [RUNS]   (needs build/kiro-disasm, or KIRO_DISASM=path; hyperfine, jq)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
disasm=${KIRO_DISASM:-$root/build/kiro-disasm}
runs=${1:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$root/bench/corpus/sample.bin" "$work/image.bin" <<'PY'
import sys
code = open(sys.argv[1], "rb").read()
size = 4 << 20
open(sys.argv[2], "wb").write((code * (size // len(code) + 1))[:size])
PY
mkdir "$work/out"
command="$disasm --bank-size=16K -o $work/out/image.asm $work/image.bin"
echo "== 4 MiB, 256 banks of 16 KiB, linear, to 256 source files"
hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/banks.json" "$command" > /dev/null
jq -r '.results[0] | "median \(.median * 1000 | round) ms (min \(.min * 1000 | round), max \(.max * 1000 | round))"' "$work/banks.json"
peak=$(/usr/bin/time -v $command 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }')
echo "peak memory: $peak KiB; sources: $(ls "$work/out" | wc -l), $(cat "$work"/out/* | wc -c) bytes"
