#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Host instructions per listing line of kiro's file mode, counted by callgrind: the
# difference between listing 11 passes and 1 pass of the 64 KiB corpus image, so start-up
# does not count. Records of 16 data bytes, and of 254 and 255 (the longest record).
#   bench/callgrind_listing.sh [KIRO]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kiro=${1:-$root/build/kiro}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {  # instructions executed, then listing lines, for a file
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$kiro" "$1" < /dev/null > "$work/listing" 2> /dev/null
  echo "$(grep -E '^(summary|totals):' "$work/out" | head -1 | awk '{print $2}') $(wc -l < "$work/listing")"
}
for size in 16 254 255; do
  python3 "$root/bench/make_hex.py" "$work/one.hex" "$work/image.bin" 1 "$size"
  python3 "$root/bench/make_hex.py" "$work/eleven.hex" "$work/image.bin" 11 "$size"
  read -r one_ir one_lines < <(count "$work/one.hex")
  read -r eleven_ir eleven_lines < <(count "$work/eleven.hex")
  awk -v a="$one_ir" -v b="$eleven_ir" -v la="$one_lines" -v lb="$eleven_lines" -v s="$size" \
    'BEGIN { printf "records of %3d bytes: %.1f host instructions per listing line\n", s, (b - a) / (lb - la) }'
done
