#!/usr/bin/env bash
# Makes the Windows zip and checks that it holds the program, the DLLs and plugins that it loads,
# Qt's translations as Debian has them, and the licences, and nothing else. Then unpacks it into a new Wine prefix and starts the program
# from there, with nothing of the build machine on its path, in an X server of its own: its window
# must appear with its caption, size and frame, and it and its message box must be drawn in the
# face that the system draws its own message boxes in. That twice: in a prefix with the Windows
# fonts, and in one as Wine makes it, without them. Saves a screenshot of the first.
set -euo pipefail
cpack=$1
build_dir=$2
windowinfo=$3
fileinfo=$4
windres=$5
screenshot=$6
source "$(dirname "$0")/../desktop/xserver.sh"
source "$(dirname "$0")/cleanwine.sh"

work=$(mktemp -d)
clean_home="$work/home"
mkdir "$clean_home"
prefixes=()
cleanup() {
    # Ends every program of each prefix, the editor among them.
    for prefix in "${prefixes[@]}"; do
        clean_wine wineserver -k 2>/dev/null || true
    done
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

"$cpack" -G ZIP -B "$work" --config "$build_dir/CPackConfig.cmake" >/dev/null
zip="$work/krv2sge-1.0.0.1-windows-x64.zip"
[ -f "$zip" ] || fail "no $(basename "$zip") was made: $(ls "$work")"
folder=$(basename "$zip" .zip)

# Qt's translations are those of Debian's package.
expected=$({ (cd /usr/share/qt6/translations && printf 'translations/%s\n' qtbase_*.qm); cat <<'EOF'; } | sed "s|^|$folder/|" | sort
krv2sge.exe
krv2sge.com
Qt6Core.dll
Qt6Gui.dll
Qt6Widgets.dll
platforms/qwindows.dll
styles/qwindowsvistastyle.dll
libgcc_s_seh-1.dll
libstdc++-6.dll
libwinpthread-1.dll
LICENSE.txt
licences/README.txt
licences/LGPL-3.txt
licences/GPL-3.txt
licences/qt6-base-copyright.txt
licences/gcc-mingw-w64-x86-64-posix-runtime-copyright.txt
licences/mingw-w64-x86-64-dev-copyright.txt
licences/qt6-translations-l10n-copyright.txt
EOF
)
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$files" = "$expected" ] || fail "the zip's files differ from those expected:
$(diff <(echo "$expected") <(echo "$files") || true)"

# The icon and version record that Windows shows for the program file.
program_in_zip="$work/unpacked/$folder/krv2sge.exe"
unzip -q "$zip" "$folder/krv2sge.exe" -d "$work/unpacked"
resources=$("$windres" -i "$program_in_zip" -O rc)
# One image for each size a desktop asks for. An image's width and height, in octal (256 as 0),
# begin its entry in the group.
grep -q 'Has 7 elements' <<<"$resources" || fail "krv2sge.exe's icon does not hold 7 images"
for size in 16 24 32 48 64 128 256; do
    octal=$(printf '\\%03o' $((size % 256)))
    grep -qF "\"$octal$octal" <<<"$resources" || fail "krv2sge.exe's icon has no $size x $size image"
done
grep -qx ' FILEVERSION 1, 0, 0, 1' <<<"$resources" || fail "krv2sge.exe's file version is not 1.0.0.1"

start_xvfb "$work"
title="Korvanth II - SGE v1.1"
about_title="Korvanth II - SGE"
# The middle of the About button, in pixels of the client area at 96 dots per inch.
about_button_x=160
about_button_y=164

# run_in_new_prefix NAME [SCREENSHOT]: makes the Wine prefix NAME, unpacks the zip into it and
# checks the program there. Saves the window's screenshot where one is named.
run_in_new_prefix() {
    run=$1
    prefix="$work/$run"
    prefixes+=("$prefix")
    clean_wine wineboot --init >"$work/$run-wineboot.log" 2>&1 || fail "$run: no Wine prefix: $(cat "$work/$run-wineboot.log")"
    if [ "$run" = with-windows-fonts ]; then
        # Windows comes with its fonts, Tahoma among them; Debian's Wine keeps its own stand-ins
        # outside the prefixes it makes.
        cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
    fi
    unzip -q "$zip" -d "$prefix/drive_c"
    # Qt's font diagnostics name the face of every font it draws with; they change nothing else.
    clean_wine WINEQT_LOGGING_RULES=qt.qpa.fonts.debug=true WINEQT_FORCE_STDERR_LOGGING=1 \
        wine "C:\\$folder\\krv2sge.exe" >"$work/$run-editor.log" 2>&1 &

    check_program_file
    window=$(find_window "$title" 60) || fail "$run: no window captioned \"$title\" appeared: $(cat "$work/$run-editor.log")"
    check_window
    [ -z "${2:-}" ] || save_screenshot "$window" "$2"
    show_about_message
    check_faces
    clean_wine wineserver -k
}

# What Windows reads of the program file: the publisher and copyright that it shows for it, and
# what the manifest declares: Windows 10 and 11, Qt's per-monitor awareness of the screens' dots
# per inch in both its forms, and paths longer than MAX_PATH.
check_program_file() {
    local facts fact value
    facts=$(clean_wine wine "$fileinfo" "C:\\$folder\\krv2sge.exe" | tr -d '\r') || fail "$run: krv2sge.exe has no manifest"
    while IFS='|' read -r fact value; do
        grep -qxF "$fact $value" <<<"$facts" || fail "$run: krv2sge.exe does not give $fact as \"$value\" ($(grep "^$fact " <<<"$facts" || echo "none"))"
    done <<'EOF'
CompanyName|krv2sge developers
LegalCopyright|Copyright (c) 2026 krv2sge developers
dpiAware|true/pm
dpiAwareness|PerMonitorV2
longPathAware|true
supportedOS|{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}
runLevel|asInvoker
EOF
}

# What Windows reports of the window, one "name value" a line.
check_window() {
    info=$(clean_wine wine "$windowinfo" "$title" | tr -d '\r') || fail "$run: windowinfo found no window captioned \"$title\""
    expect dpi 96 "the display is not at 96 dots per inch"
    expect client 297x185 "the window's client area is not 297 x 185"
    expect tool-window yes "the window is no tool window"
    expect taskbar-button no "the window has a taskbar button"
    expect close-box yes "the window has no close box"
    expect minimize-box no "the window has a minimize button"
    expect maximize-box no "the window has a maximize button"
    expect sizing-frame no "the window has a frame for resizing, not the thin frame of a fixed window"
    # Wine draws the tool window's frame itself, so the X window is the whole frame.
    expect frame "$(x_window_size "$window")" "X and Windows disagree on the window's size"
}
reported() {
    awk -v name="$1" '$1 == name { print $2 }' <<<"$info"
}
expect() {
    local value
    value=$(reported "$1")
    [ "$value" = "$2" ] || fail "$run: $3 ($1 is ${value:-missing}, not $2)"
}

# Clicks About and waits for its message. The frame's sides are as wide as its bottom.
show_about_message() {
    local client frame border
    client=$(reported client)
    frame=$(reported frame)
    border=$(( (${frame%x*} - ${client%x*}) / 2 ))
    xdotool mousemove --window "$window" $((border + about_button_x)) \
        $((${frame#*x} - ${client#*x} - border + about_button_y)) click 1
    find_window "$about_title" 20 >/dev/null || fail "$run: no message captioned \"$about_title\" appeared"
    sleep 0.5 # let it finish painting
}

# The window and the message are drawn in the face that the system draws its message boxes in,
# not in a fallback of Qt's own choosing. Windows names faces without regard to case.
check_faces() {
    local face drawn
    face=$(sed -n 's/^message-face //p' <<<"$info" | tr '[:upper:]' '[:lower:]')
    drawn=$(grep -o 'createEngine "[^"]*"' "$work/$run-editor.log" | cut -d'"' -f2 | tr '[:upper:]' '[:lower:]' | sort -u)
    [ -n "$drawn" ] || fail "$run: Qt reported no font that it drew with: $(cat "$work/$run-editor.log")"
    [ "$drawn" = "$face" ] || fail "$run: the program draws in \"$(paste -sd, <<<"$drawn")\", not in \"$face\" as the system does"
}

run_in_new_prefix with-windows-fonts "$screenshot"
run_in_new_prefix as-wine-makes-it
echo "packaged program: 2 passed, 0 failed (screenshot in $screenshot)"
