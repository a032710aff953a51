#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzzers with clang and runs each for SECONDS (default 60); fails on any
# finding. New inputs go to a scratch corpus; the seeds in the repo stay as they are.
#
#   fuzz/run.sh [SECONDS] [EXTRA LIBFUZZER FLAGS...]
set -euo pipefail
seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
# Optimised for speed, with the assertions kept (no NDEBUG).
CXX=${FUZZ_CXX:-clang++} cmake -S "$root" -B "$build" -DKIRO_FUZZ=ON -DKIRO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" > /dev/null
cmake --build "$build" --parallel --target decoder_fuzzer listing_fuzzer disasm_fuzzer \
  file_formats_fuzzer text_fuzzer > /dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for name in decoder listing disasm file_formats text; do
  mkdir -p "$scratch/$name"
  echo "== ${name}_fuzzer for ${seconds} s"
  status=0
  dictionary=()  # a harness's words, where it has them
  [ -f "$root/fuzz/$name.dict" ] && dictionary=(-dict="$root/fuzz/$name.dict")
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/${name}-" "${dictionary[@]}" "$@" "$scratch/$name" "$root/fuzz/seeds/$name" \
    > "$scratch/$name.log" 2>&1 || status=$?
  grep -E '^stat::number_of_executed_units' "$scratch/$name.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$scratch/$name.log"
    echo "${name}_fuzzer found a problem (status $status); the input is kept in $build"
    failed=1
  fi
done
exit "$failed"
