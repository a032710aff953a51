# SPDX-License-Identifier: MIT
# fish completion for kiro: -L, -D or an Intel HEX file first; after a file, the start
# address's "$", escaped so that the shell passes it on instead of expanding it.
function __kiro_first_word
    test (count (commandline -opc)) -eq 1
end
function __kiro_after_file
    set -l words (commandline -opc)
    test (count $words) -eq 2; and not string match -q -- '-*' $words[2]
end
function __kiro_hex_files
    for line in (__fish_complete_path (commandline -ct))
        set -l path (string split -f1 \t -- $line)
        if test -d $path; or string match -qr '\.(hex|ihx|ihex)$' -- $path
            echo $path
        end
    end
end
complete -c kiro -f
complete -c kiro -n __kiro_first_word -a -L -d 'One-line mode: a code string follows'
complete -c kiro -n __kiro_first_word -a -D -d 'Demo mode'
complete -c kiro -n __kiro_first_word -a '(__kiro_hex_files)'
complete -c kiro -n __kiro_after_file -a '\\$' -d 'Start address: $ and four hex digits'
