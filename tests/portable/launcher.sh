#!/usr/bin/env bash
# The unpacked folder's launcher started every way a player starts it: by its path from elsewhere,
# through symbolic links (relative, absolute, in a chain, to the folder itself, through a folder
# that links to itself), by a path relative to the folder above, and as "sh NAME" from the folder
# where it or a link to it lies; under dash, bash and busybox sh, with CDPATH and an odd IFS in the
# environment, in folders whose names hold blanks, quotes, dollar signs, backslashes and a line
# break. Each must start the folder's program. A Qt platform that the folder does not carry, and
# a system whose C library is not glibc (a chroot with no glibc loader, its shell a static busybox),
# are each refused in one line with status 1.
set -euo pipefail
folder=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
name=$(basename "$folder")
expected="krv2sge ${name#krv2sge-}"
shells=(dash bash "busybox sh")

# The folder names, and the name of each for the messages.
places=(
    "plain|Games"
    "blanks-quotes-dollars-backslashes|My \"Games\" it's \$HOME \\back\\slash"
    "line-break-at-the-end|Games
"
)

# run_in DIRECTORY SHELL COMMAND...: the command from DIRECTORY, with CDPATH leading cd astray (to
# a decoy that holds a folder of the same name), an IFS that splits at slashes, and a locale
# that is not C.
run_in() {
    local directory=$1 shell=$2
    shift 2
    (cd "$directory" && env CDPATH="$work/decoy" IFS=/ LC_ALL=C.UTF-8 $shell "$@" 2>&1)
}

# check_ways SHELL PARENT: every way of starting the launcher of the folder in PARENT prints the
# program's version.
check_ways() {
    local shell=$1 parent=$2 place="$1 in $3" bin="$2/bin" way directory shown
    local -a command
    mkdir -p "$bin" "$parent/elsewhere" "$work/decoy/$name"
    ln -sfn "../$name/krv2sge" "$bin/relative"
    ln -sfn "$parent/$name/krv2sge" "$bin/absolute"
    ln -sfn "$bin/relative" "$bin/chain"
    ln -sfn "$parent/$name" "$parent/folder-link"
    ln -sfn . "$parent/loop"
    while IFS='|' read -r way directory command_line; do
        eval "directory=$directory command=($command_line)"
        shown=$(run_in "$directory" "$shell" "${command[@]}" --version) || fail "$place, $way: $shown"
        [ "$shown" = "$expected" ] || fail "$place, $way: printed \"$shown\", not \"$expected\""
        passed=$((passed + 1))
    done <<'EOF'
by-path|"$parent/elsewhere"|"$parent/$name/krv2sge"
relative-link|"$parent/elsewhere"|"$bin/relative"
absolute-link|"$parent/elsewhere"|"$bin/absolute"
chain-of-links|"$parent/elsewhere"|"$bin/chain"
through-folder-link|"$parent/elsewhere"|"$parent/folder-link/krv2sge"
through-folder-link-loop|"$parent/elsewhere"|"$parent/loop/loop/loop/folder-link/krv2sge"
relative-to-the-folder-above|"$parent"|"$name/krv2sge"
sh-in-folder|"$parent/$name"|krv2sge
sh-link-in-its-folder|"$bin"|relative
EOF
}

# expect_refusal CASE LINE COMMAND...: the command says LINE alone and ends with status 1.
expect_refusal() {
    local case=$1 line=$2 status=0
    shift 2
    "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] || fail "$case: ended with status $status, not 1: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "$case: printed $(cat "$work/stdout")"
    [ "$(cat "$work/stderr")" = "$line" ] || fail "$case: said \"$(cat "$work/stderr")\", not \"$line\""
    passed=$((passed + 1))
}

passed=0
for place in "${places[@]}"; do
    parent="$work/${place%%|*}/${place#*|}"
    mkdir -p "$parent"
    cp -a "$folder" "$parent/"
    for shell in "${shells[@]}"; do
        check_ways "$shell" "$parent" "${place%%|*}"
    done
done

for shell in "${shells[@]}"; do
    for platform in eglfs "vnc;offscreen"; do
        expect_refusal "$shell, QT_QPA_PLATFORM=$platform" \
            "krv2sge cannot use the Qt platform \"$platform\", which its folder does not carry; it carries wayland and xcb." \
            env QT_QPA_PLATFORM="$platform" $shell "$folder/krv2sge" --version
    done
done
other_libc="$work/other-libc"
mkdir -p "$other_libc/bin"
cp "$(command -v busybox)" "$other_libc/bin/"
for applet in sh readlink awk tr sed; do ln -s busybox "$other_libc/bin/$applet"; done
cp -a "$folder" "$other_libc/"
expect_refusal "a C library that is not glibc" \
    "krv2sge needs glibc 2.35 or newer; this system has another C library." \
    chroot "$other_libc" /bin/sh "/$name/krv2sge" --version
echo "launcher: $passed passed, 0 failed"
