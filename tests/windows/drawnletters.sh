#!/usr/bin/env bash
# Runs the test program that checks the letters of the message boxes, as a player's Windows would
# run it: in a new Wine prefix with the fonts a Windows brings, on an X server of its own, with
# nothing of the build's environment but the folders of the DLLs it loads. Arguments after the
# program go to it (such as -platform windows, to see the Windows font engine's own drawing).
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
clean_wine_prefix "$work"
clean_wine WINEPATH="$winepath" WINEQT_FORCE_STDERR_LOGGING=1 wine "$program" "$@"
