#!/usr/bin/env bash
# Makes the Windows installer and goes through its pages in a new Wine prefix as a player does,
# typing and clicking with xdotool on the real dialogs, which dialogcontrols reads: into a new
# folder, with the desktop shortcut chosen and "Run" unchecked; into the game's folder, which
# holds other files and gets a subfolder of ours, with "Run" checked, which starts the editor;
# and into a folder whose subfolder krv2sge is another's, which is refused on the folder page; a
# desktop shortcut of our name that the player made is left as it is.
# While the editor runs from the copy, the uninstaller's and the installer's pages say so, with
# Retry and Cancel, and Cancel ends them on "Aborted" with every file and the entry as they were;
# with the editor closed, an upgrade and the uninstall through the pages go through. The
# uninstaller is started as Apps starts it, from its entry, and ends only with its pages, with the
# uninstall's status. At 200 % the header's icon is sharp.
set -euo pipefail
source "$(dirname "$0")/installertest.sh"
dialogcontrols=$1
screenshots=$2
runentry=$3

setup_title="Korvanth II - SGE $version Setup"
uninstall_title="Korvanth II - SGE Uninstall"

# start_setup: the installer, on its folder page.
start_setup() {
    clean_wine wine "$installer" >"$work/setup.log" 2>&1 &
    setup_pid=$!
    wait_for "$setup_title " "Choose Install Location"
}

# choose_folder WINDOWS_FOLDER: types it over the folder page's folder, which the page selects
# as it opens, and goes on.
choose_folder() {
    xdotool type --delay 20 "$1"
    press "$setup_title " "&Next >"
}

# install_from_components [desktop-shortcut]: installs from the components page, the desktop
# shortcut chosen where asked, and waits for the last page.
install_from_components() {
    wait_for "$setup_title " "Choose Components"
    # The list has the one choice, selected as the page opens; the space bar ticks it.
    [ "${1:-}" != desktop-shortcut ] || xdotool key space
    press "$setup_title " "&Install"
    wait_for "$setup_title " "Completing Korvanth II - SGE Setup"
    checked "$setup_title " "&Run Korvanth II - SGE" || fail "\"&Run Korvanth II - SGE\" is not checked on the last page"
}

# finish_setup [run]: leaves "Run" checked where asked, else unchecks it, and presses Finish.
finish_setup() {
    [ "${1:-}" = run ] || press "$setup_title " "&Run Korvanth II - SGE"
    press "$setup_title " "&Finish"
    wait "$setup_pid" || fail "the installer ended with status $?"
}

# check_aborted TITLE: the pages end on "Aborted", with nothing that says that they completed.
check_aborted() {
    wait_for "$1 " "$2"
    if controls "$1 " | grep -q '|Completed$'; then
        fail "\"$1\" says Completed after it was aborted"
    fi
}

# start_uninstall: the entry's UninstallString, as Apps starts it, which shows the pages; its
# process in uninstall_pid.
start_uninstall() {
    clean_wine wine "$runentry" UninstallString >"$work/uninstall.log" 2>&1 &
    uninstall_pid=$!
}

# uninstall_ends STATUS: Apps, which waits for the uninstaller, sees it end with STATUS.
uninstall_ends() {
    local status=0
    wait "$uninstall_pid" || status=$?
    [ "$status" = "$1" ] || fail "the uninstall through the pages ended with status $status, not $1: $(cat "$work/uninstall.log")"
}

# uninstall_through_pages: the copy's uninstaller, through its pages, to their end, which is the
# end of the uninstall: it is still waited for on its last page, and everything is gone once it
# has ended.
uninstall_through_pages() {
    start_uninstall
    press "$uninstall_title " "&Uninstall"
    wait_for "$uninstall_title " "Uninstallation Complete"
    kill -0 "$uninstall_pid" 2>/dev/null || fail "the uninstaller ended before its last page was closed"
    press "$uninstall_title " "&Close"
    uninstall_ends 0
    check_uninstalled
}

# editor_runs: whether the copy's program runs in this test's prefix, as the last page starts it.
editor_runs() {
    local pid
    for pid in $(pgrep -f "^${folder//\\/\\\\}\\\\krv2sge\\.exe"); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && return 0
    done
    return 1
}

# Into a new folder, with the desktop shortcut and without running the editor.
copy_in 'C:\Games\Korvanth'
start_setup
choose_folder "$folder"
install_from_components desktop-shortcut
finish_setup
! editor_runs || fail "the editor was started with \"Run\" unchecked"
check_installed
check_shortcut "$desktop_shortcut"
uninstall_through_pages

# Into the game's folder, which holds its own files, one of them named as ours: the copy goes
# into a subfolder of its own, the game's files keep their bytes, and "Run" starts the editor.
game="$prefix/drive_c/krv2"
mkdir -p "$game"
echo "the player's notes" >"$game/notes.txt"
echo "the game's own Qt6Core.dll" >"$game/Qt6Core.dll"
game_files=$(fingerprint "$game")
note_drive
copy_in 'C:\krv2\krv2sge'
start_setup
choose_folder 'C:\krv2'
install_from_components
finish_setup run
find_editor
editor_runs || fail "the editor that \"Run\" started is not the copy's"
[ "$(fingerprint "$game")" = "$game_files" ] || fail "installing into C:\\krv2 changed its files"
check_installed
[ ! -e "$desktop_shortcut" ] || fail "a desktop shortcut was made though it was not chosen"

# While it runs, the uninstaller asks to close it, again on Retry, and Cancel changes nothing.
state=$(copy_state)
running_message="Korvanth II - SGE is running from \"$folder\"; close it, then press Retry."
start_uninstall
press "$uninstall_title " "&Uninstall"
wait_for "$uninstall_title" "$running_message"
press "$uninstall_title" "&Retry"
wait_for "$uninstall_title" "$running_message"
press "$uninstall_title" "Cancel"
check_aborted "$uninstall_title" "Uninstallation Aborted"
press "$uninstall_title " "Cancel"
wait_until_closed "$uninstall_title "
uninstall_ends 2
[ "$(copy_state)" = "$state" ] || fail "the uninstall while the editor ran changed the copy"

# So does an upgrade, whose folder page offers the copy's folder.
start_setup
press "$setup_title " "&Next >"
wait_for "$setup_title " "Choose Components"
press "$setup_title " "&Install"
wait_for "$setup_title" "$running_message"
press "$setup_title" "Cancel"
check_aborted "$setup_title" "Installation Aborted"
press "$setup_title " "Cancel"
wait "$setup_pid" || true
[ "$(copy_state)" = "$state" ] || fail "the upgrade while the editor ran changed the copy"

# Once it is closed, the upgrade and the uninstall go through, and the game's files stay.
stop_editor
start_setup
press "$setup_title " "&Next >"
install_from_components
finish_setup
check_installed
uninstall_through_pages
[ "$(fingerprint "$game")" = "$game_files" ] || fail "uninstalling from C:\\krv2 changed its files"

# A subfolder krv2sge there that is another's is refused on the folder page, which stays.
give_subfolder_to_another "$game"
start_setup
choose_folder 'C:\krv2'
wait_for "$setup_title" "\"C:\\krv2\\krv2sge\" is already used by other files; choose another folder."
press "$setup_title" "OK"
wait_for "$setup_title " "Choose Install Location"
press "$setup_title " "Cancel"
wait "$setup_pid" || true
check_refusal_kept

# A desktop shortcut of our name that the player made is neither replaced nor removed.
mkdir -p "$(dirname "$desktop_shortcut")"
echo "the player's own shortcut" >"$desktop_shortcut"
note_drive
copy_in 'C:\Games\Korvanth'
start_setup
choose_folder "$folder"
install_from_components desktop-shortcut
finish_setup
[ "$(desktop_shortcut_state)" = "$desktop_before" ] || fail "the installer replaced the player's desktop shortcut"
check_installed
uninstall_through_pages

# At 200 %, as a player's Windows may be set, the header's icon is drawn from the icon's image of
# that size: it shows only the colours of that image, on the header's white, where a stretched
# image shows blends between them. The last page's picture, which the page fits to its own size,
# is drawn from an image of twice its size at 100 %: its screenshot is saved with the pages'.
clean_wine wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f >/dev/null
stop_clean_wine
# colours IMAGE GEOMETRY: how many colours the part of the image shows.
colours() { convert "$1" -crop "$2" +repage -unique-colors -format '%w' info:; }
# icon_colours: the colours of the program's icon at 64 x 64, and white.
icon_colours() { convert "$build_dir/resources/icons/64x64/org.example.krv2sge.png" -background white -flatten -unique-colors -format '%w' info:; }
note_drive
copy_in "$default_folder"
start_setup
window=$(find_window "$setup_title " 20) || fail "no pages at 200 %"
save_screenshot "$window" "$screenshots/installer-200-percent.png"
width=$(identify -format '%w' "$screenshots/installer-200-percent.png")
header_icon="80x80+$((width - 100))+12"
(( $(colours "$screenshots/installer-200-percent.png" "$header_icon") <= $(icon_colours) )) \
    || fail "the header's icon at 200 % is stretched: it shows $(colours "$screenshots/installer-200-percent.png" "$header_icon") colours"
press "$setup_title " "&Next >"
install_from_components
save_screenshot "$window" "$screenshots/installer-200-percent-last-page.png"
finish_setup
check_installed
uninstall_through_pages
echo "windows installer pages: 1 passed, 0 failed"
