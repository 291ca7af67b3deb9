#!/usr/bin/env bash
# The portable folder's install-desktop-entry, run by an ordinary user into a data folder of its
# own, whose name holds a backslash and a t: the entry is valid, GLib and KDE load it and read it
# alike, it starts this
# folder's launcher with the file, the icons are there, running it again after the folder has
# moved points the entry at the new place, and --remove leaves the data folder as it was before;
# under dash, bash and busybox sh, with CDPATH and an odd IFS in the environment, from a folder
# whose name holds blanks, quotes, a dollar sign and backslashes, started through a folder that
# links to itself, and from folders whose names hold what the format, GLib or KDE make something
# of. Someone else's entry or icon is never replaced nor removed, on any run; a folder name that
# an entry cannot hold (a line break, a percent sign, an equals sign, Latin-1), a folder where programs
# cannot run, and a data folder that the user cannot write in are refused in one line before
# anything is made.
set -euo pipefail
folder=$1
work=$(mktemp -d)
noexec="$work/noexec"
trap '! mountpoint -q "$noexec" || umount "$noexec"; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
# KDE's reader of desktop entries, built for this test against the KDE Frameworks that Plasma uses.
cmake -S "$(dirname "${BASH_SOURCE[0]}")/kde-loader" -B "$work/kde-loader" -G Ninja >/dev/null
cmake --build "$work/kde-loader" >/dev/null
mkdir -m 700 "$work/runtime"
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
    glib_record "$entry" >"$work/glib.record" || fail "GLib cannot load the entry: $(grep '^Exec=' "$entry")"
    kde_loads "$entry" "$1"
    grep '^key ' "$work/kde.log" | diff - "$work/glib.record" >/dev/null \
        || fail "KDE reads the entry's own keys otherwise than GLib: $(grep '^key ' "$work/kde.log" | diff - "$work/glib.record")"
    for size in $sizes; do
        cmp -s "$1/share/icons/hicolor/${size}x$size/apps/$id.png" "$data/icons/hicolor/${size}x$size/apps/$id.png" \
            || fail "no $size x $size icon of this folder's"
    done
}

# glib_record ENTRY: GLib, which GNOME's menu and file manager use, loads the entry, which it does
# only where the command's program, as the shell would read it, is there to run; prints the keys
# of the entry's own record as GLib reads them, a "key NAME VALUE" line each, sorted.
glib_record() {
    /usr/bin/python3 -c 'import sys
from gi.repository import Gio, GLib
if Gio.DesktopAppInfo.new_from_filename(sys.argv[1]) is None:
    sys.exit(1)
entry = GLib.KeyFile()
entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
keys, _ = entry.get_keys("Desktop Entry")
for key in sorted(key for key in keys if key.startswith("X-Krv2sge-")):
    try:
        print("key", key, entry.get_string("Desktop Entry", key))
    except GLib.Error as error:
        print("key", key, "that GLib cannot read:", error.message)' "$1"
}

# kde_loads ENTRY FOLDER: KDE's loader, as Plasma's menu reads the entry and starts it, reads it
# without a complaint, starts FOLDER's launcher with the one file, finds the icon of every size
# where this script put it, and reads the entry's record of the folder as FOLDER.
kde_loads() {
    local size expected
    expected=$(printf 'command %s\n' "$2/krv2sge" "$work/slot 1.sav"
               for size in $sizes; do printf 'icon %s %s\n' "$size" "$data/icons/hicolor/${size}x$size/apps/$id.png"; done
               printf 'key X-Krv2sge-Folder %s\n' "$2")
    env QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$work/kde-config" \
        XDG_CACHE_HOME="$work/kde-cache" XDG_RUNTIME_DIR="$work/runtime" \
        "$work/kde-loader/kde-loader" "$1" "$work/slot 1.sav" $sizes >"$work/kde.log" 2>"$work/kde.errors" \
        || fail "KDE cannot load the entry: $(cat "$work/kde.errors")"
    ! grep -q '^kf\.config' "$work/kde.errors" || fail "KDE complains of the entry: $(cat "$work/kde.errors")"
    [ "$(grep -v '^key X-Krv2sge-Made-' "$work/kde.log")" = "$expected" ] \
        || fail "KDE reads the entry otherwise: $(diff <(echo "$expected") <(grep -v '^key X-Krv2sge-Made-' "$work/kde.log") || true)"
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

# Folder names that hold what the format, GLib or KDE make something of: a command in backticks,
# backslashes before letters that an escape begins with (\s is a blank, \x41 an A for KDE), a
# backslash at the end, a semicolon, a hash, brackets and a tilde, letters beyond ASCII and a
# blank at the end. Each is accepted, and read alike by both as this folder.
data="$work/accepted"
for accepted in 'a `command`' 'KDE\x41 \s escapes' 'ends in a backslash\' 'semi;colon #hash [group] ~tilde' \
    'Spiele für mich' 'a blank at the end '; do
    rm -rf "$data"
    mkdir -p "$data" "$work/names/$accepted"
    chown nobody "$data" 2>/dev/null || true
    cp -a "$folder" "$work/names/$accepted/"
    as_player / sh "$work/names/$accepted/$name/install-desktop-entry" >/dev/null || fail "a folder name $accepted: install-desktop-entry failed"
    check_entry "$work/names/$accepted/$name"
    as_player / sh "$work/names/$accepted/$name/install-desktop-entry" --remove >/dev/null || fail "a folder name $accepted: --remove failed"
    [ -z "$(find "$data" -mindepth 1)" ] || fail "a folder name $accepted: --remove left $(find "$data" -mindepth 1)"
    passed=$((passed + 1))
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
for refused in "100% Games" "Games=old" "$(printf 'Spiele f\374r mich')"; do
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
