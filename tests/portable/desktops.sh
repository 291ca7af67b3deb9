#!/usr/bin/env bash
# The portable folder on the systems of players, each a chroot made with mmdebstrap that holds only
# what such a desktop has: glibc, the C++ runtime, the GL and EGL dispatch, libX11 and libxcb,
# fontconfig with one font, and xz to unpack. An ordinary user unpacks the folder there and starts
# it through a symbolic link, from another folder, with a save. On Debian 12 and 13 the window must
# show the save's amounts, and a new amount typed and saved must reach the file's bytes with the
# backup beside it, and the command line must show and change the save; on Debian 11, below the
# floor, the launcher must say so in one line.
# The X server runs outside, its socket shared with the chroots. The chroots are kept in CACHE and
# made again when their recipe changes.
# Usage: desktops.sh TARBALL CACHE
set -euo pipefail
tarball=$(realpath "$1")
mkdir -p "$2"
cache=$(realpath "$2")
source "$(dirname "$0")/../desktop/xserver.sh"
# What the folder takes from the system: portable_system_libraries.
source "$(dirname "$0")/../../scripts/portable.sh"
[ "$(id -u)" -eq 0 ] || fail "making and entering chroots needs root"

suites=(bookworm trixie bullseye)
desktop_packages=libstdc++6,libgl1,libegl1,libopengl0,libx11-6,libx11-xcb1,libxcb1,fontconfig,fonts-dejavu-core,xz-utils
folder_name=$(basename "$tarball" -linux-x86_64.tar.xz)
player_home=/home/player

make_work_folder

# make_chroot SUITE: the suite's chroot in the cache, made anew unless it has the same recipe.
make_chroot() {
    local root="$cache/$1" recipe="$1 --variant=apt $desktop_packages player"
    if [ -f "$root.recipe" ] && [ "$(cat "$root.recipe")" = "$recipe" ]; then
        return 0
    fi
    rm -rf "$root" "$root.recipe"
    mkdir -p "$cache"
    mmdebstrap --quiet --variant=apt --include="$desktop_packages" \
        --customize-hook='useradd --root "$1" --create-home player' "$1" "$root" >"$cache/$1.log" 2>&1 \
        || fail "no $1 chroot: $(tail -n 5 "$cache/$1.log")"
    echo "$recipe" >"$root.recipe"
}

# as_player ROOT COMMAND...: runs the command in the chroot as the ordinary user, in a mount
# namespace of its own that gives it /proc and the X server's socket, with none of our environment.
as_player() {
    local root=$1
    shift
    mkdir -p "$root/tmp/.X11-unix"
    unshare --mount --fork -- sh -c 'root=$1; shift
        mount -t proc proc "$root/proc" && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" &&
        exec chroot "$root" runuser -u player -- "$@"' sh "$root" \
        env -i HOME="$player_home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 DISPLAY="${DISPLAY:-}" "$@"
}

# put_amount FILE OFFSET AMOUNT: the amount as the save holds it, four bytes, least significant first.
put_amount() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) $(($3 >> 24 & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# Player 1's gold, wood and oil lie at these offsets.
gold_at=500
wood_at=436
oil_at=564

# unpack ROOT: the player's home as the player leaves it after unpacking the download, with a
# link to the launcher in ~/bin and a save.
unpack() {
    local root=$1
    rm -rf "${root:?}$player_home"
    mkdir -p "$root$player_home/saves"
    cp "$tarball" "$root$player_home/"
    head -c 596 /dev/urandom >"$root$player_home/saves/slot1.sav"
    put_amount "$root$player_home/saves/slot1.sav" $gold_at 1234567
    put_amount "$root$player_home/saves/slot1.sav" $wood_at 2345
    put_amount "$root$player_home/saves/slot1.sav" $oil_at 345678
    chown -R "$(chroot "$root" id -u player):$(chroot "$root" id -g player)" "$root$player_home"
    as_player "$root" sh -c "cd && tar -xf $(basename "$tarball") && mkdir bin && ln -s ../$folder_name/krv2sge bin/krv2sge" \
        || fail "$suite: the player cannot unpack the folder"
}

# The middle of each box and of the Save button, in pixels of the window at 96 dots per inch.
box_x=168
oil_y=33
gold_y=57
wood_y=81
save_x=248
save_y=132

# box_text Y: what the box at height Y holds, copied to the clipboard as a player would. Each box
# of the save holds another amount, so that a copy that failed cannot pass for the next box.
box_text() {
    xdotool mousemove --window "$window" $box_x "$1" click 1 key ctrl+a ctrl+c
    local text
    for _ in $(seq 50); do
        text=$(xclip -o -selection clipboard 2>/dev/null) && [ -n "$text" ] && break
        sleep 0.1
    done
    printf '%s' "$text"
}

expect_box() {
    local shown
    shown=$(box_text "$2")
    [ "$shown" = "$3" ] || fail "$suite: the $1 box shows \"$shown\", not the save's $3"
}

# Every library that the folder holds is loaded from it, never the system's of the same name, and
# what its files need from the system is only what the system is to give.
check_libraries_loaded() {
    local root=$1 path soname needed
    needed=$({ find "$root$player_home/$folder_name/lib" -type f \( -name '*.so*' -o -name krv2sge \) -exec objdump -p {} + |
                   awk '$1 == "NEEDED" { print $2 }'; printf '%s\n' "${portable_opened_libraries[@]}"; } | sort -u)
    # The host sees the chroot's files under its folder.
    for path in $(awk '$6 ~ /\.so/ { print $6 }' "/proc/$editor_pid/maps" | sed "s|^$root||" | sort -u); do
        case $path in "$player_home/$folder_name"/*) continue ;; esac
        soname=$(objdump -p "$root$path" | awk '$1 == "SONAME" { print $2 }')
        [ ! -e "$root$player_home/$folder_name/lib/$soname" ] \
            || fail "$suite: $soname is loaded from the system ($path), not from the folder"
        if grep -qxF "$soname" <<<"$needed" && ! is_system_library "$soname"; then
            fail "$suite: $soname is not in the folder, and is loaded from the system ($path)"
        fi
        echo "$soname"
    done | sort | paste -sd ' ' >"$work/$suite-system-libraries"
}

edit_a_save() {
    local root="$cache/$suite" save="$cache/$suite$player_home/saves/slot1.sav" before expected
    unpack "$root"
    before="$work/$suite-before.sav"
    cp "$save" "$before"
    (cd / && as_player "$root" sh -c "cd / && exec $player_home/bin/krv2sge $player_home/saves/slot1.sav") \
        >"$work/$suite-editor.log" 2>&1 &
    window=$(find_window 'Korvanth II - SGE - File not been modified' 60) \
        || fail "$suite: no window showing the save appeared: $(cat "$work/$suite-editor.log")"
    editor_pid=$(xdotool getwindowpid "$window")
    check_libraries_loaded "$root"

    expect_box gold $gold_y 1234567
    expect_box wood $wood_y 2345
    expect_box oil $oil_y 345678
    xdotool mousemove --window "$window" $box_x $gold_y click 1 key ctrl+a type 7654321
    xdotool mousemove --window "$window" $save_x $save_y click 1
    find_window 'Korvanth II - SGE - File modified, but saved.' 20 >/dev/null \
        || fail "$suite: the save was not saved: $(cat "$work/$suite-editor.log")"

    expected="$work/$suite-expected.sav"
    cp "$before" "$expected"
    put_amount "$expected" $gold_at 7654321
    cmp -s "$save" "$expected" || fail "$suite: the file's bytes are not the save with the new gold: $(cmp "$save" "$expected" || true)"
    cmp -s "${save%.sav}.bak" "$before" || fail "$suite: no backup of the save as it was beside it"
    kill "$editor_pid"
    editor_pid=
    use_the_command_line "$root" "$expected"
    echo "-- $suite: the editor showed and saved the save, with these of the system's libraries: $(cat "$work/$suite-system-libraries")"
}

# use_the_command_line ROOT SAVED: the command line's --show and --player, on no display, print
# and change the save as the window does.
use_the_command_line() {
    local root=$1 save="$1$player_home/saves/slot1.sav" shown expected
    shown=$(as_player "$root" sh -c "unset DISPLAY; cd / && exec $player_home/bin/krv2sge --show $player_home/saves/slot1.sav") \
        || fail "$suite: --show failed: $shown"
    grep -qxF "$(printf '%6d%12d%12d%12d' 1 7654321 2345 345678)" <<<"$shown" \
        || fail "$suite: --show does not show player 1's saved amounts: $shown"
    as_player "$root" sh -c "unset DISPLAY; cd / && exec $player_home/bin/krv2sge --player 1 --wood 999 $player_home/saves/slot1.sav" \
        >"$work/$suite-player.log" 2>&1 || fail "$suite: --player failed: $(cat "$work/$suite-player.log")"
    expected="$work/$suite-expected-wood.sav"
    cp "$2" "$expected"
    put_amount "$expected" $wood_at 999
    cmp -s "$save" "$expected" || fail "$suite: --player --wood did not write just the wood: $(cmp "$save" "$expected" || true)"
}

# Below the floor: one line and status 1, whether getconf or only ldd tells the version.
refuse_below_the_floor() {
    local root="$cache/$suite" status line
    line=$(chroot "$root" getconf GNU_LIBC_VERSION | sed 's/^glibc //')
    line="krv2sge needs glibc 2.35 or newer; this system has $line."
    unpack "$root"
    # The same system without getconf on the path.
    as_player "$root" sh -c 'mkdir ~/no-getconf && for tool in /usr/bin/* /bin/*; do
        [ "${tool##*/}" = getconf ] || ln -sf "$tool" ~/no-getconf/; done'
    for path in /usr/local/bin:/usr/bin:/bin "$player_home/no-getconf"; do
        status=0
        as_player "$root" sh -c "cd / && PATH=$path exec $player_home/bin/krv2sge $player_home/saves/slot1.sav" \
            >"$work/stdout" 2>"$work/stderr" || status=$?
        [ "$status" = 1 ] || fail "$suite, PATH=$path: the launcher ended with status $status, not 1"
        [ ! -s "$work/stdout" ] || fail "$suite, PATH=$path: the launcher printed $(cat "$work/stdout")"
        [ "$(cat "$work/stderr")" = "$line" ] || fail "$suite, PATH=$path: the launcher said \"$(cat "$work/stderr")\", not \"$line\""
    done
    echo "-- $suite: $line"
}

start=$SECONDS
for suite in "${suites[@]}"; do
    make_chroot "$suite" &
done
for suite in "${suites[@]}"; do
    wait -n || fail "a chroot could not be made"
done
echo "-- chroots ready: $((SECONDS - start)) s"

start_xvfb "$work"
passed=0
for suite in "${suites[@]}"; do
    start=$SECONDS
    if [ "$suite" = bullseye ]; then
        refuse_below_the_floor
    else
        edit_a_save
    fi
    passed=$((passed + 1))
    echo "-- $suite: $((SECONDS - start)) s"
done
echo "desktops: $passed passed, 0 failed"
