#!/usr/bin/env bash
# Makes the Windows installer, installs silently in a new Wine prefix, and runs the uninstall
# commands of its entry in Add or Remove Programs as Apps and package tools run them: read from the
# registry, started as they stand and through cmd /c, waited for, their status read at once. While
# the editor runs, the quiet uninstall ends with status 2 and changes nothing; a file that cannot
# be removed ends it with status 2, the copy keeping its uninstaller and entry, as does the
# uninstaller killed part-way; otherwise it ends
# with status 0 once the folder, the shortcuts, the entry and Open With are gone, leaving only
# the uninstaller's own file in a folder of its own under %TEMP%, which its next run removes.
set -euo pipefail
source "$(dirname "$0")/installertest.sh"
runentry=$1
holdfile=$2
dialogcontrols=$3

# entry_status NAME [cmd]: the status of the entry's command NAME, started as it stands or
# through cmd /c, once it has ended.
entry_status() {
    local status=0
    clean_wine wine "$runentry" "$@" >"$work/entry.log" 2>&1 || status=$?
    echo "$status"
}
# expect_entry_status STATUS NAME [cmd]
expect_entry_status() {
    local expected=$1 status
    shift
    status=$(entry_status "$@")
    [ "$status" = "$expected" ] \
        || fail "the entry's $* ended with status $status, not $expected: $(cat "$work/entry.log")"
}

copy_in "$default_folder"
run_to_end "$installer" /S
check_installed

# While the editor runs: status 2, and every file, the entry and the shortcuts as they were.
start_editor
state=$(copy_state)
for way in cmd ""; do
    expect_entry_status 2 QuietUninstallString $way
    [ "$(copy_state)" = "$state" ] || fail "the quiet uninstall ($way) while the editor ran changed the copy"
done
stop_editor

# Once it has ended: status 0, with everything gone by then, through cmd /c and as it stands; the
# second run takes away what the first left.
for way in cmd ""; do
    expect_entry_status 0 QuietUninstallString $way
    check_uninstalled
    run_to_end "$installer" /S
    check_installed
done

# A file that another program keeps in use: status 2, the copy keeping its uninstaller and entry;
# once it is free, status 0.
hold "$installed/LICENSE.txt"
expect_entry_status 2 QuietUninstallString
check_kept "the quiet uninstall that could not remove a file"

# The uninstaller proper killed part-way, on its message that the file cannot be removed, while
# the uninstaller's own file is set aside: that file goes back, and the copy keeps it and its entry.
uninstall_title="Korvanth II - SGE Uninstall"
clean_wine wine "$runentry" UninstallString >"$work/uninstall.log" 2>&1 &
uninstall_pid=$!
press "$uninstall_title " "&Uninstall"
wait_for "$uninstall_title" "Some files could not be removed from \"$folder\"; close any program that uses them and uninstall again."
[ ! -e "$installed/krv2sge-uninstall.exe" ] || fail "the uninstaller's own file was not set aside while it ran"
clean_wine wine taskkill /f /im krv2sge-uninstall-pages.exe >"$work/taskkill.log" 2>&1 \
    || fail "the uninstaller could not be killed: $(cat "$work/taskkill.log")"
status=0
wait "$uninstall_pid" || status=$?
[ "$status" != 0 ] || fail "the killed uninstall ended with status 0"
check_kept "the killed uninstall"
# The plug-ins that NSIS unpacks into %TEMP% stay where it is killed; the uninstall that follows
# must leave no other file.
files_before=$(drive_files)
release
expect_entry_status 0 QuietUninstallString cmd
check_uninstalled

# A copy on another drive than %TEMP%: the uninstaller's file can leave its folder only within its
# drive, so its folder is made, hidden, beside the copy's, and is all that is left there.
mkdir -p "$work/drive-d/Games"
ln -s "$work/drive-d" "$prefix/dosdevices/d:"
echo "the player's own notes" >"$work/drive-d/Games/notes.txt"
note_drive
copy_in 'D:\Games\krv2sge'
run_to_end "$installer" /S "/D=$folder"
check_installed
expect_entry_status 0 QuietUninstallString
check_uninstalled
left=$(cd "$work/drive-d/Games" && find . -type f ! -name notes.txt)
[[ "$left" =~ ^\./krv2sge-uninstall-[0-9]+-[0-9]+\.tmp/krv2sge-uninstall\.exe$ ]] \
    || fail "the uninstall from D:\\Games left there: $left"
[ -f "$work/drive-d/Games/notes.txt" ] || fail "the uninstall from D:\\Games removed the player's notes"
echo "windows installer entry: 1 passed, 0 failed"
