#!/usr/bin/env bash
# Runs the test program that checks the fonts and the letters of the message boxes, as a player's
# Windows would run it: on an X server of its own, with nothing of the build's environment but the
# folders of the DLLs it loads, in a new Wine prefix with the fonts a Windows brings and in one as
# Wine makes it, without them. Arguments after the program go to it.
# Usage: drawnletters.sh WINEPATH PROGRAM [ARGUMENTS...]
set -euo pipefail
winepath=$1
program="Z:${2//\//\\}"
shift 2
source "$(dirname "$0")/../desktop/xserver.sh"
source "$(dirname "$0")/cleanwine.sh"

make_work_folder
trap 'stop_clean_wine; remove_work_folder' EXIT
start_xvfb "$work"

failed=()
for run in with-windows-fonts as-wine-makes-it; do
    mkdir "$work/$run"
    if [ "$run" = with-windows-fonts ]; then
        clean_wine_prefix "$work/$run"
    else
        mkdir "$work/$run/home"
        clean_home="$work/$run/home"
        prefix="$work/$run/prefix"
        clean_wine wineboot --init >"$work/$run/wineboot.log" 2>&1 || fail "no Wine prefix: $(cat "$work/$run/wineboot.log")"
    fi
    echo "In a prefix $run:"
    clean_wine WINEPATH="$winepath" WINEQT_FORCE_STDERR_LOGGING=1 wine "$program" "$@" || failed+=("$run")
    stop_clean_wine
done
[ "${#failed[@]}" -eq 0 ] || fail "the fonts failed in the prefix ${failed[*]}"
