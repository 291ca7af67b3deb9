# Shared by the installer's tests: the installer made from the build, a new Wine prefix on an X
# server of its own, the copy that the checks look at, and what a player sees of it: its files,
# its shortcuts and its entry in Add or Remove Programs. Sourced, with the arguments of the test:
# CMAKE MAKE_INSTALLER BUILD_DIR VERSION PUBLISHER WEBSITE SHORTCUTINFO.
cmake=$1
make_installer=$2
build_dir=$3
version=$4
publisher=$5
website=$6
shortcutinfo=$7
shift 7
source "$(dirname "${BASH_SOURCE[0]}")/../desktop/xserver.sh"
source "$(dirname "${BASH_SOURCE[0]}")/cleanwine.sh"
# A step of the test script that ends it through set -e, with its words sent elsewhere, still
# names itself.
trap 'echo "FAIL: ${BASH_SOURCE[0]##*/} line $LINENO: $BASH_COMMAND ended with status $?" >&2' ERR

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
# refused PROGRAM ARGS...: it must stop with exit status 2, as NSIS does when the script aborts.
refused() {
    local status=0
    clean_wine wine "$@" >"$work/run.log" 2>&1 || status=$?
    [ "$status" = 2 ] || fail "wine $* ended with status $status, not 2 for a refusal: $(cat "$work/run.log")"
}
drive_files() { (cd "$prefix/drive_c" && find . -type f | sort); }
# fingerprint FOLDER: the name and bytes of every file in it, but for our own subfolder krv2sge.
fingerprint() { (cd "$1" && find . -path ./krv2sge -prune -o -type f -exec sha256sum {} + | sort -k2); }

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
key="$uninstall_key\\krv2sge"
default_folder="$(clean_wine wine cmd /c echo '%LOCALAPPDATA%' | tr -d '\r')\\Programs\\krv2sge"
shortcut="$(windows_folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Korvanth II - SGE.lnk"
desktop_shortcut="$(windows_folder USERPROFILE)/Desktop/Korvanth II - SGE.lnk"
description="Change the gold, wood and oil of the players in a Korvanth II saved game"
editor_title="Korvanth II - SGE v1.1"
classes='HKCU\Software\Classes'
# save_type_state: what the registry says of .sav, the game's class for saves among it.
save_type_state() { clean_wine wine reg query "$classes\.sav" /s 2>&1 | tr -d '\r' || true; }
# desktop_shortcut_state: the bytes of the desktop's shortcut of our name, or "none".
desktop_shortcut_state() { sha256sum <"$desktop_shortcut" 2>/dev/null || echo none; }
# note_drive: what is on the drive before an install, which the uninstall must leave as it was.
note_drive() {
    files_before=$(drive_files)
    desktop_before=$(desktop_shortcut_state)
    save_type_before=$(save_type_state)
}
note_drive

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

# check_shortcut LINK: it starts the copy's program in the copy's folder, and describes it.
check_shortcut() {
    local info
    info=$(clean_wine wine "$shortcutinfo" "$(clean_wine winepath -w "$1")" | tr -d '\r') \
        || fail "Windows cannot read the shortcut \"$1\""
    grep -qxF "target $folder\\krv2sge.exe" <<<"$info" || fail "the shortcut $1 does not start $folder\\krv2sge.exe: $info"
    grep -qxF "folder $folder" <<<"$info" || fail "the shortcut $1 does not start the program in $folder: $info"
    grep -qxF "description $description" <<<"$info" || fail "the shortcut $1 has not the program's description: $info"
}

# registry_default KEY: the data of the key's default value, or nothing where there is none.
registry_default() {
    clean_wine wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '$1 == "(Default)" { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
# has_registry_value KEY NAME
has_registry_value() { clean_wine wine reg query "$1" /v "$2" >/dev/null 2>&1; }

# check_open_with: Explorer's Open With offers the copy's program for saves, beside the game.
check_open_with() {
    local command="\"$folder\\krv2sge.exe\" \"%1\""
    local key
    for key in "$classes\Applications\krv2sge.exe" "$classes\krv2sge.sav"; do
        [ "$(registry_default "$key\shell\open\command")" = "$command" ] \
            || fail "$key does not open a save with $command: $(registry_default "$key\shell\open\command")"
    done
    has_registry_value "$classes\Applications\krv2sge.exe\SupportedTypes" .sav || fail "the program's SupportedTypes lack .sav"
    has_registry_value "$classes\.sav\OpenWithProgids" krv2sge.sav || fail ".sav's OpenWithProgids lack krv2sge.sav"
}

# check_installed: the files, the shortcut and exactly one entry, with what Windows shows of it.
check_installed() {
    diff -r -x krv2sge-uninstall.exe -x krv2sge-uninstall-pages.exe "$staged" "$installed" >"$work/diff.log" \
        || fail "the installed files differ from the zip's: $(cat "$work/diff.log")"
    cmp -s "$build_dir/krv2sge-uninstall.exe" "$installed/krv2sge-uninstall.exe" \
        || fail "the installed krv2sge-uninstall.exe is not the build's"
    [ -f "$installed/krv2sge-uninstall-pages.exe" ] || fail "no krv2sge-uninstall-pages.exe was installed"
    [ -f "$shortcut" ] || fail "no Start-menu shortcut \"$(basename "$shortcut")\""
    check_shortcut "$shortcut"
    local entries
    # Every entry, with its values: with one entry only, those are its.
    entry=$(clean_wine wine reg query "$uninstall_key" /s | tr -d '\r')
    entries=$(grep -F 'CurrentVersion\Uninstall\' <<<"$entry" | sed 's/.*\\//' || true)
    [ "$entries" = krv2sge ] || fail "Add or Remove Programs has the entries \"$entries\", not krv2sge alone"
    check_open_with
    expect_value DisplayName "REG_SZ    Korvanth II - SGE"
    expect_value DisplayVersion "REG_SZ    $version"
    expect_value Publisher "REG_SZ    $publisher"
    expect_value DisplayIcon "REG_SZ    $folder\\krv2sge.exe"
    expect_value InstallLocation "REG_SZ    $folder"
    expect_value UninstallString "REG_SZ    \"$folder\\krv2sge-uninstall.exe\""
    expect_value QuietUninstallString "REG_SZ    \"$folder\\krv2sge-uninstall.exe\" /S"
    expect_value URLInfoAbout "REG_SZ    $website"
    expect_value HelpLink "REG_SZ    $website"
    expect_value NoModify "REG_DWORD    0x1"
    expect_value NoRepair "REG_DWORD    0x1"
    # In KiB, of the files installed with the uninstaller that runs NSIS's: within one for each
    # file of their real size.
    local size files kib
    size=$(( $(registry_value EstimatedSize | awk '{ print $2 }') ))
    files=$(( $(find "$staged" -type f | wc -l) + 1 ))
    kib=$(find "$staged" "$build_dir/krv2sge-uninstall.exe" -type f -printf '%s\n' | awk '{ total += $1 } END { printf "%d", total / 1024 }')
    (( size >= kib - files && size <= kib + files )) || fail "the entry's EstimatedSize is $size KiB, not about $kib"
}

# The one file that an uninstall through krv2sge-uninstall.exe leaves: that program's own, in the
# folder of its last run, which the next run removes.
launcher_left='^\./users/[^/]+/Temp/krv2sge-uninstall-[0-9]+-[0-9]+\.tmp/krv2sge-uninstall\.exe$'

# check_uninstalled: nothing of the copy is left on the drive or in the registry.
check_uninstalled() {
    [ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed")"
    [ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu shortcut"
    [ "$(desktop_shortcut_state)" = "$desktop_before" ] || fail "the uninstaller left or changed the desktop shortcut"
    if clean_wine wine reg query "$key" >/dev/null 2>&1; then
        fail "the uninstaller left the entry in Add or Remove Programs"
    fi
    local class
    for class in Applications\\krv2sge.exe krv2sge.sav; do
        if clean_wine wine reg query "$classes\\$class" >/dev/null 2>&1; then
            fail "the uninstaller left $classes\\$class"
        fi
    done
    [ "$(save_type_state)" = "$save_type_before" ] || fail "the uninstaller left .sav otherwise than it was: $(save_type_state)"
    local left
    left=$(comm -13 <(echo "$files_before") <(drive_files) | grep -Ev "$launcher_left" || true)
    [ -z "$left" ] || fail "the uninstaller left these files: $left"
    local launchers
    launchers=$(drive_files | grep -E "$launcher_left" || true)
    (( $(grep -c . <<<"$launchers") <= 1 )) || fail "the uninstaller's earlier runs left their folders: $launchers"
    [ -z "$launchers" ] || cmp -s "$build_dir/krv2sge-uninstall.exe" "$prefix/drive_c/$launchers" \
        || fail "the uninstaller left $launchers, which is not its launcher"
}

# check_kept WHAT: after WHAT failed part-way, the copy still has its uninstaller and its entry.
check_kept() {
    cmp -s "$build_dir/krv2sge-uninstall.exe" "$installed/krv2sge-uninstall.exe" \
        || fail "$1 left the copy without its uninstaller"
    [ -f "$installed/krv2sge-uninstall-pages.exe" ] || fail "$1 left the copy without krv2sge-uninstall-pages.exe"
    [ "$(clean_wine wine reg query "$key" /v InstallLocation | tr -d '\r' | awk '$1 == "InstallLocation" { print $3 }')" = "$folder" ] \
        || fail "$1 left the copy without its entry"
}

# hold FILE: another program keeps the file open, shared with no one, until release, which
# returns once the file is free; holdfile is set by the test that sources this.
hold() {
    mkfifo "$work/hold-input"
    clean_wine wine "$holdfile" "$(clean_wine winepath -w "$1")" <"$work/hold-input" >"$work/hold.log" 2>&1 &
    holder=$!
    exec {hold_input}>"$work/hold-input"
    until grep -q held "$work/hold.log"; do
        kill -0 "$holder" 2>/dev/null || fail "the file $1 could not be held: $(cat "$work/hold.log")"
        sleep 0.1
    done
}
release() {
    exec {hold_input}>&-
    wait "$holder" || fail "the file could not be let go: $(cat "$work/hold.log")"
    rm "$work/hold-input"
}

# copy_state: every file of the copy with its bytes, the shortcuts and the entry, to compare.
copy_state() {
    fingerprint "$installed"
    ls "$shortcut" "$desktop_shortcut" 2>/dev/null || true
    clean_wine wine reg query "$key" /s 2>&1 | tr -d '\r'
}

# give_subfolder_to_another FOLDER: a subfolder krv2sge there that holds another program's file,
# which an install into FOLDER must refuse; check_refusal_kept then finds nothing there changed.
give_subfolder_to_another() {
    taken=$1
    mkdir "$taken/krv2sge"
    echo "the other program's notes" >"$taken/krv2sge/notes.txt"
    taken_files=$(fingerprint "$taken")
    subfolder_files=$(fingerprint "$taken/krv2sge")
}
check_refusal_kept() {
    [ "$(fingerprint "$taken")" = "$taken_files" ] || fail "the refused install changed the files of $taken"
    [ "$(fingerprint "$taken/krv2sge")" = "$subfolder_files" ] || fail "the refused install changed $taken/krv2sge"
    if clean_wine wine reg query "$key" >/dev/null 2>&1; then
        fail "the refused install made an entry in Add or Remove Programs"
    fi
}

# start_editor [WINDOWS_FOLDER]: the program of the copy, or of the folder named, until its window
# shows; its process in editor_pid.
start_editor() {
    clean_wine wine "${1:-$folder}\\krv2sge.exe" >"$work/editor.log" 2>&1 &
    find_editor
}
# find_editor: the editor's window, which must show, and its process.
find_editor() {
    local window
    window=$(find_window "$editor_title" 60) || fail "no window captioned \"$editor_title\" appeared: $(cat "$work/editor.log" 2>/dev/null)"
    editor_pid=$(xdotool getwindowpid "$window")
}
# stop_editor: ends the editor and waits until its process, and with it its files and mutex, are gone.
stop_editor() {
    kill "$editor_pid"
    while kill -0 "$editor_pid" 2>/dev/null; do sleep 0.1; done
}

# The pages and message boxes, for the tests that drive them as a player does; dialogcontrols is
# set by the test that sources this.

# controls TITLE: the controls of the windows captioned TITLE, top down (dialogcontrols.cpp). The
# pages' window is captioned with a blank after its message boxes' caption. Wine reads the title,
# and the texts are read, in UTF-8.
controls() { clean_wine LC_ALL=C.UTF-8 wine "$dialogcontrols" "$1" 2>/dev/null | tr -d '\r' || true; }

# shows TITLE TEXT: whether a control of TITLE's windows says TEXT, taken as it is (awk -v would
# read the backslashes of a folder's name as escapes).
shows() { controls "$1" | text=$2 awk -F'|' '$6 == ENVIRON["text"] { found = 1 } END { exit !found }'; }

# wait_for TITLE TEXT: until a control of TITLE's windows says TEXT, as it does once a page or
# message has come.
wait_for() {
    local _
    for _ in $(seq 300); do
        shows "$1" "$2" && return 0
        sleep 0.2
    done
    fail "no window captioned \"$1\" came to say \"$2\": $(controls "$1")"
}

# press TITLE LABEL: clicks the button LABEL of the one of TITLE's windows that takes clicks, once
# it does, where a player's pointer would.
press() {
    local place _
    for _ in $(seq 300); do
        place=$(controls "$1" | awk -F'|' -v label="$2" '
            /^window / { usable = $0 == "window 1"; next }
            usable && $1 == "Button" && $3 == 1 && $6 == label { print $4, $5; exit }')
        if [ -n "$place" ]; then
            # shellcheck disable=SC2086 # the two numbers of the place
            xdotool mousemove $place click 1
            return 0
        fi
        sleep 0.2
    done
    fail "no button \"$2\" to press in \"$1\": $(controls "$1")"
}

# checked TITLE LABEL: whether the check box LABEL is checked.
checked() { controls "$1" | awk -F'|' -v label="$2" '$1 == "Button" && $6 == label { state = $2 } END { exit state != 1 }'; }

# wait_until_closed TITLE: until no window is captioned TITLE.
wait_until_closed() {
    local _
    for _ in $(seq 300); do
        clean_wine LC_ALL=C.UTF-8 wine "$dialogcontrols" "$1" >/dev/null 2>&1 || return 0
        sleep 0.2
    done
    fail "the window \"$1\" stayed open"
}
