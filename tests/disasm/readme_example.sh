#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's kiro-disasm example: its commands run in a scratch folder with the built
# program first on PATH must print exactly the output block that follows them.
#   readme_example.sh README KIRO_DISASM
set -euo pipefail
readme=$(realpath "$1")
program_folder=$(dirname "$(realpath "$2")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# After the marker: the lines between its first two fences are the commands, those between
# the next two the output.
between() {
    awk -v first="$1" '/<!-- kiro-disasm example -->/ { found = 1; next }
        found && /^```/ { if (++fences > first) exit; next }
        found && fences == first { print }' "$readme"
}
between 1 > "$work/commands.sh"
between 3 > "$work/expected"
[ -s "$work/commands.sh" ] && [ -s "$work/expected" ] || { echo "no example in $readme"; exit 1; }
(cd "$work" && PATH="$program_folder:$PATH" bash -e commands.sh > actual)
diff -u "$work/expected" "$work/actual" && echo "the README's kiro-disasm example prints what it shows"
