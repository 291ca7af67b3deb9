#!/usr/bin/env bash
# Makes the Windows installer and runs it silently in a new Wine prefix, as a player would: the
# zip's files, the Start-menu shortcut and the Add or Remove Programs entry must be there, and the
# program started through the shortcut shows its window. Installs again over that copy, then
# uninstalls silently: nothing of it may be left on the drive or in the registry. Around that, what
# the installer must never do to what is already there: run another program's uninstall.exe,
# replace or remove a file it did not make, install a second copy, or take the shortcut and the
# entry from the copy they point at; and a copy that 1.0.0.1's installer made is found and replaced.
set -euo pipefail
cmake=$1
make_installer=$2
build_dir=$3
version=$4
publisher=$5
makensis=$6
earlier_script=$7
other_uninstaller=$8
source "$(dirname "$0")/../desktop/xserver.sh"
source "$(dirname "$0")/cleanwine.sh"

work=$(mktemp -d)
cleanup() {
    stop_clean_wine
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

# The installer is made while the prefix is.
installer="$work/krv2sge-$version-windows-x64-setup.exe"
"$cmake" -Dbuild="$build_dir" -Dinstaller="$installer" -P "$make_installer" >"$work/make.log" 2>&1 &
making=$!
start_xvfb "$work"
clean_wine_prefix "$work"
wait "$making" || fail "no installer was made: $(cat "$work/make.log")"
staged="$installer.files/root"
[ -f "$staged/krv2sge.exe" ] || fail "the installer's files hold no krv2sge.exe"
# 1.0.0.1's installer, made from its own script with the same files; packed with zlib, which takes
# a tenth of the time of its lzma, since how the files are packed is nothing that is tested here.
earlier_installer="$work/krv2sge-1.0.0.1-earlier-setup.exe"
cat "$installer.files/remove-files.nsh" "$installer.files/remove-folders.nsh" >"$work/remove.nsh"
"$makensis" -V1 -INPUTCHARSET UTF8 "-XSetCompressor /FINAL zlib" "-DFILES=$installer.files/install.nsh" \
    "-DUNFILES=$work/remove.nsh" "-DOUTFILE=$earlier_installer" "$earlier_script" >/dev/null

# unix_path WINDOWS_PATH
unix_path() { realpath -m "$(clean_wine winepath -u "$1")"; }
# windows_folder NAME: the Unix path of the folder that the Windows variable NAME names.
windows_folder() { unix_path "$(clean_wine wine cmd /c echo "%$1%" | tr -d '\r')"; }
# run_to_end PROGRAM ARGS...: runs it and waits for every program it starts, since the NSIS
# uninstaller goes on from a copy of itself.
run_to_end() {
    clean_wine wine "$@" >"$work/run.log" 2>&1 || fail "wine $* failed: $(cat "$work/run.log")"
    clean_wine wineserver -w
}
# refused INSTALLER ARGS...: it must stop with exit status 2, as NSIS does when the script aborts.
refused() {
    local status=0
    clean_wine wine "$@" >"$work/run.log" 2>&1 || status=$?
    clean_wine wineserver -w
    [ "$status" = 2 ] || fail "wine $* ended with status $status, not 2 for a refusal: $(cat "$work/run.log")"
}
drive_files() { (cd "$prefix/drive_c" && find . -type f | sort); }
# fingerprint FOLDER: the name and bytes of every file in it, but for our own subfolder krv2sge.
fingerprint() { (cd "$1" && find . -path ./krv2sge -prune -o -type f -exec sha256sum {} + | sort -k2); }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_key\\krv2sge"
default_folder="$(clean_wine wine cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')\\Programs\\krv2sge"
shortcut="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Korvanth II - SGE.lnk"
files_before=$(drive_files)

# copy_in WINDOWS_FOLDER: the copy that the checks below look at.
copy_in() {
    folder=$1
    installed=$(unix_path "$folder")
}

# registry_value NAME: the entry's value NAME, as reg shows it.
registry_value() {
    awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +/, ""); print }' <<<"$entry"
}
expect_value() {
    [ "$(registry_value "$1")" = "$2" ] || fail "the entry's $1 is \"$(registry_value "$1")\", not \"$2\""
}

# check_installed: the files, the shortcut and exactly one entry, with what Windows shows of it.
check_installed() {
    diff -r -x krv2sge-uninstall.exe "$staged" "$installed" >"$work/diff.log" \
        || fail "the installed files differ from the zip's: $(cat "$work/diff.log")"
    [ -f "$installed/krv2sge-uninstall.exe" ] || fail "no krv2sge-uninstall.exe was installed"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut \"$(basename "$shortcut")\""
    local entries
    # Every entry, with its values: with one entry only, those are its.
    entry=$(clean_wine wine reg query "$uninstall_key" /s | tr -d '\r')
    entries=$(grep -F 'CurrentVersion\Uninstall\' <<<"$entry" | sed 's/.*\\//' || true)
    [ "$entries" = krv2sge ] || fail "Add or Remove Programs has the entries \"$entries\", not krv2sge alone"
    expect_value DisplayName "REG_SZ    Korvanth II - SGE"
    expect_value DisplayVersion "REG_SZ    $version"
    expect_value Publisher "REG_SZ    $publisher"
    expect_value DisplayIcon "REG_SZ    $folder\\krv2sge.exe"
    expect_value InstallLocation "REG_SZ    $folder"
    expect_value UninstallString "REG_SZ    \"$folder\\krv2sge-uninstall.exe\""
    expect_value QuietUninstallString "REG_SZ    \"$folder\\krv2sge-uninstall.exe\" /S"
    expect_value NoModify "REG_DWORD    0x1"
    expect_value NoRepair "REG_DWORD    0x1"
    # In KiB, of the files installed: within one for each file of their real size.
    local size files kib
    size=$(( $(registry_value EstimatedSize | awk '{ print $2 }') ))
    files=$(find "$staged" -type f | wc -l)
    kib=$(find "$staged" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d", total / 1024 }')
    (( size >= kib - files && size <= kib + files )) || fail "the entry's EstimatedSize is $size KiB, not about $kib"
}

start_through_shortcut() {
    local title="Korvanth II - SGE v1.1"
    clean_wine wine start "$(clean_wine winepath -w "$shortcut")" >"$work/editor.log" 2>&1
    find_window "$title" 60 >/dev/null || fail "the shortcut started no window captioned \"$title\": $(cat "$work/editor.log")"
    stop_clean_wine
}

# uninstall: the copy's own uninstaller, silently; nothing of it may be left.
uninstall() {
    run_to_end "$installed/krv2sge-uninstall.exe" /S
    [ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed")"
    [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu shortcut"
    if clean_wine wine reg query "$key" >/dev/null 2>&1; then
        fail "the uninstaller left the entry in Add or Remove Programs"
    fi
    local left
    left=$(comm -13 <(echo "$files_before") <(drive_files))
    [ -z "$left" ] || fail "the uninstaller left these files: $left"
}

# A new install in the default folder, started, installed over, and uninstalled.
copy_in "$default_folder"
run_to_end "$installer" /S
check_installed
start_through_shortcut
run_to_end "$installer" /S
check_installed

# A second copy elsewhere is refused, and the first keeps everything.
refused "$installer" /S '/D=C:\elsewhere'
[ ! -e "$prefix/drive_c/elsewhere" ] || fail "the refused second copy left C:\\elsewhere"
check_installed

# A copy of the folder made by hand, uninstalled, takes nothing from the copy that the shortcut
# and the entry point at.
cp -r "$installed" "$prefix/drive_c/by-hand"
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
files_before=$(drive_files)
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
mkdir "$game/krv2sge"
echo "the other program's notes" >"$game/krv2sge/notes.txt"
game_files=$(fingerprint "$game")
subfolder_files=$(fingerprint "$game/krv2sge")
refused "$installer" /S '/D=C:\game'
[ "$(fingerprint "$game")" = "$game_files" ] || fail "the refused install changed the files of C:\\game"
[ "$(fingerprint "$game/krv2sge")" = "$subfolder_files" ] || fail "the refused install changed C:\\game\\krv2sge"
if clean_wine wine reg query "$key" >/dev/null 2>&1; then
    fail "the refused install made an entry in Add or Remove Programs"
fi
rm -r "$game"

# A copy installed by 1.0.0.1, with its uninstall.exe, is found through its entry and replaced.
copy_in 'C:\Games\krv2sge-1'
run_to_end "$earlier_installer" /S "/D=$folder"
[ -f "$installed/uninstall.exe" ] || fail "1.0.0.1's installer made no uninstall.exe"
run_to_end "$installer" /S
check_installed
uninstall
echo "windows installer: 1 passed, 0 failed"
