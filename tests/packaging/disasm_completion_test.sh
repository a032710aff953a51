#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kiro-disasm's completion in one shell, asked as a user would ask it: the values of -s and -f
# (also from a first letter), its options, files after -o and as the image, nothing for an
# address. bash's function is called with the words; fish answers complete -C; zsh runs in a
# pseudo-terminal, where Tab starts the real completion system and compadd reports its
# matches.
#   disasm_completion_test.sh bash|fish|zsh COMPLETION_FILE
set -u
shell=$1
completion=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" && cd "$work/files" && touch prog.hex rom.bin && mkdir src

bash_replies() {  # the line's words, the last one being completed
    (
        # shellcheck source=/dev/null
        source "$completion" || exit 1
        # shellcheck disable=SC2317 # called by the completion function
        compopt() { :; }  # works only inside a completion that bash runs
        read -ra COMP_WORDS <<< "$1"
        [[ $1 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _kiro_disasm
        printf '%s\n' "${COMPREPLY[@]}"
    )
}

fish_replies() { fish -c "source '$completion'; complete -C '$1'" | cut -f1; }

zsh_replies() {
    : > "$work/matches"
    # The line goes in once the line editor waits at the prompt, after the one line that sets
    # up: typed before, the terminal's own line editing would take the Ctrl-U after the Tab.
    # shellcheck disable=SC2016 # zsh's own expansions; $0 is the completion file
    timeout 20 zsh -f -c '
        zmodload zsh/zpty
        zpty z zsh -f -i
        zpty -w z "PS1=re\"\"ady%#; fpath=(${0:h} \$fpath); autoload -Uz compinit; compinit -u -D;"\
" compadd() { local -a hits; builtin compadd -A hits \"\$@\";"\
" print -rl -- \$hits >> ${(q)1}; builtin compadd \"\$@\" }"
        zpty -r z seen "*ready[%#]"  # the prompt, which the echoed command does not spell
        zpty -w -n z "$2"$'\''\t\x15'\''  # Tab, then the line killed
        zpty -w z "print -r -- --end-- >> ${(q)1}"
        until grep -q -- --end-- $1; do sleep 0.05; done
        zpty -d z' "$completion" "$work/matches" "$1"
    grep -v -e --end-- -e "^$" "$work/matches"
}

failed=0
expect() {  # the sorted replies, then the line
    local got
    got=$("${shell}_replies" "$2" | sort -u | paste -sd ' ')
    [ "$got" = "$1" ] || { failed=1; echo "$shell: '$2': got '$got', want '$1'"; }
}
expect 'gas' 'kiro-disasm -s g'
expect 'gas intel pasmo sdas z80asm' 'kiro-disasm --syntax '
expect 'sdas' 'kiro-disasm -u -s s'
expect '8080 8085 r800 z180 z80 z80n' 'kiro-disasm --cpu '
expect 'intel' 'kiro-disasm --cpu=8080 -s i'
expect 'z180' 'kiro-disasm -s gas --cpu z1'
expect '--cpu' 'kiro-disasm --cp'
expect 'auto binary com ihex msxrom sna tap z80' 'kiro-disasm -f '
expect '--json' 'kiro-disasm --js'
expect 'prog.hex' 'kiro-disasm -o pr'
expect '' 'kiro-disasm -g '
expect "prog.hex rom.bin src$([ "$shell" = fish ] && echo /)" 'kiro-disasm -s gas '
[ $failed -eq 0 ] && echo "$shell completion of kiro-disasm: every reply as expected"
