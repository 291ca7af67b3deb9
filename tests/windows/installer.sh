#!/usr/bin/env bash
# Makes the Windows installer and runs it silently in a new Wine prefix, as a player would: the
# zip's files, the Start-menu shortcut and the Add or Remove Programs entry must be there, and the
# program started through the shortcut shows its window. Installs again over that copy, then
# uninstalls silently: nothing of it may be left on the drive or in the registry. Around that, what
# the installer must never do to what is already there: run another program's uninstall.exe,
# replace or remove a file it did not make, install a second copy, take the shortcut and the entry
# from the copy they point at, or change a copy while the editor runs from it; and a copy that
# 1.0.0.1's installer made is found and replaced. setup.exe and the uninstaller carry the
# program's icon and are aware of the screen's dots per inch. Explorer's Open With offers the
# program for saves, and .sav stays the game's.
set -euo pipefail
source "$(dirname "$0")/installertest.sh"
makensis=$1
earlier_script=$2
other_uninstaller=$3
windres=$4
fileinfo=$5
holdfile=$6

# 1.0.0.1's installer, made from its own script with the same files; packed with zlib, which takes
# a tenth of the time of its lzma, since how the files are packed is nothing that is tested here.
earlier_installer="$work/krv2sge-1.0.0.1-earlier-setup.exe"
cat "$installer.files/remove-files.nsh" "$installer.files/remove-folders.nsh" >"$work/remove.nsh"
"$makensis" -V1 -INPUTCHARSET UTF8 "-XSetCompressor /FINAL zlib" "-DFILES=$installer.files/install.nsh" \
    "-DUNFILES=$work/remove.nsh" "-DOUTFILE=$earlier_installer" "$earlier_script" >/dev/null

# check_program_look PROGRAM: the program's icon, every size of it, the manifest's awareness of
# the screen's dots per inch, so that Windows draws it sharp at 125 and 150 %, and its asking for
# the user's own rights, so that Windows asks for no administrator's.
check_program_look() {
    local resources images info
    resources=$("$windres" -i "$1" -O rc)
    images=$(grep -o 'Has [0-9]* elements' <<<"$resources" || true)
    [ "$images" = "$program_images" ] || fail "$(basename "$1") has the icon images \"$images\", not the program's \"$program_images\""
    info=$(clean_wine wine "$fileinfo" "$(clean_wine winepath -w "$1")" | tr -d '\r') || true
    grep -qxE 'dpiAware true(/pm)?' <<<"$info" || fail "$(basename "$1") is not aware of the screen's dots per inch"
    grep -qx 'runLevel asInvoker' <<<"$info" || fail "$(basename "$1") does not ask to run with the user's own rights"
}
program_images=$("$windres" -i "$staged/krv2sge.exe" -O rc | grep -o 'Has [0-9]* elements')
check_program_look "$installer"

start_through_shortcut() {
    local title="Korvanth II - SGE v1.1"
    clean_wine wine start "$(clean_wine winepath -w "$shortcut")" >"$work/editor.log" 2>&1
    find_window "$title" 60 >/dev/null || fail "the shortcut started no window captioned \"$title\": $(cat "$work/editor.log")"
    stop_clean_wine
}

# uninstall: the copy's own uninstaller, silently; nothing of it may be left.
uninstall() {
    run_to_end "$installed/krv2sge-uninstall.exe" /S
    check_uninstalled
}

# The game has made .sav its own and lists its class among those that open saves: the editor is
# added beside it, and the uninstall leaves it all as it was.
clean_wine wine reg add "$classes\.sav" /ve /d Korvanth2.SaveGame /f >/dev/null
clean_wine wine reg add "$classes\.sav\OpenWithProgids" /v Korvanth2.SaveGame /d "" /f >/dev/null
note_drive

# A new install in the default folder, started, installed over, and uninstalled.
copy_in "$default_folder"
run_to_end "$installer" /S
check_installed
[ "$(registry_default "$classes\.sav")" = Korvanth2.SaveGame ] || fail "the install took .sav from the game"
check_program_look "$installed/krv2sge-uninstall.exe"
check_program_look "$installed/krv2sge-uninstall-pages.exe"
start_through_shortcut
run_to_end "$installer" /S
check_installed

# While the editor runs from the copy, an upgrade and the uninstaller, run in place as an upgrade
# runs it, end with status 2 and change nothing; once it is closed, both go through.
start_editor
state=$(copy_state)
refused "$installer" /S
[ "$(copy_state)" = "$state" ] || fail "the install while the editor ran changed the copy"
refused "$installed/krv2sge-uninstall.exe" /S "_?=$folder"
[ "$(copy_state)" = "$state" ] || fail "the uninstall while the editor ran changed the copy"
stop_editor
run_to_end "$installer" /S
check_installed

# A second copy elsewhere is refused, and the first keeps everything.
refused "$installer" /S '/D=C:\elsewhere'
[ ! -e "$prefix/drive_c/elsewhere" ] || fail "the refused second copy left C:\\elsewhere"
check_installed

# A copy of the folder made by hand, uninstalled, takes nothing from the copy that the shortcut
# and the entry point at; the editor running from it keeps no one from upgrading that copy.
cp -r "$installed" "$prefix/drive_c/by-hand"
start_editor 'C:\by-hand'
clean_wine wine "$installer" /S >"$work/run.log" 2>&1 || fail "the editor running from another folder stopped the upgrade: $(cat "$work/run.log")"
check_installed
stop_editor
run_to_end "$prefix/drive_c/by-hand/krv2sge-uninstall.exe" /S
[ ! -e "$prefix/drive_c/by-hand" ] || fail "the uninstaller left $(find "$prefix/drive_c/by-hand")"
check_installed
start_through_shortcut
uninstall

# A folder of another program's, with its own uninstall.exe and files named as ours are, and an
# entry of ours left from a copy that was deleted by hand, naming that folder. Nothing there may
# be run, replaced or removed: the editor goes into its own subfolder.
game="$prefix/drive_c/game"
mkdir -p "$game/licences" "$game/platforms"
cp "$other_uninstaller" "$game/uninstall.exe"
echo "the other program's marker" >"$game/marker"
for name in LICENSE.txt Qt6Core.dll licences/README.txt platforms/qwindows.dll krv2.exe; do
    echo "the other program's $name" >"$game/$name"
done
game_files=$(fingerprint "$game")
note_drive
clean_wine wine reg add "$key" /v InstallLocation /d 'C:\game' /f >/dev/null
clean_wine wine reg add "$key" /v UninstallString /d '"C:\game\uninstall.exe"' /f >/dev/null
copy_in 'C:\game\krv2sge'
run_to_end "$installer" /S '/D=C:\game'
[ -f "$game/marker" ] || fail "installing into C:\\game ran its uninstall.exe"
[ "$(fingerprint "$game")" = "$game_files" ] || fail "installing into C:\\game changed its files"
check_installed
# Chosen again, the folder holds the copy in its subfolder, which is installed over.
run_to_end "$installer" /S '/D=C:\game'
check_installed
uninstall
[ "$(fingerprint "$game")" = "$game_files" ] || fail "uninstalling from C:\\game changed its files"

# A subfolder krv2sge that is another's too is refused, and nothing there changes.
give_subfolder_to_another "$game"
refused "$installer" /S '/D=C:\game'
check_refusal_kept
rm -r "$game"

# A copy installed by 1.0.0.1, with its uninstall.exe, is found through its entry and replaced.
copy_in 'C:\Games\krv2sge-1'
run_to_end "$earlier_installer" /S "/D=$folder"
[ -f "$installed/uninstall.exe" ] || fail "1.0.0.1's installer made no uninstall.exe"
run_to_end "$installer" /S
check_installed

# A file that another program keeps in use cannot be removed: the uninstall and the upgrade that
# runs it end with status 2, the copy keeping its uninstaller and entry, and go through once it is
# free. So too where 1.0.0.1's uninstaller, which tells no failure, leaves the file and its entry
# goes: the upgrade cannot write the file, and ends with status 2, the copy with the new entry and
# uninstaller.
hold "$installed/LICENSE.txt"
refused "$installed/krv2sge-uninstall.exe" /S "_?=$folder"
check_kept "the uninstall that could not remove a file"
refused "$installer" /S
check_kept "the upgrade that could not remove a file"
release
run_to_end "$installer" /S
check_installed
uninstall
copy_in 'C:\Games\krv2sge-1'
run_to_end "$earlier_installer" /S "/D=$folder"
hold "$installed/LICENSE.txt"
refused "$installer" /S
check_kept "the upgrade that could not write a file"
release
run_to_end "$installer" /S
check_installed
uninstall
echo "windows installer: 1 passed, 0 failed"
