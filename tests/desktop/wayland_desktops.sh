#!/usr/bin/env bash
# The built editor on the Wayland desktops that players have, each compositor nested in an X
# server of the test's own as a player's session starts it, with XWayland: weston, GNOME's mutter,
# KDE's kwin and sway, and weston without XWayland, as weston starts unless told otherwise. On
# each the window, the About box and the Load dialog must have a frame: the compositor's own where
# it offers one (kwin, sway), the desktop's window manager's through XWayland where it offers none
# (mutter), and the editor's own title bar on weston, whose X11 window manager gives a tool window
# no keyboard focus; there its caption moves the window, the Load dialog's corner resizes it, its
# close box ends the editor, and a decoration that the player names stands. Each of them is saved
# as a screenshot in SCREENSHOT_DIR, for a person to look at.
# Usage: wayland_desktops.sh PROGRAM SCREENSHOT_DIR
set -euo pipefail
# In namespaces of its own the test's X servers are alone: no other X server of the machine, nor
# a socket that one left behind, can take their display numbers or be taken for theirs.
if [ "$(id -u)" -eq 0 ] && [ -z "${KRV2SGE_OWN_X_SOCKETS:-}" ]; then
    exec unshare --mount --net -- env KRV2SGE_OWN_X_SOCKETS=1 bash "$0" "$@"
fi
if [ -n "${KRV2SGE_OWN_X_SOCKETS:-}" ]; then
    mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
fi
# Nothing of the caller's desktop reaches the compositors or the editor.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY XDG_SESSION_TYPE XAUTHORITY
program=$(realpath "$1")
screenshots=$2
here=$(dirname "$0")
source "$here/xserver.sh"
source "$here/wayland.sh"
# sway refuses to run as root: it runs as an ordinary user, as a player runs it.
as_player() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

make_work_folder
chmod 755 "$work"
trap 'stop_compositor; stop_session_bus; remove_work_folder' EXIT
mkdir -p "$screenshots"
head -c 596 /dev/urandom >"$work/slot1.sav"
caption='Korvanth II - SGE - File not been modified'
about_caption='Korvanth II - SGE'
dialog_caption='Please find your Savegame.'

# Set by each compositor's start: its Wayland socket and runtime folder, its XWayland's display
# and the file that lets a client on it in, and which frame the editor's windows must get.
socket=
runtime=
xwayland=
xauthority=
frame=

# new_runtime DESKTOP: the runtime folder of the session.
new_runtime() {
    runtime="$work/runtime-$1"
    mkdir -m 700 "$runtime"
    ls /tmp/.X11-unix >"$work/x-sockets-before"
}

# find_xwayland: the display of the compositor's XWayland, the X socket that it made, and the
# authority file that it made for it, if any.
find_xwayland() {
    local sockets
    for _ in $(seq 100); do
        sockets=$(ls /tmp/.X11-unix | grep -vxF -f "$work/x-sockets-before" || true)
        [ -n "$sockets" ] && break
        sleep 0.1
    done
    [ -n "$sockets" ] || fail "$desktop: no XWayland display: $(tail -n 5 "$work/compositor.log")"
    xwayland=:$(basename "$(head -n 1 <<<"$sockets")" | tr -d X)
    xauthority=$(find "$runtime" -maxdepth 1 -type f -name '*auth*' | head -n 1)
}

start_weston() {
    new_runtime "$desktop"
    socket=weston-test
    printf '[shell]\npanel-position=none\n' >"$work/weston.ini"
    XDG_RUNTIME_DIR=$runtime weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
        --socket=$socket --width=${output_size%x*} --height=${output_size#*x} --idle-time=0 "$@" \
        >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    wait_for_file "$runtime/$socket" weston
}

start_weston_xwayland() {
    start_weston --xwayland
    find_xwayland
    frame=own
}

start_weston_alone() {
    start_weston
    xwayland=
    xauthority=
    frame=own
}

start_mutter() {
    new_runtime "$desktop"
    socket=mutter-test
    XDG_RUNTIME_DIR=$runtime mutter --nested --wayland --wayland-display=$socket >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    wait_for_file "$runtime/$socket" mutter
    find_xwayland
    frame=window-manager
}

# Debian's kwin_wayland holds a capability that a container may not grant; a copy holds none. KWin
# knows itself by its name.
start_kwin() {
    new_runtime "$desktop"
    socket=kwin-test
    mkdir -p "$work/kwin"
    cp "$(command -v kwin_wayland)" "$work/kwin/kwin_wayland"
    XDG_RUNTIME_DIR=$runtime "$work/kwin/kwin_wayland" --x11-display "$DISPLAY" --socket $socket --xwayland \
        --width ${output_size%x*} --height ${output_size#*x} >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    wait_for_file "$runtime/$socket" kwin
    find_xwayland
    frame=compositor
}

start_sway() {
    new_runtime "$desktop"
    [ "$(id -u)" -ne 0 ] || chown nobody "$runtime"
    printf 'output * resolution %s bg #3a6ea5 solid_color\nxwayland enable\n' "$output_size" >"$work/sway.conf"
    chmod 644 "$work/sway.conf"
    as_player env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" DISPLAY="$DISPLAY" \
        WLR_BACKENDS=x11 WLR_RENDERER=pixman sway --config "$work/sway.conf" >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    # Ended through runuser, which passes the signal on; sway names its socket itself.
    wait_for_file "$runtime/wayland-*.lock" sway
    socket=$(basename "$(ls "$runtime"/wayland-*.lock)" .lock)
    wait_for_file "$runtime/$socket" sway
    find_xwayland
    frame=compositor
}

# start_editor [VARIABLE=VALUE...]: the editor as the session starts it, with nothing else in the
# environment that picks its platform, and its Wayland requests traced. Qt's Wayland client and
# libxkbcommon leave memory to the system at the end, which would be a sanitizer build's status.
start_editor() {
    editor_log="$work/$desktop-editor.log"
    env "$@" ASAN_OPTIONS=detect_leaks=0 XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$socket \
        DISPLAY="$xwayland" XAUTHORITY="$xauthority" WAYLAND_DEBUG=client \
        "$program" "$work/slot1.sav" >"$editor_log" 2>&1 &
    editor_pid=$!
}

editor_said() { grep -v '^\[ *[0-9.]*\] ' "$editor_log" | tail -n 20; }

# editor_plugins DIR: the plugins that the editor has loaded from Qt's plugin folder DIR, each once.
editor_plugins() {
    awk -v dir="/$1/" 'index($6, dir) { sub(/.*\//, "", $6); print $6 }' "/proc/$editor_pid/maps" | sort -u
}

# expect_loaded DIR PLUGIN WHAT: the editor has loaded that plugin from DIR, its WHAT, and no other.
expect_loaded() {
    local loaded
    for _ in $(seq 100); do
        loaded=$(editor_plugins "$1" 2>/dev/null) && [ -n "$loaded" ] && break
        sleep 0.1
    done
    [ "$loaded" = "$2" ] || fail "$desktop: the editor loaded ${loaded:-no plugin} as its $3, not $2: $(editor_said)"
}

# on_xwayland COMMAND...: the command as a client of the compositor's XWayland.
on_xwayland() { DISPLAY=$xwayland XAUTHORITY=$xauthority "$@"; }

# x_frame_top WINDOW: how much higher than the window is the frame that the window manager has
# put it in, its title bar and border; 0 while it has none.
x_frame_top() {
    local tree parent
    tree=$(on_xwayland xwininfo -tree -id "$1")
    if grep -q '^ *Parent window id: .*(the root window)' <<<"$tree"; then
        echo 0
        return
    fi
    parent=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
    echo $(($(on_xwayland xwininfo -id "$parent" | awk '/^ *Height:/ { print $2 }') \
            - $(on_xwayland xwininfo -id "$1" | awk '/^ *Height:/ { print $2 }')))
}

# expect_x_frame CAPTION WHAT: on XWayland, a window with that caption appears and the desktop's
# window manager frames it, with neither minimise nor maximise where it says what it allows.
expect_x_frame() {
    local window top actions
    window=$(on_xwayland find_window "$1" 30) \
        || fail "$desktop: no $2 captioned \"$1\" on XWayland: $(editor_said)"
    for _ in $(seq 100); do
        top=$(x_frame_top "$window")
        [ "${top:-0}" -gt 0 ] && break
        sleep 0.1
    done
    [ "${top:-0}" -gt 0 ] || fail "$desktop: the window manager does not frame the $2"
    actions=$(on_xwayland xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
    ! grep -qE 'MINIMIZE|MAXIMIZE' <<<"$actions" || fail "$desktop: the $2 may be minimised or maximised: $actions"
}

# expect_wayland_frame CAPTION WHAT COUNT: the editor has given COUNT windows their captions, the
# last one CAPTION, and the compositor frames each, or else Qt does.
expect_wayland_frame() {
    local titles
    for _ in $(seq 300); do
        titles=$(wayland_titles "$editor_log")
        [ "$(wc -l <<<"$titles")" -ge "$3" ] && [ "$(tail -n 1 <<<"$titles")" = "$1" ] && break
        sleep 0.1
    done
    [ "$(tail -n 1 <<<"$titles")" = "$1" ] || fail "$desktop: no $2 captioned \"$1\": $(editor_said)"
    if [ "$frame" = compositor ]; then
        for _ in $(seq 100); do
            [ "$(server_side_frames "$editor_log")" -ge "$3" ] && return 0
            sleep 0.1
        done
        fail "$desktop: the compositor does not frame the $2"
    fi
    # The frame lies around the client area: the main window's buffers are larger than it is.
    [ "$3" -gt 1 ] || frame_around_window || fail "$desktop: the $2 has no frame of the editor's: $(editor_said)"
}

frame_around_window() {
    local size buffer
    for _ in $(seq 100); do
        size=$(sed -n 's/.* -> xdg_toplevel@[0-9]*\.set_min_size(\([0-9]*\), \([0-9]*\))$/\1 \2/p' "$editor_log" | head -n 1)
        buffer=$(sed -n 's/.* -> wl_shm_pool@[0-9]*\.create_buffer(new id wl_buffer@[0-9]*, 0, \([0-9]*\), \([0-9]*\),.*/\1 \2/p' "$editor_log" | tail -n 1)
        [ -n "$size" ] && [ -n "$buffer" ] && break
        sleep 0.1
    done
    [ -n "$buffer" ] && [ "${buffer% *}" -gt "${size% *}" ] && [ "${buffer#* }" -gt $((${size#* } + 10)) ]
}

# expect_frame CAPTION WHAT COUNT SCREENSHOT BEFORE: the window's frame, and the screenshot once
# the output shows it.
expect_frame() {
    if [ "$frame" = window-manager ]; then
        expect_x_frame "$1" "$2"
    else
        expect_wayland_frame "$1" "$2" "$3"
    fi
    output_screenshot "$screenshots/$desktop-$4.png" "$5"
}

# shown CAPTION COUNT: the editor shows a window with that caption, its COUNT-th, by now.
shown() {
    local titles
    if [ "$frame" = window-manager ]; then
        on_xwayland xdotool search --onlyvisible --name "^$1\$" >/dev/null
    else
        titles=$(wayland_titles "$editor_log")
        [ "$(wc -l <<<"$titles")" -ge "$2" ] && [ "$(tail -n 1 <<<"$titles")" = "$1" ]
    fi
}

# closed CAPTION COUNT: the window with that caption is gone, the COUNT-th of the editor's to go.
closed() {
    if [ "$frame" = window-manager ]; then
        ! on_xwayland xdotool search --onlyvisible --name "^$1\$" >/dev/null
    else
        [ "$(grep -cE ' -> xdg_toplevel@[0-9]+\.destroy\(\)$' "$editor_log")" -ge "$2" ]
    fi
}

# close_with KEY CAPTION COUNT: the key typed until the window with that caption has gone, since
# the compositor may give it the keyboard only after the first.
close_with() {
    for _ in $(seq 10); do
        xdotool key "$1"
        for _ in $(seq 20); do
            closed "$2" "$3" && return 0
            sleep 0.1
        done
    done
    fail "$desktop: $1 does not close the window captioned \"$2\": $(editor_said)"
}

# asked_to REQUEST: the editor has asked the compositor to let the player move or resize a window
# (REQUEST, with its edges).
asked_to() {
    for _ in $(seq 50); do
        grep -qE " -> xdg_toplevel@[0-9]+\.$1\$" "$editor_log" && return 0
        sleep 0.1
    done
    return 1
}

# resize_by_its_corner AREA: a drag from the bottom right corner of the window in AREA of the
# output resizes it from there.
resize_by_its_corner() {
    local size=${1%%+*} place=${1#*+}
    point_at $((${place%+*} + ${size%x*} - 2)) $((${place#*+} + ${size#*x} - 2))
    xdotool mousedown 1 sleep 0.2 mousemove_relative 40 30 sleep 0.2 mouseup 1
    asked_to 'resize\(wl_seat@[0-9]+, [0-9]+, 10\)' || fail "$desktop: a drag on its corner does not resize the Load dialog: $(editor_said)"
}

# move_by_its_caption AREA: a press on the caption of the window in AREA of the output starts to
# move it; released where it was pressed, it leaves it there.
move_by_its_caption() {
    local place=${1#*+}
    point_at $((${place%+*} + 60)) $((${place#*+} + 12))
    xdotool mousedown 1 sleep 0.2 mouseup 1
    asked_to 'move\(wl_seat@[0-9]+, [0-9]+\)' || fail "$desktop: a press on its caption does not move the window: $(editor_said)"
}

# close_by_its_box AREA: a click on the close box of the main window in AREA of the output, at
# the right of its title bar, ends the editor with status 0, the save unchanged.
close_by_its_box() {
    local size=${1%%+*} place=${1#*+} status=0
    for _ in $(seq 10); do
        point_at $((${place%+*} + ${size%x*} - 13)) $((${place#*+} + 12))
        xdotool click 1
        for _ in $(seq 20); do
            kill -0 "$editor_pid" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    ! kill -0 "$editor_pid" 2>/dev/null || fail "$desktop: a click on the close box does not end the editor: $(editor_said)"
    wait "$editor_pid" || status=$?
    [ "$status" -eq 0 ] || fail "$desktop: closed by its close box, the editor ended with status $status: $(editor_said)"
    editor_pid=
}

# stop_editor: the editor ends when asked, as the desktop asks it when the player logs out.
stop_editor() {
    kill "$editor_pid"
    for _ in $(seq 100); do
        kill -0 "$editor_pid" 2>/dev/null || break
        sleep 0.1
    done
    ! kill -0 "$editor_pid" 2>/dev/null || fail "$desktop: the editor did not end when asked"
    wait "$editor_pid" 2>/dev/null || true
    editor_pid=
}

# open_with KEYS CAPTION COUNT AREA: the keys typed as a player types them, into the window in AREA
# of the output, clicked first to give it the focus, until the window with that caption shows.
open_with() {
    for _ in $(seq 10); do
        click_middle_of "$4"
        xdotool key "$1"
        for _ in $(seq 20); do
            shown "$2" "$3" && return 0
            sleep 0.1
        done
    done
    fail "$desktop: $1 shows no window captioned \"$2\": $(editor_said)"
}

edit_on() {
    local platform=libqwayland-generic.so
    output_screenshot "$work/$desktop-empty.png"
    start_editor
    [ "$frame" != window-manager ] || platform=libqxcb.so
    expect_loaded platforms $platform platform
    local shots="$screenshots/$desktop" area
    expect_frame "$caption" window 1 window "$work/$desktop-empty.png"
    area=$(changed_area "$work/$desktop-empty.png" "$shots-window.png")
    open_with alt+a "$about_caption" 2 "$area"
    expect_frame "$about_caption" "About box" 2 about "$shots-window.png"
    close_with Return "$about_caption" 1
    open_with alt+l "$dialog_caption" 3 "$area"
    expect_frame "$dialog_caption" "Load dialog" 3 load-dialog "$shots-about.png"
    # The dialog covers the About box that the screenshot before it showed.
    [ "$frame" != own ] || resize_by_its_corner "$(changed_area "$shots-about.png" "$shots-load-dialog.png")"
    close_with Escape "$dialog_caption" 2
    if [ "$frame" = own ]; then
        expect_loaded wayland-decoration-client libkrv2sge-titlebar.so "title bar"
        move_by_its_caption "$area"
        close_by_its_box "$area"
        # The title bar that a player names stands.
        start_editor QT_WAYLAND_DECORATION=bradient
        expect_frame "$caption" window 1 players-title-bar "$work/$desktop-empty.png"
        expect_loaded wayland-decoration-client libbradient.so "title bar"
    fi
    stop_editor
    if [ "$frame" = window-manager ]; then
        # The platform that a player names stands.
        start_editor QT_QPA_PLATFORM=wayland
        expect_loaded platforms libqwayland-generic.so platform
        stop_editor
    fi
    case $frame in
        own) echo "-- $desktop: $platform, in the editor's own frame" ;;
        *) echo "-- $desktop: $platform, in the $frame's frame" ;;
    esac
}

start_session_bus
passed=0
# Each desktop has an X server of its own: one that kwin has left takes no new client.
for desktop in ${KRV2SGE_DESKTOPS:-weston mutter kwin sway weston-without-xwayland}; do
    start=$SECONDS
    start_xvfb "$work"
    case $desktop in
        weston) start_weston_xwayland ;;
        weston-without-xwayland) start_weston_alone ;;
        *) "start_$desktop" ;;
    esac
    edit_on
    stop_compositor
    stop_xvfb
    passed=$((passed + 1))
    echo "-- $desktop: $((SECONDS - start)) s"
done
echo "wayland desktops: $passed passed, 0 failed (screenshots in $screenshots)"
