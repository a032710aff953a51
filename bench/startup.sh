#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up: `kiro -L 00` against /bin/true, the median of RUNS batches of 200 runs each.
#   bench/startup.sh [RUNS]   (needs build/kiro, or KIRO=path)
set -euo pipefail
runs=${1:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
kiro=${KIRO:-$root/build/kiro}
batch() {  # microseconds per run, over 200 runs
  local start end
  start=$(date +%s%N)
  for _ in $(seq 200); do "$@" > /dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / 200000))
}
median() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
true_us=$(for _ in $(seq "$runs"); do batch /bin/true; done | median)
kiro_us=$(for _ in $(seq "$runs"); do batch "$kiro" -L 00; done | median)
echo "/bin/true: $true_us us, kiro -L 00: $kiro_us us per run (medians of $runs batches)"
echo "kiro -L 00 / /bin/true: $(echo "$kiro_us / $true_us" | bc -l | xargs printf '%.2f')x"
