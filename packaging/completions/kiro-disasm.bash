# SPDX-License-Identifier: MIT
# bash completion for kiro-disasm: its options, the values of -f, -s, --cpu and --mapper, and
# files.
_kiro_disasm() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
        -f | --format) COMPREPLY=($(compgen -W 'auto binary ihex com msxrom sna z80 tap' -- "$cur")); return ;;
        -s | --syntax) COMPREPLY=($(compgen -W 'pasmo z80asm sdas gas intel' -- "$cur")); return ;;
        --cpu) COMPREPLY=($(compgen -W 'z80 z180 z80n r800 8080 8085' -- "$cur")); return ;;
        --mapper) COMPREPLY=($(compgen -W 'ascii8 ascii16 konami konami-scc' -- "$cur")); return ;;
        -g | --origin | -e | --entry | --inline | --noreturn | --bank-size | --bank-window | --fixed) return ;;
        -b | --blocks | -S | --symbols | --write-symbols | -o | --output)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-f --format -g --origin -e --entry --inline --noreturn
            --vectors --bank-size --bank-window --fixed --mapper -b --blocks -s --syntax -u --undocumented --cpu -S --symbols
            --write-symbols             -a --address -t --bytes --timing --xref --json -o --output -v --verbose --help
            --version' -- "$cur"))
    else
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _kiro_disasm kiro-disasm
