set -eu
# Nothing of the caller's shell settings may change how the words below are split or where cd goes.
IFS=' 	
'
unset CDPATH

# Sets here to this script's own folder, with every symbolic link on the way resolved. Each $(...)
# keeps an x after the path, since it would drop the newlines that end a name.
find_folder() {
    case $0 in
        */*) self=$0 ;;
        *) find_script_read_by_name ;;
    esac
    while [ -L "$self" ]; do
        target=$(readlink -- "$self" && echo x)
        target=${target%?x}
        case $target in
            /*) self=$target ;;
            *) self=${self%/*}/$target ;;
        esac
    done
    resolve_folder "${self%/*}"
}

# resolve_folder DIR: sets here to DIR with every link resolved, by going there and back where the
# shell's PWD names the current folder, which spares each start a subshell, and else in one.
resolve_folder() {
    if [ -n "${PWD:-}" ] && [ "$PWD" -ef . ]; then
        back=$PWD
        cd -P -- "$1"
        here=$PWD
        cd -L -- "$back"
    else
        here=$(cd -P -- "$1" && pwd -P && echo x)
        here=${here%?x}
    fi
}

# Started as "sh NAME" or "bash NAME", the shell read NAME from the current folder or, where there
# is none there, bash from the first folder on PATH that holds one (an empty entry is the current
# folder).
find_script_read_by_name() {
    self=./$0
    [ -f "$self" ] && return 0
    path=$PATH:
    while [ -n "$path" ]; do
        directory=${path%%:*}
        path=${path#*:}
        self=${directory:-.}/$0
        [ -f "$self" ] && return 0
    done
    self=./$0
}
