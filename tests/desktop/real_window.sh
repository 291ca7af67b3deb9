#!/usr/bin/env bash
# Starts the built editor in a real X server, waits for its window, checks its size, and saves a
# screenshot. Used by the tests and by scripts/screenshot. With --with-save the editor is started
# as a launcher starts it for a file, and must show that save open without changing it.
set -euo pipefail
program=$1
screenshot=$2
with_save=${3:-}
source "$(dirname "$0")/xserver.sh"

make_work_folder

start_xvfb "$work"

arguments=()
caption='Korvanth II - SGE v1.1'
if [ "$with_save" = --with-save ]; then
    head -c 596 /dev/urandom >"$work/slot1.sav"
    cp "$work/slot1.sav" "$work/before.sav"
    arguments=("$work/slot1.sav")
    caption='Korvanth II - SGE - File not been modified'
fi
QT_QPA_PLATFORM=xcb "$program" "${arguments[@]}" >"$work/editor.log" 2>&1 &
editor_pid=$!

window=$(find_window "$caption" 20) \
    || fail "no window captioned \"$caption\" appeared: $(cat "$work/editor.log")"
size=$(x_window_size "$window")
[ "$size" = 297x185 ] || fail "the window's client area is $size, not 297x185"
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the window asks to be in the taskbar"
xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY || fail "the window is no tool window"

save_screenshot "$window" "$screenshot"

kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=
[ -z "$with_save" ] || cmp -s "$work/slot1.sav" "$work/before.sav" || fail "opening the save changed it"
echo "real window: 1 passed, 0 failed (screenshot in $screenshot)"
