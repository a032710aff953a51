#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Host instructions per decoded Z80 instruction, counted by callgrind: the difference
# between 11 passes and 1 pass over the corpus, so start-up does not count.
#   bench/callgrind_count.sh [BINARY] [structured|batch|c-batch]
set -euo pipefail
binary=${1:-build-bench/bench/decode_corpus}
mode=${2:-text}
count() {
  local out
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$binary" "$1" "$mode" >/dev/null 2>"$out.log"
  grep -E '^(summary|totals):' "$out" | head -1 | awk '{print $2}'
  rm -f "$out" "$out.log"
}
per_pass=$("$binary" 1 "$mode" | awk '{print $1}')
one=$(count 1)
eleven=$(count 11)
awk -v a="$one" -v b="$eleven" -v n="$per_pass" -v m="$mode" \
  'BEGIN { printf "%.1f host instructions per Z80 instruction, %s (%d per pass)\n", (b - a) / (10 * n), m, n }'
