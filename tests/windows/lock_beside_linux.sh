#!/usr/bin/env bash
# The change lock of the Windows build under Wine and of the Linux build on one save: while either
# system's hold is taken, the other system's change waits for it, then tells that another program
# is changing the save and leaves the save as it was; once the hold is gone, the change lands.
# Usage: lock_beside_linux.sh WINE_RUN WINDOWS_PROGRAM WINDOWS_HOLDSAVE LINUX_PROGRAM LINUX_HOLDSAVE
set -euo pipefail
wine_run=$1
windows_program=$2
windows_holdsave=$3
linux_program=$4
linux_holdsave=$5
for program in "$linux_program" "$linux_holdsave"; do
    if [ ! -x "$program" ]; then
        echo "FAIL: no Linux build at $program; scripts/windows makes it first" >&2
        exit 1
    fi
done
folder=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null || true; rm -rf "$folder"' EXIT
cd "$folder"

# A save whose bytes count up; the changes set player 1's gold.
perl -e 'print pack("C*", map { $_ % 251 } 0 .. 595)' > slot1.sav

failures=0
fail() {
    printf 'FAIL: %s\n' "$1" >&2
    failures=$((failures + 1))
}

# hold SYSTEM: takes that system's hold on the save, kept until release.
hold() {
    rm -f hold.in hold.out
    mkfifo hold.in
    if [ "$1" = windows ]; then
        "$wine_run" "$windows_holdsave" slot1.sav <hold.in >hold.out 2>&1 &
    else
        "$linux_holdsave" slot1.sav <hold.in >hold.out 2>&1 &
    fi
    holder=$!
    exec 3>hold.in
    for _ in $(seq 600); do
        grep -q . hold.out 2>/dev/null && break
        sleep 0.1
    done
    [ "$(tr -d '\r' <hold.out)" = held ] || fail "the $1 hold was not taken: $(cat hold.out)"
}

release() {
    exec 3>&-
    wait "$holder" || fail "the hold ended with status $?"
    holder=
}

# change SYSTEM GOLD: that system's program sets player 1's gold; `status` and `told` are what it
# ended with and wrote on its error stream.
change() {
    status=0
    if [ "$1" = windows ]; then
        "$wine_run" "$windows_program" --player 1 --gold "$2" slot1.sav >/dev/null 2>told.txt || status=$?
    else
        "$linux_program" --player 1 --gold "$2" slot1.sav >/dev/null 2>told.txt || status=$?
    fi
    told=$(tr -d '\r' <told.txt)
}

gold() {
    perl -e 'open(my $f, "<", "slot1.sav") or die; binmode $f; seek($f, 500, 0); read($f, my $b, 4);
             print unpack("V", $b)'
}

held="krv2sge: Cannot lock the save slot1.sav: Another program is changing the save; try again once it is done."
for holding in linux windows; do
    changing=$([ "$holding" = linux ] && echo windows || echo linux)
    before=$(gold)
    hold "$holding"
    change "$changing" 77
    [ "$status" = 1 ] || fail "the $changing change beside the $holding hold ended with status $status"
    [ "$told" = "$held" ] || fail "the $changing change beside the $holding hold told: $told"
    [ "$(gold)" = "$before" ] || fail "the $changing change beside the $holding hold wrote gold $(gold)"
    release
    change "$changing" 88
    [ "$status" = 0 ] || fail "the $changing change after the $holding hold ended with status $status: $told"
    [ "$(gold)" = 88 ] || fail "the $changing change after the $holding hold left gold $(gold)"
done

# Each system's own hold keeps out its own next hold as well.
for system in linux windows; do
    hold "$system"
    if [ "$system" = windows ]; then
        second=$("$wine_run" "$windows_holdsave" slot1.sav </dev/null 2>&1 | tr -d '\r' || true)
    else
        second=$("$linux_holdsave" slot1.sav </dev/null 2>&1 || true)
    fi
    [ "$second" = busy ] || fail "a second $system hold beside the first said: $second"
    release
done

[ "$failures" = 0 ] || exit 1
echo "Each system's change waits for the other system's hold, and lands once it is gone."
