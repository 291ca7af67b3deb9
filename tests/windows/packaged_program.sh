#!/usr/bin/env bash
# Makes the Windows zip and checks that it holds the program, the DLLs and plugins that it loads,
# and the licences, and nothing else. Then unpacks it into a new Wine prefix and starts the program
# from there, with nothing of the build machine on its path, in an X server of its own: its window
# must appear with its caption, size and frame. Saves a screenshot of it.
set -euo pipefail
cpack=$1
build_dir=$2
windowinfo=$3
windres=$4
screenshot=$5
source "$(dirname "$0")/../desktop/xserver.sh"

work=$(mktemp -d)
mkdir "$work/home"
prefix="$work/prefix"
# As a player's Windows would start it: no WINEPATH, no QT_ variables, nothing of the build's.
clean_wine() {
    env -i HOME="$work/home" PATH=/usr/bin:/bin DISPLAY="${DISPLAY:-}" WINEPREFIX="$prefix" WINEARCH=win64 \
        WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}
cleanup() {
    # Ends every program of this prefix, the editor among them.
    [ -d "$prefix" ] && clean_wine wineserver -k 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

"$cpack" -G ZIP -B "$work" --config "$build_dir/CPackConfig.cmake" >/dev/null
zip="$work/krv2sge-1.0.0.1-windows-x64.zip"
[ -f "$zip" ] || fail "no $(basename "$zip") was made: $(ls "$work")"
folder=$(basename "$zip" .zip)

expected=$(sed "s|^|$folder/|" <<'EOF' | sort
krv2sge.exe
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
EOF
)
files=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
[ "$files" = "$expected" ] || fail "the zip's files differ from those expected:
$(diff <(echo "$expected") <(echo "$files") || true)"

start_xvfb "$work"
clean_wine wineboot --init >"$work/wineboot.log" 2>&1 || fail "no Wine prefix: $(cat "$work/wineboot.log")"
# Windows comes with its fonts, Tahoma among them; Debian's Wine keeps its own stand-ins outside
# the prefixes it makes, and without them the window would fall back on whatever font there is.
cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
unzip -q "$zip" -d "$prefix/drive_c"
program="$prefix/drive_c/$folder/krv2sge.exe"

# The icon and version record that Windows shows for the program file.
resources=$("$windres" -i "$program" -O rc)
# One image for each size a desktop asks for. An image's width and height, in octal (256 as 0),
# begin its entry in the group.
grep -q 'Has 7 elements' <<<"$resources" || fail "krv2sge.exe's icon does not hold 7 images"
for size in 16 24 32 48 64 128 256; do
    octal=$(printf '\\%03o' $((size % 256)))
    grep -qF "\"$octal$octal" <<<"$resources" || fail "krv2sge.exe's icon has no $size x $size image"
done
grep -qx ' FILEVERSION 1, 0, 0, 1' <<<"$resources" || fail "krv2sge.exe's file version is not 1.0.0.1"
clean_wine wine "C:\\$folder\\krv2sge.exe" >"$work/editor.log" 2>&1 &

title="Korvanth II - SGE v1.1"
window=$(find_window "$title" 60) || fail "no window captioned \"$title\" appeared: $(cat "$work/editor.log")"

# What Windows reports of the window, one "name value" a line.
info=$(clean_wine wine "$windowinfo" "$title" | tr -d '\r') || fail "windowinfo found no window captioned \"$title\""
expect() {
    local value
    value=$(awk -v name="$1" '$1 == name { print $2 }' <<<"$info")
    [ "$value" = "$2" ] || fail "$3 ($1 is ${value:-missing}, not $2)"
}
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

save_screenshot "$window" "$screenshot"
echo "packaged program: 1 passed, 0 failed (screenshot in $screenshot)"
