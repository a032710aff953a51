#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process comparison on one large Intel HEX file of real code: kiro against
# independent disassemblers on the same bytes and against a floor (reading the input and
# writing an output of the listing's size). Prints medians and ratios of one run.
#
#   bench/compare.sh [RUNS] [PASSES]     (defaults: 5 runs, 390 passes of 64 KiB, ~70 MB)
#
# Needs build/kiro (or KIRO=path), python3, and for the others Debian's binutils-z80 and z80dasm.
set -euo pipefail
runs=${1:-5}
passes=${2:-390}
root=$(cd "$(dirname "$0")/.." && pwd)
kiro=${KIRO:-$root/build/kiro}  # KIRO=path compares another build
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$root/bench/make_hex.py" "$work/big.hex" "$work/image.bin" "$passes"
"$kiro" "$work/big.hex" < /dev/null > "$work/listing.txt"
listing_bytes=$(stat -c %s "$work/listing.txt")
printf 'input: %s bytes, %s records, %s key waits; listing: %s lines, %s bytes\n' \
  "$(stat -c %s "$work/big.hex")" "$((passes * 4096))" "$((passes * 4096))" \
  "$(wc -l < "$work/listing.txt")" "$listing_bytes"
rm -f "$work/listing.txt"

# Median wall time of a shell command over $runs runs, in seconds.
median() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    bash -c "$1"
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] }'
}

peak_rss() {
  /usr/bin/time -f %M bash -c "$1" 2>&1 >/dev/null | tail -1
}

declare -A seconds
run() {
  seconds[$1]=$(median "$2")
  printf '%-34s %8s s\n' "$1" "${seconds[$1]}"
}

run "kiro > /dev/null" "'$kiro' '$work/big.hex' < /dev/null > /dev/null"
run "kiro > file" "'$kiro' '$work/big.hex' < /dev/null > '$work/out'"
run "kiro keys from /dev/zero > file" "'$kiro' '$work/big.hex' < /dev/zero > '$work/out'"
run "floor > /dev/null" "cat '$work/big.hex' > /dev/null; head -c $listing_bytes /dev/zero > /dev/null"
run "floor > file" "cat '$work/big.hex' > /dev/null; head -c $listing_bytes /dev/zero > '$work/out'"
others=()
if command -v z80-unknown-coff-objdump > /dev/null; then
  run "objdump -D -b ihex -m z80" "z80-unknown-coff-objdump -D -b ihex -m z80 '$work/big.hex' > /dev/null"
  others+=("objdump -D -b ihex -m z80")
fi
if command -v z80dasm > /dev/null; then
  # z80dasm takes one 64 KiB image at a time: the same bytes are that image, $passes times.
  run "z80dasm, $passes images" "for i in \$(seq $passes); do z80dasm -g 0 -a -t '$work/image.bin'; done > /dev/null 2>&1"
  others+=("z80dasm, $passes images")
fi

ratio() { echo "$1 / $2" | bc -l | xargs printf '%.1f'; }
echo
fastest=""
for name in "${others[@]}"; do
  if [ -z "$fastest" ] || (( $(echo "${seconds[$name]} < ${seconds[$fastest]}" | bc -l) )); then fastest=$name; fi
done
if [ -n "$fastest" ]; then
  echo "fastest other ($fastest) / kiro > /dev/null: $(ratio "${seconds[$fastest]}" "${seconds[kiro > /dev/null]}")x"
fi
echo "kiro > file / floor > file: $(ratio "${seconds[kiro > file]}" "${seconds[floor > file]}")"
echo "kiro keys from /dev/zero / floor > file: $(ratio "${seconds[kiro keys from /dev/zero > file]}" "${seconds[floor > file]}")"
echo "kiro peak RSS: $(peak_rss "'$kiro' '$work/big.hex' < /dev/zero > /dev/null") KiB"
