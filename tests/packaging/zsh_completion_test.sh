#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The zsh completion's position rule: the modes and Intel HEX files as the first word, the start
# address's "$" (with no suffix, for the digits) as the second after a file, nothing else.
# zsh's completion builtins are stood in for by functions that say what they were asked.
#   zsh_completion_test.sh COMPLETION_FILE
set -u
completion=$(realpath "$1")
replies() {  # CURRENT, then the words
  zsh -f -c '
    _alternative() { print -r -- "alternative: $2" }  # its files
    compadd() { print -r -- "compadd: $*" }
    CURRENT=$1; shift; words=("$@"); source "$0"' "$completion" "$@"
}
failed=0
expect() {
  local want=$1 got
  shift
  got=$(replies "$@")
  [ "$got" = "$want" ] || { failed=1; echo "$*: got '$got', want '$want'"; }
}
expect 'alternative: files:Intel HEX file:_files -g "*.(hex|ihx|ihex)(-.)"' 2 kiro ''
expect 'compadd: -Q -S  -- \$' 3 kiro prog.hex ''
expect '' 3 kiro -L ''
expect '' 4 kiro prog.hex '\$0100' ''
[ $failed -eq 0 ] && echo "zsh completion: every position as expected"
