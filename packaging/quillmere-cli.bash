# bash completion for quillmere-cli                            -*- shell-script -*-
# Commands, options, the --conflict values, folders for SOURCE and --dest, files for --only and
# for the LOGFILE of undo and forget. Installed as quillmere-cli, where bash-completion loads it on first use.

_quillmere_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    if ((cword == 1)); then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W '--help --version' -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W 'flatten undo latest-log history forget scan help' -- "$cur")
        fi
        return
    fi

    local command=${words[1]} options i
    case $command in
        flatten) options='--dest --copy --conflict --by-category --dry-run --delete-source --skip-identical --keep-folder-names --only --json --help' ;;
        undo | scan | history) options='--json --help' ;;
        latest-log | forget) options='--help' ;;
        *) return ;;
    esac

    # After "--" every word is a path.
    local after_dashes=false
    for ((i = 2; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && after_dashes=true
    done

    if ! $after_dashes && [[ $command == flatten ]]; then
        case $prev in
            --dest)
                _filedir -d
                return
                ;;
            --only)
                _filedir
                return
                ;;
            --conflict)
                # The program's usage names the strategies, from the table it runs by.
                local strategies
                strategies=$("$1" --help 2>/dev/null | sed -n 's/.*\[--conflict \([a-z|]*\)\].*/\1/p')
                mapfile -t COMPREPLY < <(compgen -W "${strategies//|/ }" -- "$cur")
                return
                ;;
        esac
    fi
    # A value after '=' for an option that takes none: nothing to offer.
    $split && return

    if ! $after_dashes && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    case $command in
        flatten | scan) _filedir -d ;;
        undo | forget) _filedir ;;
    esac
} &&
    complete -F _quillmere_cli quillmere-cli

# ex: filetype=sh
