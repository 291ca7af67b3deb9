#!/usr/bin/env bash
# The unpacked folder's launcher started every way a player starts it: by its path from elsewhere,
# through symbolic links (relative, absolute, in a chain, to the folder itself, through a folder
# that links to itself), by a path relative to the folder above, as "sh NAME" from the folder
# where it or a link to it lies, and as "bash NAME" from elsewhere, which bash finds on PATH; under
# dash, bash and busybox sh, with CDPATH and an odd IFS in the environment, in folders whose names
# hold blanks, quotes, dollar signs, backslashes and a line break. Each must start the folder's
# program. The command line works under every Qt platform a player names, carried or not. A system
# whose C library is not glibc (a chroot with no glibc loader, its shell a static busybox), a
# folder on a file system mounted noexec and a program that lost its permission to run are each
# refused in one line with status 1 (under busybox sh, the noexec mount after the shell's own).
set -euo pipefail
folder=$(realpath "$1")
work=$(mktemp -d)
noexec="$work/noexec"
trap '! mountpoint -q "$noexec" || umount "$noexec"; rm -rf "$work"' EXIT
chmod 755 "$work"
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

# expect_refusal CASE LINE COMMAND...: the command says LINE alone and ends with status 1; where
# shells_own is set, after one line of the shell's own that ends with it.
expect_refusal() {
    local case=$1 line=$2 status=0 said
    shift 2
    "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] || fail "$case: ended with status $status, not 1: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "$case: printed $(cat "$work/stdout")"
    said=$(cat "$work/stderr")
    if [ -n "${shells_own:-}" ] && [ "$(wc -l <"$work/stderr")" = 2 ] && [[ $(head -n 1 "$work/stderr") == *"$shells_own" ]]; then
        said=$(tail -n 1 "$work/stderr")
    fi
    [ "$said" = "$line" ] || fail "$case: said \"$(cat "$work/stderr")\", not \"$line\"${shells_own:+ after a line of the shell}"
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

# bash, given a bare name that its current folder does not hold, reads the script from the first
# folder on PATH that holds it: the folder itself, or one with a link to the launcher.
for place in "${places[@]}"; do
    parent="$work/${place%%|*}/${place#*|}"
    for on_path in "$parent/$name|krv2sge" "$parent/bin|relative" "$parent/bin|chain"; do
        shown=$(cd "$parent/elsewhere" && env PATH="${on_path%%|*}:$PATH" CDPATH="$work/decoy" IFS=/ LC_ALL=C.UTF-8 \
                    bash "${on_path#*|}" --version 2>&1) || fail "bash ${on_path#*|} on PATH in ${place%%|*}: $shown"
        [ "$shown" = "$expected" ] || fail "bash ${on_path#*|} on PATH in ${place%%|*}: printed \"$shown\", not \"$expected\""
        passed=$((passed + 1))
    done
done

# The command line needs no Qt platform, whichever the player names; the window, under one that
# the folder does not carry, is refused by the program in one line.
head -c 596 /dev/urandom >"$work/slot1.sav"
for shell in "${shells[@]}"; do
    for platform in offscreen minimal eglfs "vnc;offscreen"; do
        export QT_QPA_PLATFORM=$platform
        place="$shell, QT_QPA_PLATFORM=$platform"
        shown=$(run_in "$work" "$shell" "$folder/krv2sge" --show "$work/slot1.sav" </dev/null) || fail "$place, --show: $shown"
        [ "$(printf '%s\n' "$shown" | sed -n 2p | awk '{ print $1 }')" = 1 ] || fail "$place, --show printed: $shown"
        # Named from the folder it was started in, which the program starts in too.
        run_in "$work" "$shell" "$folder/krv2sge" --player 1 --gold 4321 slot1.sav </dev/null >"$work/player.log" \
            || fail "$place, --player: $(cat "$work/player.log")"
        shown=$(run_in "$work" "$shell" "$folder/krv2sge" --show "$work/slot1.sav" </dev/null)
        grep -q '^ *1 *4321 ' <<<"$shown" || fail "$place: --player did not set the gold: $shown"
        status=0
        (cd "$work" && env DISPLAY=:98 $shell "$folder/krv2sge" "$work/slot1.sav") \
            </dev/null >"$work/stdout" 2>"$work/stderr" || status=$?
        [ "$status" = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q '^krv2sge: The window cannot be shown: ' "$work/stderr" \
            || fail "$place, the window: status $status, said: $(cat "$work/stderr")"
        passed=$((passed + 1))
    done
done
unset QT_QPA_PLATFORM

# Started from a folder that has since been removed, where the shell's PWD names no folder (and
# dash says so itself as it starts).
for shell in "${shells[@]}"; do
    mkdir "$work/removed"
    shown=$(cd "$work/removed" && rmdir "$work/removed" && $shell "$folder/krv2sge" --version 2>/dev/null) \
        || fail "$shell, from a removed folder: $shown"
    [ "$shown" = "$expected" ] || fail "$shell, from a removed folder: printed \"$shown\", not \"$expected\""
    passed=$((passed + 1))
done
other_libc="$work/other-libc"
mkdir -p "$other_libc/bin"
cp "$(command -v busybox)" "$other_libc/bin/"
for applet in sh readlink awk tr sed; do ln -s busybox "$other_libc/bin/$applet"; done
cp -a "$folder" "$other_libc/"
expect_refusal "a C library that is not glibc" \
    "krv2sge needs glibc 2.35 or newer; this system has another C library." \
    chroot "$other_libc" /bin/sh "/$name/krv2sge" --version
# A folder on a file system mounted noexec, where the kernel runs no program, and one whose program
# has lost its permission to run, as an ordinary user and as root, read by each shell, by its
# path and through a link from a folder where programs run: one line each, with what to do. The
# noexec mount is seen before the start by dash and bash, the shells that a player's sh is;
# busybox's test reads the file's mode alone, so that its exec says "Permission denied" itself
# first, and the launcher names the mount once the program could not start.
mkdir -p "$noexec" "$work/lost" "$work/links"
mount -t tmpfs -o noexec,mode=755 tmpfs "$noexec"
cp -a "$folder" "$noexec/"
cp -a "$folder" "$work/lost/"
chmod a-x "$work/lost/$name/lib/krv2sge"
for case in "noexec|$noexec/$name|krv2sge cannot start here: its folder lies on $noexec, which is mounted noexec, so that no program on it may run; move the folder elsewhere, such as into your home folder." \
    "lost-permission|$work/lost/$name|krv2sge cannot start $work/lost/$name/lib/krv2sge, which has lost its permission to run: unpack the folder again with tar -xf."; do
    IFS='|' read -r label place line <<<"$case"
    ln -sfn "$place/krv2sge" "$work/links/$label"
    for shell in "${shells[@]}"; do
        own=
        [ "$label:$shell" != "noexec:busybox sh" ] || own="/lib/krv2sge: Permission denied"
        for launcher in "$place/krv2sge" "$work/links/$label"; do
            shells_own=$own expect_refusal "$label, $shell $launcher, as a player" "$line" \
                runuser -u nobody -- env LC_ALL=C.UTF-8 $shell "$launcher" --version
            shells_own=$own expect_refusal "$label, $shell $launcher, as root" "$line" env LC_ALL=C.UTF-8 $shell "$launcher" --version
        done
    done
done
echo "launcher: $passed passed, 0 failed"
