#!/usr/bin/env bash
# The Windows program's command line started from a console, as a player starts it in a command
# prompt: what it prints there, the status it ends with and the save it leaves. Wine gives cmd a
# console of its own when it runs on a terminal, which script(1) provides.
# Usage: console.sh WINE_RUN PROGRAM LOCALES
set -euo pipefail
wine_run=$1
locales=$3
program="Z:${2//\//\\}"
folder=$(mktemp -d)
trap 'WINEPREFIX="$folder/prefix" wineserver -k 2>/dev/null || true; rm -rf "$folder"' EXIT
cd "$folder"

# Player p holds gold 1000p+1, wood 1000p+2 and oil 1000p+3; every other byte counts up.
perl -e 'my $b = pack("C*", map { $_ % 251 } 0 .. 595);
         for my $p (1 .. 8) { substr($b, 500 + 4 * ($p - 1), 4) = pack("V", 1000 * $p + 1);
                              substr($b, 436 + 4 * ($p - 1), 4) = pack("V", 1000 * $p + 2);
                              substr($b, 564 + 4 * ($p - 1), 4) = pack("V", 1000 * $p + 3); }
         print $b' > slot1.sav
cp slot1.sav original.sav

failures=0
fail() {
    printf 'FAIL: %s\n' "$1" >&2
    failures=$((failures + 1))
}

# in_prompt STATUS LINE: runs LINE at a command prompt in a console; `shown` is what the console
# then shows, and the status must be STATUS.
in_prompt() {
    local status=$1 line=$2
    shown=$(script -qc "\"$wine_run\" cmd /c '$line & echo status %ERRORLEVEL%'" /dev/null </dev/null |
            sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r')
    [ "$(printf '%s\n' "$shown" | tail -n 1)" = "status $status" ] || fail "$line did not end with status $status"
    shown=$(printf '%s\n' "$shown" | head -n -1)
}

# in_console STATUS ARGUMENTS...: the program run so.
in_console() {
    local status=$1
    shift
    in_prompt "$status" "$program $*"
}

# expect WHAT EXPECTED: the console shows EXPECTED.
expect() {
    [ "$shown" = "$2" ] || fail "$1: the console shows
$shown
instead of
$2"
}

header="Player        Gold        Wood         Oil"
in_console 0 --show slot1.sav
expect "--show" "$header
     1        1001        1002        1003
     2        2001        2002        2003
     3        3001        3002        3003
     4        4001        4002        4003
     5        5001        5002        5003
     6        6001        6002        6003
     7        7001        7002        7003
     8        8001        8002        8003"

in_console 1 --player 2 --gold 301989888 slot1.sav
expect "gold out of range" "krv2sge: Your gold can only be up to: 301989887!!"
cmp -s slot1.sav original.sav || fail "a refused change wrote the save"

in_console 0 --player 2 --gold 5000 --oil 0 slot1.sav
expect "a change" "$header
     2        5000        2002           0"
[ "$(od -An -tu4 -j 504 -N 4 slot1.sav | tr -d ' ') $(od -An -tu4 -j 568 -N 4 slot1.sav | tr -d ' ')" = "5000 0" ] ||
    fail "the change's bytes are not on the disk"
cmp -s slot1.bak original.sav || fail "the backup is not the save as it was"

# The console wraps the usage after the reason, which follows the program's name.
in_console 2 --frobnicate
shown=$(printf '%s\n' "$shown" | head -n 1 | cut -d' ' -f1-4)
expect "a misuse" "krv2sge: Unknown option 'frobnicate'."

# Sent to a file or a pipe from a German prompt, whose console reads code page 850, what `type`
# and `more` show is what the console itself would: the bytes are in the console's code page, 850,
# or in the one that `chcp` set (65001, UTF-8), not in the system's own (1252), in which "ä" shows
# as "õ". Typed as krv2sge.exe and as krv2sge, which is the console companion that starts the
# program with no console, from a folder whose name the help prints. Each file is typed at a
# prompt of its own: under Wine, the line that sent a window program's output to a file cannot
# always open the file again.
mkdir "$folder/Zubehör"
cp "$2" "${2%.exe}.com" "$folder/Zubehör/"
# In a Wine prefix of its own: Wine writes the locale of each program it starts into the prefix's
# regional settings, which the tests beside this one in the build's prefix read.
KRV2SGE_TEST_WINEPREFIX="$folder/prefix" "$wine_run" wineboot --init >"$folder/wineboot.log" 2>&1 ||
    fail "no Wine prefix: $(cat "$folder/wineboot.log")"
german_prompt() {
    KRV2SGE_TEST_WINEPREFIX="$folder/prefix" LOCPATH=$locales LC_ALL=de_DE.UTF-8 in_prompt "$@"
}
for started in 'Zubehör\krv2sge.exe' 'Zubehör\krv2sge'; do
    german_prompt 1 "$started --show Spielstände.sav 2>err.txt"
    expect "$started sent to a file from a German prompt" ""
    german_prompt 0 "type err.txt"
    expect "$started sent to a file from a German prompt, typed" "krv2sge: The file Spielstände.sav was not found."
    german_prompt 0 "$started --help | more"
    shown=$(printf '%s\n' "$shown" | head -n 1 | cut -d' ' -f1-2)
    expect "$started --help sent to a pipe from a German prompt" "Usage: $started"
    german_prompt 1 "chcp 65001 >nul & $started --show Größe.sav 2>err.txt"
    german_prompt 0 "chcp 65001 >nul & type err.txt"
    expect "$started sent to a file after chcp 65001, typed" "krv2sge: The file Größe.sav was not found."
done
# The console companion's own failure, where it finds no program beside it to start.
cp "${2%.exe}.com" "$folder/Zubehör/krv2sge-allein.com"
german_prompt 1 "Zubehör\krv2sge-allein 2>err.txt"
german_prompt 0 "type err.txt"
# The console wraps the line at its width.
shown=$(printf '%s' "$shown" | tr -d '\n')
shown=${shown%% could not be started: *}
expect "the console companion's failure sent to a file from a German prompt, typed" \
    "krv2sge: Z:${folder//\//\\}\Zubehör\krv2sge-allein.exe"

if [ "$failures" -ne 0 ]; then
    echo "console: $failures failed"
    exit 1
fi
echo "console: the command line printed to the console, with the right statuses and bytes"
