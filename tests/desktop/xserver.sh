# Shared by the scripts that check a program's real window: an X server of their own, finding the
# window, and its screenshot. Sourced; the caller's cleanup calls stop_xvfb.

fail() { echo "FAIL: $*" >&2; exit 1; }

xvfb_pid=

# start_xvfb WORK: starts Xvfb at 96 dots per inch on a display it picks itself, and exports DISPLAY.
start_xvfb() {
    rm -f "$1/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    [ -s "$1/display" ] || fail "Xvfb did not start: $(cat "$1/xvfb.log")"
    export DISPLAY=":$(cat "$1/display")"
}

# end_process PID: ends the process PID, where there is one, and waits until it has gone.
end_process() {
    [ -n "$1" ] || return 0
    kill "$1" 2>/dev/null || true
    while kill -0 "$1" 2>/dev/null; do sleep 0.1; done
}

stop_xvfb() {
    end_process "$xvfb_pid"
    xvfb_pid=
}

# make_work_folder: a new folder in $work for a script that starts an editor (its process in
# $editor_pid) on an X server of its own; on exit the editor and the server end and the folder goes.
make_work_folder() {
    work=$(mktemp -d)
    editor_pid=
    trap remove_work_folder EXIT
}

remove_work_folder() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}

# find_window TITLE SECONDS: prints the id of the visible window captioned exactly TITLE, once it
# appears within that time; fails quietly (status 1) if none does.
find_window() {
    local pattern
    pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')\$"
    timeout "$2" xdotool search --sync --onlyvisible --name "$pattern" | head -n 1 | grep .
}

# x_window_size WINDOW: WIDTHxHEIGHT of the X window.
x_window_size() {
    xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}

# save_screenshot WINDOW FILE: without time stamps, so that an unchanged window makes an unchanged file.
save_screenshot() {
    sleep 0.5 # let it finish painting
    mkdir -p "$(dirname "$2")"
    import -window "$1" -define png:exclude-chunks=date,time "$2"
    [ -s "$2" ] || fail "no screenshot"
}
