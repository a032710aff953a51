#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The fish completion's replies: the modes and Intel HEX files (*.hex, *.ihx, *.ihex) and
# folders first, the start address's "$" after a file, nothing after a mode.
#   fish_completion_test.sh COMPLETION_FILE
set -u
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch prog.hex rom.ihx old.ihex notes.txt && mkdir src

replies() { fish -c "source '$completion'; complete -C '$1'" | cut -f1 | sort | paste -sd ' '; }
failed=0
expect() {
  local got
  got=$(replies "$2")
  [ "$got" = "$1" ] || { failed=1; echo "$2: got '$got', want '$1'"; }
}
expect '-D -L old.ihex prog.hex rom.ihx src/' 'kiro '
expect '$' 'kiro prog.hex '
expect '' 'kiro -L '
[ $failed -eq 0 ] && echo "fish completion: every reply as expected"
