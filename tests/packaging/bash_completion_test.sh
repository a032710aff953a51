#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion's replies: the modes and Intel HEX files first, the start address's
# escaped "$" after a file (with no space behind it, for the digits), nothing after a mode.
#   bash_completion_test.sh COMPLETION_FILE
set -u
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch prog.hex rom.ihx old.ihex notes.txt && mkdir src
# shellcheck source=/dev/null
source "$completion" || exit 1
# compopt works only inside a completion that bash runs: here it records what is asked.
compopt() { options+=" $*"; }

passed=0 failed=0
replies() {  # the sorted replies to the words given, the last one being completed
    options=""
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    _kiro
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
    [[ $options == *nospace* ]] && echo "(no space)"
}
expect() {
    local want=$1
    shift
    local got
    got=$(replies "$@")
    if [ "$got" = "$want" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "$*: got '$got', want '$want'"
    fi
}

expect '-D -L' kiro -
expect '-L' kiro -L
expect 'old.ihex prog.hex rom.ihx src' kiro ''
expect 'prog.hex' kiro pr
expect '\$
(no space)' kiro prog.hex ''
expect '' kiro -L ''
expect '' kiro prog.hex '\$0100' ''
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
