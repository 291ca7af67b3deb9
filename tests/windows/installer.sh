#!/usr/bin/env bash
# Makes the Windows installer and runs it silently in a new Wine prefix, as a player would: the
# zip's files, the Start-menu shortcut and the Add or Remove Programs entry must be there, and the
# program started through the shortcut shows its window. Installs again over that copy, then
# uninstalls silently: nothing of it may be left on the drive or in the registry.
set -euo pipefail
cmake=$1
make_installer=$2
build_dir=$3
version=$4
publisher=$5
source "$(dirname "$0")/../desktop/xserver.sh"
source "$(dirname "$0")/cleanwine.sh"

work=$(mktemp -d)
cleanup() {
    stop_clean_wine
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

installer="$work/krv2sge-$version-windows-x64-setup.exe"
"$cmake" -Dbuild="$build_dir" -Dinstaller="$installer" -P "$make_installer" >/dev/null
staged="$installer.files/root"
[ -f "$staged/krv2sge.exe" ] || fail "the installer's files hold no krv2sge.exe"

start_xvfb "$work"
clean_wine_prefix "$work"

# windows_folder NAME: the Unix path of the folder that the Windows variable NAME names.
windows_folder() {
    realpath -m "$(clean_wine winepath -u "$(clean_wine wine cmd /c echo "%$1%" | tr -d '\r')")"
}
# run_to_end PROGRAM ARGS...: runs it and waits for every program it starts, since the NSIS
# uninstaller goes on from a copy of itself.
run_to_end() {
    clean_wine wine "$@" >"$work/run.log" 2>&1 || fail "wine $* failed: $(cat "$work/run.log")"
    clean_wine wineserver -w
}
drive_files() { (cd "$prefix/drive_c" && find . -type f | sort); }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_key\\krv2sge"
folder="$(clean_wine wine cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')\\Programs\\krv2sge"
installed=$(windows_folder LOCALAPPDATA)/Programs/krv2sge
shortcut="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Korvanth II - SGE.lnk"
files_before=$(drive_files)

# registry_value NAME: the entry's value NAME, as reg shows it.
registry_value() {
    awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +/, ""); print }' <<<"$entry"
}
expect_value() {
    [ "$(registry_value "$1")" = "$2" ] || fail "the entry's $1 is \"$(registry_value "$1")\", not \"$2\""
}

# check_installed: the files, the shortcut and exactly one entry, with what Windows shows of it.
check_installed() {
    diff -r -x uninstall.exe "$staged" "$installed" >"$work/diff.log" \
        || fail "the installed files differ from the zip's: $(cat "$work/diff.log")"
    [ -f "$installed/uninstall.exe" ] || fail "no uninstall.exe was installed"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut \"$(basename "$shortcut")\""
    local entries
    entries=$(clean_wine wine reg query "$uninstall_key" | tr -d '\r' | grep -F 'CurrentVersion\Uninstall\' | sed 's/.*\\//' || true)
    [ "$entries" = krv2sge ] || fail "Add or Remove Programs has the entries \"$entries\", not krv2sge alone"
    entry=$(clean_wine wine reg query "$key" | tr -d '\r')
    expect_value DisplayName "REG_SZ    Korvanth II - SGE"
    expect_value DisplayVersion "REG_SZ    $version"
    expect_value Publisher "REG_SZ    $publisher"
    expect_value DisplayIcon "REG_SZ    $folder\\krv2sge.exe"
    expect_value UninstallString "REG_SZ    \"$folder\\uninstall.exe\""
    expect_value QuietUninstallString "REG_SZ    \"$folder\\uninstall.exe\" /S"
    expect_value NoModify "REG_DWORD    0x1"
    expect_value NoRepair "REG_DWORD    0x1"
    # In KiB, of the files installed: within one for each file of their real size.
    local size files kib
    size=$(( $(registry_value EstimatedSize | awk '{ print $2 }') ))
    files=$(find "$staged" -type f | wc -l)
    kib=$(find "$staged" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d", total / 1024 }')
    (( size >= kib - files && size <= kib + files )) || fail "the entry's EstimatedSize is $size KiB, not about $kib"
}

run_to_end "$installer" /S
check_installed

title="Korvanth II - SGE v1.1"
clean_wine wine start "$(clean_wine winepath -w "$shortcut")" >"$work/editor.log" 2>&1
find_window "$title" 60 >/dev/null || fail "the shortcut started no window captioned \"$title\": $(cat "$work/editor.log")"
stop_clean_wine

run_to_end "$installer" /S
check_installed

run_to_end "$installed/uninstall.exe" /S
[ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu shortcut"
if clean_wine wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left the entry in Add or Remove Programs"
fi
left=$(comm -13 <(echo "$files_before") <(drive_files))
[ -z "$left" ] || fail "the uninstaller left these files: $left"
echo "windows installer: 1 passed, 0 failed"
