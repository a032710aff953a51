# SPDX-License-Identifier: MIT
# bash completion for kiro: -L, -D or an Intel HEX file first; after a file, the start
# address's "$", escaped so that the shell passes it on instead of expanding it.
_kiro() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    if [[ $COMP_CWORD -eq 1 ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '-L -D' -- "$cur"))
        else
            local IFS=$'\n'
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur")
                $(compgen -f -X '!*.hex' -- "$cur")
                $(compgen -f -X '!*.ihx' -- "$cur")
                $(compgen -f -X '!*.ihex' -- "$cur"))
        fi
    elif [[ $COMP_CWORD -eq 2 && ${COMP_WORDS[1]} != -* && -z $cur ]]; then
        compopt -o nospace 2>/dev/null
        COMPREPLY=('\$')
    fi
}
complete -F _kiro kiro
