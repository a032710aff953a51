#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every figure of the README's performance section, in one run: the whole-process comparison,
# start-up, host instructions per listing line, per decoded instruction and per kiro-disasm
# source line (callgrind), the decoder benchmark (medians of 5), and the Python module's
# figures. Needs build/kiro, build/kiro-disasm and build/python (the README's build),
# build-bench (the README's benchmark build), and what the scripts it calls need.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "== bench/compare.sh 5"
bash "$root/bench/compare.sh" 5
echo "== bench/startup.sh 5"
bash "$root/bench/startup.sh" 5
echo "== bench/callgrind_listing.sh"
bash "$root/bench/callgrind_listing.sh"
echo "== bench/callgrind_count.sh (text, structured, batch, c-batch)"
for mode in text structured batch c-batch; do
  bash "$root/bench/callgrind_count.sh" "$root/build-bench/bench/decode_corpus" "$mode"
done
echo "== decoder_benchmark, medians of 5"
"$root/build-bench/bench/decoder_benchmark" --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true 2>/dev/null | grep median
echo "== bench/python_module.py 5"
PYTHONPATH="$root/build/python" /usr/bin/python3 "$root/bench/python_module.py" 5
echo "== bench/disasm.sh"
bash "$root/bench/disasm.sh"
echo "== bench/banks.sh 10"
bash "$root/bench/banks.sh" 10
echo "== bench/callgrind_disasm.sh"
bash "$root/bench/callgrind_disasm.sh"
echo "== bench/cbios_code.sh"
bash "$root/bench/cbios_code.sh" "$root/build/kiro-disasm"
