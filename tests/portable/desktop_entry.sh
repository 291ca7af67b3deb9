#!/usr/bin/env bash
# The portable folder's install-desktop-entry, run by an ordinary user into a data folder of its
# own: the entry is valid and starts this folder's launcher with the file, the icons are there,
# running it again after the folder has moved points the entry at the new place, and --remove
# leaves the data folder as it was before. Someone else's entry is never replaced.
set -euo pipefail
folder=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
as_player() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- env XDG_DATA_HOME="$data" "$@"
    else
        env XDG_DATA_HOME="$data" "$@"
    fi
}
# Every name, kind, mode and content under a folder, to compare before and after.
snapshot() {
    (cd "$1" && find . -printf '%p %y %m\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

id=org.example.krv2sge
sizes="16 24 32 48 64 128 256"
# A place with a blank and a dollar sign in its name, which the entry must quote.
games="$work/My Games \$1"
mkdir -p "$games"
cp -a "$folder" "$games/"
here="$games/$(basename "$folder")"

# check_entry FOLDER: the entry is valid, starts FOLDER's launcher with one file, and the icons
# of every size are this folder's.
check_entry() {
    local entry="$data/applications/$id.desktop" size
    [ -f "$entry" ] || fail "no $entry"
    desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || true
    [ ! -s "$work/validate.log" ] || fail "desktop-file-validate: $(cat "$work/validate.log")"
    local expected_exec="Exec=\"$(printf '%s' "$1/krv2sge" | sed 's/\$/\\\\$/g')\" %f"
    grep -qxF "$expected_exec" "$entry" || fail "the entry's command is $(grep '^Exec=' "$entry"), not $expected_exec"
    [ "$(grep -c '^Exec=' "$entry")" = 1 ] || fail "the entry has more than one command"
    grep -qx "Icon=$id" "$entry" || fail "the entry's icon"
    for size in $sizes; do
        cmp -s "$1/share/icons/hicolor/${size}x$size/apps/$id.png" "$data/icons/hicolor/${size}x$size/apps/$id.png" \
            || fail "no $size x $size icon of this folder's"
    done
}

for case in new-data-folder data-folder-in-use; do
    data="$work/$case"
    mkdir -p "$data"
    if [ "$case" = data-folder-in-use ]; then
        mkdir -p "$data/applications" "$data/icons/hicolor/48x48/apps"
        printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other\n' >"$data/applications/other.desktop"
        printf 'not ours' >"$data/icons/hicolor/48x48/apps/other.png"
    fi
    chown -R nobody "$data" 2>/dev/null || true
    before=$(snapshot "$data")

    as_player "$here/install-desktop-entry" >/dev/null || fail "$case: install-desktop-entry failed"
    check_entry "$here"
    # The folder moved elsewhere, and the script run there: the same entry, pointing there.
    mv "$here" "$work/moved"
    here="$work/moved"
    as_player "$here/install-desktop-entry" >/dev/null || fail "$case: install-desktop-entry failed after the move"
    check_entry "$here"
    as_player "$here/install-desktop-entry" --remove >/dev/null || fail "$case: --remove failed"
    [ "$(snapshot "$data")" = "$before" ] || fail "$case: --remove did not leave the data folder as it was:
$(diff <(echo "$before") <(snapshot "$data") || true)"
    mv "$here" "$games/$(basename "$folder")"
    here="$games/$(basename "$folder")"
done

# An entry of the same name that someone else made is refused, and left as it was, by both.
data="$work/someone-elses"
mkdir -p "$data/applications"
printf '[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n' >"$data/applications/$id.desktop"
chown -R nobody "$data" 2>/dev/null || true
before=$(snapshot "$data")
for option in "" --remove; do
    if as_player "$here/install-desktop-entry" $option >/dev/null 2>"$work/refusal.log"; then
        fail "install-desktop-entry $option replaced someone else's entry"
    fi
    [ "$(wc -l <"$work/refusal.log")" = 1 ] || fail "the refusal is not one line: $(cat "$work/refusal.log")"
    [ "$(snapshot "$data")" = "$before" ] || fail "install-desktop-entry $option changed someone else's entry"
done
echo "desktop entry: 3 passed, 0 failed"
