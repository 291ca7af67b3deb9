# Shared by the scripts that start the editor on Wayland compositors nested in an X server of
# their own: each compositor as a player's session starts it, the editor's window found through
# what it asked the compositor for or through XWayland, and screenshots of the compositor's
# output. Sourced after xserver.sh, with $work set.

# The compositor's output, a window of the X server at its top left corner.
output_size=800x600

compositor_pid=
dbus_pid=

# start_session_bus: a D-Bus session bus, which GNOME's and KDE's compositors want.
start_session_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus-address" 4>"$work/bus-pid"
    dbus_pid=$(cat "$work/bus-pid")
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus-address")
    export DBUS_SESSION_BUS_ADDRESS
}

stop_compositor() {
    end_process "$compositor_pid"
    compositor_pid=
}

stop_session_bus() {
    [ -z "$dbus_pid" ] || kill "$dbus_pid" 2>/dev/null || true
    dbus_pid=
}

# wait_for_file PATTERN WHAT: waits up to 30 s for a file that the compositor makes once ready.
wait_for_file() {
    for _ in $(seq 300); do
        compgen -G "$1" >/dev/null && return 0
        kill -0 "$compositor_pid" 2>/dev/null || fail "$2 ended: $(tail -n 5 "$work/compositor.log")"
        sleep 0.1
    done
    fail "$2 did not start: $(tail -n 5 "$work/compositor.log")"
}

# point_at X Y: the pointer there, come from outside the output, since a nested weston follows
# the pointer only after it has entered its output.
point_at() {
    xdotool mousemove $((${output_size%x*} + 10)) $((${output_size#*x} + 10)) sleep 0.1 mousemove "$1" "$2"
}

# take_screenshot FILE: the compositor's output as it is. Weston draws a window of XWayland's only
# once something happens, as the pointer moving in a corner, where it ends in the same place.
take_screenshot() {
    point_at $((${output_size%x*} - 2)) $((${output_size#*x} - 2))
    import -window root -crop "$output_size+0+0" +repage -define png:exclude-chunks=date,time "$1"
}

# output_screenshot FILE [BEFORE]: the compositor's output, once it differs from the screenshot
# BEFORE and has stopped changing, without time stamps.
output_screenshot() {
    local previous="$work/previous.png"
    take_screenshot "$1"
    for _ in $(seq 100); do
        sleep 0.2
        cp "$1" "$previous"
        take_screenshot "$1"
        if cmp -s "$1" "$previous" && { [ -z "${2:-}" ] || ! cmp -s "$1" "$2"; }; then
            return 0
        fi
    done
    fail "the compositor's output does not show the change or does not stop changing"
}

# changed_area BEFORE AFTER: WIDTHxHEIGHT+X+Y of what differs between the two screenshots.
changed_area() {
    convert "$1" "$2" -compose difference -composite -fuzz 2% -format '%@' info:
}

# click_middle_of AREA: a click in the middle of that part of the output, to give it the focus.
click_middle_of() {
    local size=${1%%+*} place=${1#*+}
    point_at $((${place%+*} + ${size%x*} / 2)) $((${place#*+} + ${size#*x} / 2))
    xdotool click 1
}

# wayland_titles LOG: every caption that the editor gave a window, in order.
wayland_titles() {
    sed -n 's/.* -> xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$1"
}

# server_side_frames LOG: how many of the editor's windows the compositor said it frames itself.
server_side_frames() {
    grep -cE '^\[ *[0-9.]*\] zxdg_toplevel_decoration_v1@[0-9]+\.configure\(2\)$' "$1" || true
}
