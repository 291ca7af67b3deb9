#!/usr/bin/env bash
# Times the editor's window from its construction until it is exposed, against a bare toolkit
# window with the same controls: each in a fresh offscreen process, the two in turn, RUNS times.
# Prints the medians and the ratio window / bare (the median of the ratios pair by pair), for
# that part and for the whole process; with valgrind, also both as callgrind's instruction counts.
# With --programs, times two builds of the editor itself instead, for example the build's and the
# portable folder's launcher: each from its start until its window is mapped in an X server of the
# script's own, the two in turn, from a warm page cache and from a cold one (every file that the
# program mapped in its first run dropped from the cache before each start), and prints their
# medians and the ratios FIRST / SECOND. With --platforms, times one program on X11 (that X
# server) against Wayland (a headless weston of the script's own, the window counted from its
# first frame), warm, and prints the ratio WAYLAND / X11.
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (defaults: build, 15)
#        bench/startup.sh --programs FIRST SECOND [RUNS]
#        bench/startup.sh --platforms PROGRAM [RUNS]
set -euo pipefail

now_us() { echo "${EPOCHREALTIME/./}"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
samples="$work/samples"

# The median of one column's values, for one window or for the ratios of the pairs.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { awk -v which="$1" -v column="$2" '$1 == which { print $column }' "$samples"; }
pair_ratios() { paste <(column "$2" "$1") <(column "$3" "$1") | awk '{ print $1 / $2 }'; }
scaled() { awk -v n="$1" -v d="$2" 'BEGIN { print n / d }'; }
print_row() { printf '%-28s %10.2f %10.2f %8.3f\n' "$@"; }

# timed_row LABEL COLUMN DIVISOR FIRST SECOND: the medians of the two and of their ratios.
timed_row() {
    local label=$1 column=$2 divisor=$3
    print_row "$label" "$(scaled "$(column "$4" "$column" | median)" "$divisor")" \
        "$(scaled "$(column "$5" "$column" | median)" "$divisor")" "$(pair_ratios "$column" "$4" "$5" | median)"
}

# start_on_x11 PROGRAM: sets elapsed to the microseconds from the program's start until the X
# server maps its window, as xev reports it, and started to the program, left running.
start_on_x11() {
    local start line
    start=$(now_us)
    QT_QPA_PLATFORM=xcb "$1" >/dev/null 2>&1 &
    started=$!
    while read -r line <&4; do [[ $line == MapNotify* ]] && break; done
    elapsed=$(($(now_us) - start))
}

# start_on_wayland PROGRAM: as start_on_x11, until the program hands weston the first frame of its
# window, as the Wayland library's trace of its requests shows.
start_on_wayland() {
    local start line
    rm -f "$work/trace"
    mkfifo "$work/trace"
    start=$(now_us)
    env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$1" >/dev/null 2>"$work/trace" &
    started=$!
    while read -r line; do [[ $line == *"-> wl_surface@"*".attach(wl_buffer@"* ]] && break; done <"$work/trace"
    elapsed=$(($(now_us) - start))
}

stop_started() {
    kill "$started" 2>/dev/null || true
    wait "$started" 2>/dev/null || true
}

# mapped_files PID: the files that the process maps, its libraries, plugins and fonts.
mapped_files() { awk '$6 ~ /^\// { print $6 }' "/proc/$1/maps" | sort -u; }

# evict FILE...: drops the files from the page cache, as they are after the machine starts, but
# for pages that a running process maps.
evict() {
    local file
    for file in "$@"; do dd if="$file" iflag=nocache count=0 status=none 2>/dev/null || true; done
}

start_xserver() {
    source "$(dirname "$0")/../tests/desktop/xserver.sh"
    start_xvfb "$work"
    mkfifo "$work/events"
    xev -root -event substructure >"$work/events" &
    xev_pid=$!
    exec 4<"$work/events"
}

stop_xserver() {
    kill "$xev_pid"
    stop_xvfb
}

# compare_programs FIRST SECOND RUNS: each program started warm and then cold in every run, the
# two in turn; the files each maps are taken from its first run.
compare_programs() {
    local runs=$3 run which program
    local -a order
    start_xserver
    for which in first second; do
        if [ "$which" = first ]; then program=$1; else program=$2; fi
        start_on_x11 "$program"
        { echo "$program"; mapped_files "$started"; } >"$work/$which.files"
        stop_started
    done
    for ((run = 0; run < runs; run++)); do
        if ((run % 2)); then order=(second first); else order=(first second); fi
        for which in "${order[@]}"; do
            if [ "$which" = first ]; then program=$1; else program=$2; fi
            start_on_x11 "$program"
            stop_started
            echo "$which-warm x $elapsed" >>"$samples"
            mapfile -t files <"$work/$which.files"
            evict "${files[@]}"
            start_on_x11 "$program"
            stop_started
            echo "$which-cold x $elapsed" >>"$samples"
        done
    done
    stop_xserver
    printf '%s runs each, medians\n' "$runs"
    printf '%-28s %10s %10s %8s\n' '' first second ratio
    timed_row 'warm: start to window (ms)' 3 1000 first-warm second-warm
    timed_row 'cold: start to window (ms)' 3 1000 first-cold second-cold
}

# compare_platforms PROGRAM RUNS: the program on Wayland and on X11 in turn, warm.
compare_platforms() {
    local runs=$2 run which
    local -a order
    start_xserver
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=krv2sge-bench
    weston --backend=headless-backend.so --shell=kiosk-shell.so --socket=$WAYLAND_DISPLAY --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    local weston_pid=$!
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
    for ((run = 0; run < runs; run++)); do
        if ((run % 2)); then order=(x11 wayland); else order=(wayland x11); fi
        for which in "${order[@]}"; do
            "start_on_$which" "$1"
            stop_started
            echo "$which x $elapsed" >>"$samples"
        done
    done
    kill "$weston_pid"
    wait "$weston_pid" 2>/dev/null || true
    stop_xserver
    printf '%s runs each, medians\n' "$runs"
    printf '%-28s %10s %10s %8s\n' '' wayland x11 ratio
    timed_row 'start to window (ms)' 3 1000 wayland x11
}

case ${1:-} in
    --programs) compare_programs "$2" "$3" "${4:-15}" && exit 0 ;;
    --platforms) compare_platforms "$2" "${3:-15}" && exit 0 ;;
esac

build_dir=${1:-build}
runs=${2:-15}
program="$build_dir/bench/bench_startup"
[ -x "$program" ] || { echo "No $program: build the target bench_startup first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C

# One line per run: the window, its build-and-show nanoseconds, the whole process's microseconds.
# What the toolkit says on the way is shown only when a run fails.
measure() {
    local which=$1 start shown
    start=$(now_us)
    shown=$("$program" "$which" 2>"$work/stderr") || { cat "$work/stderr" >&2; exit 1; }
    echo "$which $shown $(($(now_us) - start))"
}

for ((run = 0; run < runs; run++)); do
    # Each goes first in every other pair, so that neither always meets the other's leftovers.
    if ((run % 2)); then order=(bare window); else order=(window bare); fi
    for which in "${order[@]}"; do measure "$which"; done >>"$samples"
done

printf '%s runs each, medians\n' "$runs"
printf '%-28s %10s %10s %8s\n' '' window bare ratio
timed_row 'build and show (ms)' 2 1000000 window bare
timed_row 'whole process (ms)' 3 1000 window bare

# Instructions are the steadier figures on a busy machine: one run each under callgrind, for the
# build and show alone (buildAndShow) and for the whole process.
if ! command -v valgrind >/dev/null; then
    echo "(no valgrind: no instruction counts)"
    exit 0
fi
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected :/ { print $NF }'
}
counted_row() {
    local label=$1 window bare
    shift
    window=$(instructions "$@" "$program" window)
    bare=$(instructions "$@" "$program" bare)
    print_row "$label" "$(scaled "$window" 1e6)" "$(scaled "$bare" 1e6)" "$(scaled "$window" "$bare")"
}
counted_row 'build and show (M instr.)' --toggle-collect='*buildAndShow*'
counted_row 'whole process (M instr.)'
