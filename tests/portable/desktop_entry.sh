#!/usr/bin/env bash
# The portable folder's install-desktop-entry, run by an ordinary user into a data folder of its
# own, whose name holds a backslash and a t: the entry is valid, GLib loads it, it starts this
# folder's launcher with the file, the icons are there, running it again after the folder has
# moved points the entry at the new place, and --remove leaves the data folder as it was before;
# under dash, bash and busybox sh, with CDPATH and an odd IFS in the environment, from a folder
# whose name holds blanks, quotes, a dollar sign and backslashes, started through a folder that
# links to itself. Someone else's entry or icon is never replaced nor removed, on any run; a folder
# name that an entry cannot hold (a line break, a percent sign, Latin-1), a folder where programs
# cannot run, and a data folder that the user cannot write in are refused in one line before
# anything is made.
set -euo pipefail
folder=$1
work=$(mktemp -d)
noexec="$work/noexec"
trap '! mountpoint -q "$noexec" || umount "$noexec"; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
# as_player DIRECTORY COMMAND...: the command as an ordinary user, from DIRECTORY, with CDPATH
# leading cd astray (to a decoy that holds a folder of the folder's name), a locale that is not C,
# and an IFS that splits at slashes.
as_player() {
    local user=()
    [ "$(id -u)" -ne 0 ] || user=(runuser -u nobody --)
    "${user[@]}" env XDG_DATA_HOME="$data" CDPATH="$work/decoy" IFS=/ LC_ALL=C.UTF-8 \
        sh -c 'cd -- "$1" && shift && exec "$@"' sh "$@"
}
# Every name, kind, mode and content under a folder, to compare before and after.
snapshot() {
    (cd "$1" && find . -printf '%p %y %m\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

id=org.example.krv2sge
sizes="16 24 32 48 64 128 256"
name=$(basename "$folder")
shells=(dash bash "busybox sh")
# A place whose name the entry must quote and escape.
games="$work/My \"Games\" it's \$1 \\back\\slash"
mkdir -p "$games" "$work/decoy/$name"
cp -a "$folder" "$games/"
here="$games/$name"
ln -s . "$work/loop"

# exec_program ENTRY: the program that the entry's command starts, read as a desktop reads it: the
# value's escapes undone (\\ is \), then the quoted argument's (\X is X).
exec_program() {
    sed -n 's/^Exec=//p' "$1" | sed 's/\\\\/\\/g; s/^"\(.*\)" %f$/\1/; s/\\\(.\)/\1/g'
}

# check_entry FOLDER: the entry is valid, starts FOLDER's launcher with one file, and the icons
# of every size are this folder's.
check_entry() {
    local entry="$data/applications/$id.desktop" size
    [ -f "$entry" ] || fail "no $entry"
    desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || true
    [ ! -s "$work/validate.log" ] || fail "desktop-file-validate: $(cat "$work/validate.log")"
    [ "$(grep -c '^Exec=' "$entry")" = 1 ] || fail "the entry has more than one command"
    [ "$(exec_program "$entry")" = "$1/krv2sge" ] || fail "the entry's command $(grep '^Exec=' "$entry") starts $(exec_program "$entry"), not $1/krv2sge"
    grep -q '^Exec=".*" %f$' "$entry" || fail "the entry's command $(grep '^Exec=' "$entry") does not pass one file"
    grep -qx "Icon=$id" "$entry" || fail "the entry's icon"
    glib_loads "$entry" || fail "GLib cannot load the entry: $(grep '^Exec=' "$entry")"
    for size in $sizes; do
        cmp -s "$1/share/icons/hicolor/${size}x$size/apps/$id.png" "$data/icons/hicolor/${size}x$size/apps/$id.png" \
            || fail "no $size x $size icon of this folder's"
    done
}

# glib_loads ENTRY: GLib, which GNOME's menu and file manager use, loads the entry, which it does
# only where the command's program, as the shell would read it, is there to run.
glib_loads() {
    /usr/bin/python3 -c 'import sys
from gi.repository import Gio
sys.exit(Gio.DesktopAppInfo.new_from_filename(sys.argv[1]) is None)' "$1"
}

passed=0
# The data folders' names hold a backslash and a t, which dash's echo would make a tab.
for shell in "${shells[@]}"; do
    for case in new-data-folder data-folder-in-use; do
        data="$work/$case \\t"
        rm -rf "$data"
        mkdir -p "$data"
        if [ "$case" = data-folder-in-use ]; then
            mkdir -p "$data/applications" "$data/icons/hicolor/48x48/apps"
            printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$data/applications/other.desktop"
            printf 'not ours' >"$data/icons/hicolor/48x48/apps/other.png"
        fi
        chown -R nobody "$data" 2>/dev/null || true
        before=$(snapshot "$data")

        as_player "$games" $shell "$name/install-desktop-entry" >/dev/null || fail "$shell, $case: install-desktop-entry failed"
        check_entry "$here"
        # The folder moved elsewhere, and the script run there: the same entry, pointing there.
        mv "$here" "$work/moved"
        here="$work/moved"
        as_player / $shell "$work/loop/loop/moved/install-desktop-entry" >/dev/null \
            || fail "$shell, $case: install-desktop-entry failed after the move"
        check_entry "$here"
        as_player "$here" $shell install-desktop-entry --remove >/dev/null || fail "$shell, $case: --remove failed"
        [ "$(snapshot "$data")" = "$before" ] || fail "$shell, $case: --remove did not leave the data folder as it was:
$(diff <(echo "$before") <(snapshot "$data") || true)"
        mv "$here" "$games/$name"
        here="$games/$name"
        passed=$((passed + 1))
    done
done

# expect_refusal CASE COMMAND...: the command says one line, ends with status 1, and leaves the
# data folder as it was.
expect_refusal() {
    local case=$1 status=0
    shift
    before=$(snapshot "$data")
    as_player "$@" >/dev/null 2>"$work/refusal.log" || status=$?
    [ "$status" = 1 ] || fail "$case: ended with status $status, not 1"
    [ "$(wc -l <"$work/refusal.log")" = 1 ] || fail "$case: the refusal is not one line: $(cat "$work/refusal.log")"
    [ "$(snapshot "$data")" = "$before" ] || fail "$case: the data folder changed:
$(diff <(echo "$before") <(snapshot "$data") || true)"
    passed=$((passed + 1))
}

# A folder name with a line break, which no entry can hold, and a data folder whose applications
# folder the user cannot write in: refused before any icon is made.
data="$work/refused"
mkdir -p "$data"
chown nobody "$data" 2>/dev/null || true
mkdir -p "$work/Line
break"
cp -a "$folder" "$work/Line
break/"
expect_refusal "a folder name with a line break" / sh "$work/Line
break/$name/install-desktop-entry"
for refused in "100% Games" "$(printf 'Spiele f\374r mich')"; do
    mkdir -p "$work/$refused"
    cp -a "$folder" "$work/$refused/"
    expect_refusal "a folder name $refused" / sh "$work/$refused/$name/install-desktop-entry"
done
mkdir -p "$noexec"
mount -t tmpfs -o noexec,mode=755 tmpfs "$noexec"
cp -a "$folder" "$noexec/"
expect_refusal "a folder on a file system mounted noexec" / sh "$noexec/$name/install-desktop-entry"
mkdir -p "$data/applications"
chmod 555 "$data/applications"
expect_refusal "an applications folder that the user cannot write in" / sh "$here/install-desktop-entry"

# An entry of the same name that someone else made is refused, and left as it was, by both.
data="$work/someone-elses"
mkdir -p "$data/applications"
printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n' >"$data/applications/$id.desktop"
chown -R nobody "$data" 2>/dev/null || true
for option in "" --remove; do
    expect_refusal "install-desktop-entry $option over someone else's entry" / sh "$here/install-desktop-entry" $option
done
# An icon of someone else's where one of ours goes, of the same bytes on the first run, is left as
# it is and never taken by --remove; changed by its maker, it is refused by a later run, whose
# entry exists, and kept by --remove.
data="$work/others-icons"
others=$data/icons/hicolor/48x48/apps/$id.png
mkdir -p "${others%/*}"
cp "$here/share/icons/hicolor/48x48/apps/$id.png" "$others"
chown -R nobody "$data" 2>/dev/null || true
before=$(snapshot "$data")
as_player / sh "$here/install-desktop-entry" >/dev/null || fail "install-desktop-entry beside someone else's icon of the same bytes failed"
check_entry "$here"
as_player / sh "$here/install-desktop-entry" --remove >/dev/null || fail "--remove beside someone else's icon failed"
[ "$(snapshot "$data")" = "$before" ] || fail "--remove took someone else's icon of the same bytes, or left something of ours:
$(diff <(echo "$before") <(snapshot "$data") || true)"
as_player / sh "$here/install-desktop-entry" >/dev/null || fail "install-desktop-entry beside someone else's icon failed"
printf 'changed by its maker' >"$others"
expect_refusal "a later run over someone else's icon" / sh "$here/install-desktop-entry"
as_player / sh "$here/install-desktop-entry" --remove >/dev/null || fail "--remove beside someone else's icon failed"
[ "$(cat "$others")" = "changed by its maker" ] || fail "--remove took someone else's icon"
[ ! -e "$data/applications/$id.desktop" ] && [ ! -e "$data/icons/hicolor/64x64/apps/$id.png" ] \
    || fail "--remove left the entry or an icon of ours"
passed=$((passed + 1))
echo "desktop entry: $passed passed, 0 failed"
