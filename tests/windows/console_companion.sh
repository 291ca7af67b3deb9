#!/usr/bin/env bash
# The console companion krv2sge.com as a player meets it: the zip unpacked into a new Wine prefix,
# its folder on the path, and `krv2sge` typed into an interactive command prompt on a terminal of
# its own, not `cmd /c`. A command-line mode must have printed all it prints when the prompt comes
# back, leave its status in %ERRORLEVEL% and change the save; no argument, or a save alone, must
# give the prompt back at once with the window open. What each mode prints, sent to a file by the
# prompt and by krv2sge.exe alone, is what the console shows, and every line of it ends in CRLF;
# at a German prompt, too.
# A change that waits for another's hold on the save and is stopped by Ctrl+C at the prompt, or
# whose companion is killed, must not land once the hold is let go: krv2sge.exe ends with it.
# Usage: console_companion.sh CPACK BUILD_DIR HOLDSAVE LOCALES
set -euo pipefail
cpack=$1
build_dir=$2
holdsave=$3
locales=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../desktop/xserver.sh"
source "$here/cleanwine.sh"

make_work_folder
trap 'stop_clean_wine; remove_work_folder' EXIT
failures=0
check() {
    printf 'FAIL: %s\n' "$1" >&2
    failures=$((failures + 1))
}

"$cpack" -G ZIP -B "$work" --config "$build_dir/CPackConfig.cmake" >/dev/null
zip=$(echo "$work"/krv2sge-*-windows-x64.zip)
folder=$(basename "$zip" .zip)
start_xvfb "$work"
clean_wine_prefix "$work"
unzip -q "$zip" -d "$prefix/drive_c"

# Player p holds gold 1000p+1, wood 1000p+2 and oil 1000p+3; every other byte counts up.
make_save() {
    mkdir -p "$1"
    perl -e 'my $b = pack("C*", map { $_ % 251 } 0 .. 595);
             for my $p (1 .. 8) { substr($b, 500 + 4 * ($p - 1), 4) = pack("V", 1000 * $p + 1);
                                  substr($b, 436 + 4 * ($p - 1), 4) = pack("V", 1000 * $p + 2);
                                  substr($b, 564 + 4 * ($p - 1), 4) = pack("V", 1000 * $p + 3); }
             print $b' >"$1/slot1.sav"
    cp "$1/slot1.sav" "$1/two words.sav"
}
saves="$prefix/drive_c/saves"
make_save "$work/original"

# NAME|STATUS|ARGUMENTS: each mode of the command line, with the status it must end with and its
# arguments as typed at the prompt.
modes='help|0|--help
version|0|--version
show|0|--show slot1.sav
quoted|0|--show "two words.sav"
several|0|--show *.sav
refused|1|--player 2 --gold 301989888 slot1.sav
change|0|--player 2 --gold 5000 --oil 0 slot1.sav
missing|1|--show nosuch.sav
misuse|2|--frobnicate'

# ends_in_crlf FILE: FILE holds lines, every one of them ending in CR LF.
ends_in_crlf() {
    perl -0777 -ne 'exit !(length && /\r\n\z/ && !/(?<!\r)\n/)' "$1"
}

# in_prefix COMMAND...: runs a command of the prefix as the player's system would, with the zip's
# folder on the path, as a player who types krv2sge has put it there.
in_prefix() {
    clean_wine WINEPATH="C:\\$folder" "$@"
}

# What each mode prints into a file: through a command prompt, and from krv2sge.exe alone.
mkdir -p "$prefix/drive_c/out" "$work/exe-out"
make_save "$saves"
make_save "$work/exe-saves"
while IFS='|' read -r name status arguments; do
    status_seen=0
    # In a batch file, as a script of the player's runs it, and with the quotes as typed.
    printf '@krv2sge %s >C:\\out\\%s.txt 2>&1\r\n' "$arguments" "$name" >"$prefix/drive_c/out/$name.cmd"
    (cd "$saves" && in_prefix wine cmd /c "C:\\out\\$name.cmd") || status_seen=$?
    [ "$status_seen" = "$status" ] || check "krv2sge $arguments sent to a file ended with status $status_seen, not $status"
    ends_in_crlf "$prefix/drive_c/out/$name.txt" || check "not every line of krv2sge $arguments sent to a file ends in CRLF"
    status_seen=0
    eval "words=($arguments)"
    (cd "$work/exe-saves" && in_prefix wine "C:\\$folder\\krv2sge.exe" "${words[@]}" >"$work/exe-out/$name.txt" 2>&1) ||
        status_seen=$?
    [ "$status_seen" = "$status" ] || check "krv2sge.exe $arguments ended with status $status_seen, not $status"
    ends_in_crlf "$work/exe-out/$name.txt" || check "not every line that krv2sge.exe $arguments prints ends in CRLF"
done <<<"$modes"
for name in show quoted; do
    grep -qx $'     2        2001        2002        2003\r' "$prefix/drive_c/out/$name.txt" ||
        check "--show sent to a file does not give player 2's amounts: $(cat "$prefix/drive_c/out/$name.txt")"
done

# The same typed at the prompt, each followed by its status, and then the window, alone and with
# the save.
prompt='C:\saves>'
: >"$work/typed"
: >"$work/expected"
# typed LINE SHOWN_FILE: LINE is typed, and the console must show the text of SHOWN_FILE after it.
typed() {
    printf '%s\n' "$1" >>"$work/typed"
    {
        printf '%s%s\n' "$prompt" "$1"
        tr -d '\r' <"$2"
        printf '\n'
    } >>"$work/expected"
}
typed_with_status() {
    typed "$1" "$2"
    typed 'echo status=%ERRORLEVEL%' <(printf 'status=%s\n' "$3")
}
while IFS='|' read -r name status arguments; do
    typed_with_status "krv2sge $arguments" "$prefix/drive_c/out/$name.txt" "$status"
done <<<"$modes"
# A companion copied away from its program says so, in one line.
mkdir "$prefix/drive_c/alone"
cp "$prefix/drive_c/$folder/krv2sge.com" "$prefix/drive_c/alone/"
printf 'krv2sge: C:\\alone\\krv2sge.exe could not be started: File not found.\n' >"$work/alone.txt"
typed_with_status 'C:\alone\krv2sge --show slot1.sav' "$work/alone.txt" 1
typed_with_status "krv2sge" /dev/null 0
typed_with_status "krv2sge slot1.sav" /dev/null 0
printf '%s' "$prompt" >>"$work/expected"

make_save "$saves"
rm -f "$saves/slot1.bak"
# The windows' processes end with the prompt's terminal, so they are looked for while that is open:
# the one as it starts, and the one with the save.
windows="timeout 60 xdotool search --sync --onlyvisible --name '^Korvanth II - SGE v1[.]1\$' &&
         timeout 60 xdotool search --sync --onlyvisible --name '^Korvanth II - SGE - File not been modified\$'"
(cd "$saves" && in_prefix python3 "$here/prompt.py" --check "$windows" "$prompt" "$work/typed" wine cmd) \
    >"$work/shown" 2>"$work/prompt.log" ||
    check "at the prompt: $(cat "$work/prompt.log")"
diff -u "$work/expected" "$work/shown" >"$work/differences" ||
    check "the console does not show what each command prints, before the prompt comes back:
$(cat "$work/differences")"

[ "$(od -An -tu4 -j 504 -N 4 "$saves/slot1.sav" | tr -d ' ') $(od -An -tu4 -j 568 -N 4 "$saves/slot1.sav" | tr -d ' ')" = "5000 0" ] ||
    check "the change typed at the prompt is not on the disk"
cmp -s "$saves/slot1.bak" "$work/original/slot1.sav" || check "the backup is not the save as it was"

# hold_save: another change holds C:\saves\slot1.sav, until let_go_of_the_save.
hold_save() {
    rm -f "$work/hold" "$work/held"
    mkfifo "$work/hold"
    in_prefix wine "$holdsave" 'C:\saves\slot1.sav' <"$work/hold" >"$work/held" 2>&1 &
    holder=$!
    exec {hold_input}>"$work/hold"
    until grep -q '^held' "$work/held"; do
        kill -0 "$holder" 2>/dev/null || fail "the save could not be held: $(cat "$work/held")"
        sleep 0.1
    done
}
# A line rather than the end of the input, which a program started meanwhile keeps open.
let_go_of_the_save() {
    printf '\n' >"$work/hold"
    wait "$holder" || fail "the save could not be let go: $(cat "$work/held")"
    exec {hold_input}>&-
}
# The processes of this test's prefix that run a program, krv2sge.exe or krv2sge.com, for the
# change of gold to 7777, found by the file they have mapped (Wine shows both under the command
# line that the companion passes on): a script, so that the prompt's checks run it too.
printf '%s\n' 'for pid in $(pgrep -f -- "--gold 7777"); do' \
    "    tr '\\0' '\\n' <\"/proc/\$pid/environ\" 2>/dev/null | grep -qxF \"WINEPREFIX=$prefix\" &&" \
    '        grep -q "/$1\$" "/proc/$pid/maps" 2>/dev/null && echo "$pid"' \
    'done' 'exit 0' >"$work/processes"
prefix_processes() {
    bash "$work/processes" "$1"
}
# unchanged WHEN: the save as it was, with no backup, and no krv2sge.exe left to change it.
unchanged() {
    [ -z "$(prefix_processes krv2sge.exe)" ] || check "krv2sge.exe still runs $1"
    cmp -s "$saves/slot1.sav" "$work/original/slot1.sav" || check "the change landed $1"
    [ ! -e "$saves/slot1.bak" ] || check "a backup was made $1"
}
# Longer than a change waits for the hold.
longer_than_the_wait=5

# Killed while the change waits: the caller sees the companion end, and the change with it.
make_save "$saves"
rm -f "$saves/slot1.bak"
hold_save
(cd "$saves" && in_prefix wine "C:\\$folder\\krv2sge.com" --player 2 --gold 7777 slot1.sav) >"$work/killed.txt" 2>&1 &
caller=$!
for _ in $(seq 600); do
    [ -z "$(prefix_processes krv2sge.exe)" ] || break
    sleep 0.1
done
companion=$(prefix_processes krv2sge.com)
if [ -n "$companion" ] && [ -n "$(prefix_processes krv2sge.exe)" ]; then
    kill -KILL $companion
else
    check "the companion started no krv2sge.exe: $(cat "$work/killed.txt")"
fi
status_seen=0
wait "$caller" || status_seen=$?
[ "$status_seen" = 137 ] || check "the killed companion ended with status $status_seen, not 137"
let_go_of_the_save
sleep "$longer_than_the_wait"
unchanged "after its companion was killed"

# Ctrl+C at the prompt while the change waits: the companion ends, and the change does not land
# once the hold is let go, with the prompt's terminal still open. Wine's console ends with the
# Ctrl+C, where a Windows prompt would come back.
make_save "$saves"
rm -f "$saves/slot1.bak"
hold_save
printf '%s\n' 'krv2sge --player 2 --gold 7777 slot1.sav' '^C' >"$work/typed"
printf 'bash %q krv2sge.exe | grep -q . && sleep 1\n' "$work/processes" >"$work/waiting"
printf '%s\n' "for _ in \$(seq 600); do bash $(printf %q "$work/processes") krv2sge.com | grep -q . || break; sleep 0.1; done" \
    "echo >$(printf %q "$work/hold")" "sleep $longer_than_the_wait" >"$work/let-go"
(cd "$saves" && in_prefix python3 "$here/prompt.py" --interrupt-when "sh $work/waiting" --check "sh $work/let-go" \
     "$prompt" "$work/typed" wine cmd) >"$work/shown" 2>"$work/prompt.log" ||
    check "Ctrl+C at the prompt: $(cat "$work/prompt.log")"
# Let go here where the prompt's check did not come to it.
if kill -0 "$holder" 2>/dev/null; then
    timeout 10 sh -c 'echo >"$1"' sh "$work/hold" || true
fi
wait "$holder" || check "the save could not be let go: $(cat "$work/held")"
exec {hold_input}>&-
unchanged "after Ctrl+C at the prompt"

# At a German prompt, whose console reads code page 850, what the program sent to a file `type`
# shows as the console itself would: "ä", not "õ".
: >"$work/typed"
: >"$work/expected"
typed 'krv2sge --show Spielstände.sav 2>err.txt' /dev/null
typed 'type err.txt' <(printf 'krv2sge: The file Spielstände.sav was not found.\n')
printf '%s' "$prompt" >>"$work/expected"
(cd "$saves" && in_prefix LOCPATH="$locales" LC_ALL=de_DE.UTF-8 python3 "$here/prompt.py" "$prompt" "$work/typed" wine cmd) \
    >"$work/shown" 2>"$work/prompt.log" ||
    check "at a German prompt: $(cat "$work/prompt.log")"
diff -u "$work/expected" "$work/shown" >"$work/differences" ||
    check "the German console does not show what was sent to a file:
$(cat "$work/differences")"

if [ "$failures" -ne 0 ]; then
    echo "console companion: $failures failed"
    exit 1
fi
echo "console companion: typed at a prompt, each mode printed before the prompt came back, with its status, in CRLF lines"
