#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each for SECONDS (default 60); fails on any
# finding. New inputs go to a scratch corpus; the seeds in the repo stay as they are.
#
#   fuzz/run.sh [SECONDS] [EXTRA LIBFUZZER FLAGS...]
set -euo pipefail
seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
CXX=${FUZZ_CXX:-clang++} cmake -S "$root" -B "$build" -DKIRO_FUZZ=ON -DKIRO_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --parallel --target decoder_fuzzer listing_fuzzer > /dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for name in decoder listing; do
  mkdir -p "$scratch/$name"
  echo "== ${name}_fuzzer for ${seconds} s"
  (cd "$scratch" && "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 \
      -print_final_stats=1 "$@" "$scratch/$name" "$root/fuzz/seeds/$name" 2>&1 |
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY|.*Test unit written)' || true
   exit "${PIPESTATUS[0]}")
done
