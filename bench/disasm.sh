#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kiro-disasm's figures: a 64 KiB image with labels against `z80dasm -l -g 0` on the same
# bytes in one hyperfine run, peak memory (/usr/bin/time -v) on several 64 KiB images, and
# start-up (`kiro-disasm --version`) against /bin/true, also in one hyperfine run.
#   bench/disasm.sh   (needs build/kiro-disasm, or KIRO_DISASM=path; hyperfine, z80dasm)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
disasm=${KIRO_DISASM:-$root/build/kiro-disasm}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The compiled corpus repeated to 64 KiB: real code, so that the labels are real.
python3 - "$root/bench/corpus/sample.bin" "$work/image.bin" <<'PY'
import sys
code = open(sys.argv[1], "rb").read()
open(sys.argv[2], "wb").write((code * (65536 // len(code) + 1))[:65536])
PY
head -c 65536 /dev/urandom > "$work/random.bin"
printf '\377%.0s' $(seq 65536) > "$work/ones.bin"

echo "== 64 KiB of compiled code, labels on, linear, to /dev/null"
hyperfine -N --warmup 3 --export-json "$work/speed.json" \
  "$disasm -o /dev/null $work/image.bin" "z80dasm -l -g 0 -o /dev/null $work/image.bin" > /dev/null
jq -r '.results[] | "\(.command | split(" ")[0] | split("/")[-1]): median \(.median * 1000 | . * 100 | round / 100) ms"' "$work/speed.json"
jq -r '"kiro-disasm is \(.results[1].median / .results[0].median | round)x faster"' "$work/speed.json"

echo "== peak memory (maximum resident set size)"
for image in image random ones; do
  for options in "" "-e 0 -u -a -t --timing" "--json -e 0"; do
    peak=$(/usr/bin/time -v "$disasm" $options -o /dev/null "$work/$image.bin" 2>&1 >/dev/null |
           awk -F': ' '/Maximum resident/ { print $2 }')
    echo "$image.bin ${options:-(defaults)}: $peak KiB"
  done
done

echo "== start-up"
hyperfine -N --warmup 20 --runs 500 --export-json "$work/start.json" \
  "$disasm --version" /bin/true > /dev/null
jq -r '.results[] | "\(.command): median \(.median * 1000000 | round) us"' "$work/start.json"
jq -r '"kiro-disasm --version / /bin/true: \(.results[0].median / .results[1].median * 100 | round / 100)x"' "$work/start.json"
