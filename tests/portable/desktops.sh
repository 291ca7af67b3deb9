#!/usr/bin/env bash
# The portable folder on the systems of players, each a chroot made with mmdebstrap that holds only
# what such a desktop has: glibc, the C++ runtime, the GL and EGL dispatch, libX11 and libxcb,
# fontconfig with one font, and xz to unpack. An ordinary user unpacks the folder there and starts
# it through a symbolic link, from another folder, with a save. On Debian 12 and 13, on Debian 12
# without GLVND's libOpenGL, and on Debian 12 with a Wayland compositor (weston) and no X server,
# the window must show the save's amounts, and a new amount typed and saved must reach the file's
# bytes with the backup beside it, and the command line must show and change the save (on the
# Wayland one, also where libxkbcommon finds no keyboard layouts); on Debian
# 11, below the floor, the launcher must say so in one line, with getconf and ldd and without.
# The X server runs outside, its socket shared with the chroots; on the Wayland desktop weston
# draws into a window of it (weston's headless back end takes no input), and the editor is given
# no X display: its window must have the folder's own frame there, which CACHE/screenshots/
# shows. The chroots are kept in CACHE and made again when their recipe changes.
# Usage: desktops.sh TARBALL CACHE
set -euo pipefail
tarball=$(realpath "$1")
mkdir -p "$2"
cache=$(realpath "$2")
source "$(dirname "$0")/../desktop/xserver.sh"
# What the folder takes from the system: portable_system_libraries.
source "$(dirname "$0")/../../scripts/portable.sh"
[ "$(id -u)" -eq 0 ] || fail "making and entering chroots needs root"

desktops=(bookworm trixie bookworm-no-libopengl0 bookworm-wayland bullseye)
desktop_packages=libstdc++6,libgl1,libegl1,libopengl0,libx11-6,libx11-xcb1,libxcb1,fontconfig,fonts-dejavu-core,xz-utils
# Each desktop's Debian release and packages.
declare -A release_of=([bookworm]=bookworm [trixie]=trixie [bookworm-no-libopengl0]=bookworm
                       [bookworm-wayland]=bookworm [bullseye]=bullseye)
declare -A packages_of=([bookworm-no-libopengl0]=${desktop_packages/libopengl0,/}
                        [bookworm-wayland]=$desktop_packages,weston)
# Named for this run alone, so that no other weston can be taken for ours.
wayland_socket=krv2sge-test-$$
weston_pid=
runtime_dir=/tmp/runtime-player
folder_name=$(basename "$tarball" -linux-x86_64.tar.xz)
player_home=/home/player
system_path=/usr/local/bin:/usr/bin:/bin
no_getconf_ldd=$player_home/no-getconf-ldd

make_work_folder
trap 'stop_weston; remove_work_folder' EXIT

# make_chroot DESKTOP: the desktop's chroot in the cache, made anew unless it has the same recipe.
make_chroot() {
    local root="$cache/$1" release=${release_of[$1]} packages=${packages_of[$1]:-$desktop_packages}
    local recipe="$release --variant=apt $packages player"
    if [ -f "$root.recipe" ] && [ "$(cat "$root.recipe")" = "$recipe" ]; then
        return 0
    fi
    rm -rf "$root" "$root.recipe"
    mkdir -p "$cache"
    mmdebstrap --quiet --variant=apt --include="$packages" \
        --customize-hook='useradd --root "$1" --create-home player' "$release" "$root" >"$cache/$1.log" 2>&1 \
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
        || fail "$desktop: the player cannot unpack the folder"
    # The system's programs without getconf and ldd, which the launcher must do without.
    as_player "$root" sh -c 'mkdir ~/no-getconf-ldd && for tool in /usr/bin/* /bin/*; do
        case ${tool##*/} in getconf|ldd) ;; *) ln -sf "$tool" ~/no-getconf-ldd/ ;; esac; done'
}

# The middle of each box and of the Save button, in pixels of the window at 96 dots per inch.
box_x=168
oil_y=33
gold_y=57
wood_y=81
save_x=248
save_y=132

# On the Wayland desktop, the editor's window lies inside weston's, which its origin is added to;
# on the others it is the editor's own.
origin_x=0
origin_y=0

# click_at X Y: a click at that point of the editor's window.
click_at() {
    point_at $((origin_x + $1)) $((origin_y + $2))
    xdotool click 1
}

# point_at X Y: the pointer at that point of the window, come from outside it, since weston
# follows the pointer only once it has entered its window.
point_at() {
    [ "$desktop" != bookworm-wayland ] || xdotool mousemove --window "$window" 700 500 sleep 0.1
    xdotool mousemove --window "$window" "$1" "$2" sleep 0.1
}

# park_pointer: the pointer in weston's top left corner, where weston draws it, out of the way.
park_pointer() {
    point_at 0 0
}

# The clipboard as a program of the desktop reads it.
clipboard() {
    if [ "$desktop" = bookworm-wayland ]; then
        XDG_RUNTIME_DIR="$cache/$desktop$runtime_dir" WAYLAND_DISPLAY=$wayland_socket timeout 5 wl-paste --no-newline
    else
        xclip -o -selection clipboard
    fi
}

# box_text Y: what the box at height Y holds, copied to the clipboard as a player would. Each box
# of the save holds another amount, so that a copy that failed cannot pass for the next box.
box_text() {
    click_at $box_x "$1"
    xdotool key ctrl+a ctrl+c
    local text
    for _ in $(seq 50); do
        text=$(clipboard 2>/dev/null) && [ -n "$text" ] && break
        sleep 0.1
    done
    printf '%s' "$text"
}

expect_box() {
    local shown
    shown=$(box_text "$2")
    [ "$shown" = "$3" ] || fail "$desktop: the $1 box shows \"$shown\", not the save's $3"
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
            || fail "$desktop: $soname is loaded from the system ($path), not from the folder"
        if grep -qxF "$soname" <<<"$needed" && ! is_system_library "$soname"; then
            fail "$desktop: $soname is not in the folder, and is loaded from the system ($path)"
        fi
        echo "$soname"
    done | sort | paste -sd ' ' >"$work/$desktop-system-libraries"
}

# The shell's words that give the editor its desktop: on the Wayland one weston's socket and no X
# display; on the others the X display, and a Wayland display that no compositor serves, which
# the editor must pass over for X.
desktop_session() {
    if [ "$desktop" = bookworm-wayland ]; then
        # The Wayland library's trace of the editor's requests gives its caption and size.
        echo "unset DISPLAY; export XDG_RUNTIME_DIR=$runtime_dir WAYLAND_DISPLAY=$wayland_socket WAYLAND_DEBUG=client;"
    else
        echo "export WAYLAND_DISPLAY=wayland-0;"
    fi
}

# start_weston ROOT: weston as the player in the chroot, with the desktop shell that a player has,
# on a black background and without its panel or its keyboard on the screen, drawing into the X
# server; sets window to that X window. Its kiosk shell would have the window fill the screen,
# and Qt draws no frame there.
start_weston() {
    local root=$1
    rm -rf "${root:?}$runtime_dir"
    mkdir -p "$root$runtime_dir"
    chmod 700 "$root$runtime_dir"
    chroot "$root" chown player "$runtime_dir"
    printf '[shell]\nbackground-color=0xff000000\npanel-position=none\n[input-method]\npath=\n' >"$root$player_home/weston.ini"
    as_player "$root" env XDG_RUNTIME_DIR=$runtime_dir weston --config=$player_home/weston.ini \
        --backend=x11-backend.so --use-pixman --socket=$wayland_socket --width=640 --height=480 --idle-time=0 \
        >"$work/weston.log" 2>&1 &
    for _ in $(seq 100); do [ -S "$root$runtime_dir/$wayland_socket" ] && break; sleep 0.1; done
    [ -S "$root$runtime_dir/$wayland_socket" ] || fail "$desktop: weston did not start: $(tail -n 5 "$work/weston.log")"
    weston_pid=$(pgrep -f "^weston .*--socket=$wayland_socket( |$)")
    window=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
}

stop_weston() {
    [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true
    weston_pid=
}

# editor_said: what the editor wrote, but for the Wayland library's trace of its requests.
editor_said() { grep -v '^\[ *[0-9.]*\] ' "$editor_log" | tail -n 20; }

# wayland_caption_is CAPTION: the editor's last caption, as it asked weston for it, is CAPTION.
wayland_caption_is() {
    [ "$(sed -n 's/.*-> xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$editor_log" | tail -n 1)" = "$1" ]
}

# find_wayland_window CAPTION: waits for the editor's window in weston's, with that caption and as
# large as it is on X inside the frame that Qt draws around it, and sets the origin to the place of
# its client area: Qt's frame is as wide at the bottom as at the sides, and higher at the top.
find_wayland_window() {
    local bounds= size width height side
    for _ in $(seq 120); do
        editor_pid=$(pgrep -n -f "^$player_home/$folder_name/lib/krv2sge") || true
        # What is not weston's black background but its pointer, parked in the corner: the
        # window, in WIDTHxHEIGHT+X+Y.
        park_pointer
        bounds=$(import -window "$window" png:- |
                     convert - -fill black -draw 'rectangle 0,0 31,31' -format '%@' info: 2>/dev/null)
        size=${bounds%%+*}
        width=${size%x*}
        height=${size#*x}
        [ -n "$editor_pid" ] && framed "$width" "$height" && wayland_caption_is "$1" && break
        sleep 0.5
    done
    [ -n "$editor_pid" ] || fail "$desktop: the editor did not start: $(editor_said)"
    framed "$width" "$height" || fail "$desktop: the window is $size, not $x_window_size in a frame: $(editor_said)"
    wayland_caption_is "$1" || fail "$desktop: the window's caption is not \"$1\": $(editor_said)"
    side=$(((width - ${x_window_size%x*}) / 2))
    origin_x=$(($(echo "$bounds" | cut -d+ -f2) + side))
    origin_y=$(($(echo "$bounds" | cut -d+ -f3) + height - ${x_window_size#*x} - side))
    mkdir -p "$cache/screenshots"
    import -window "$window" -define png:exclude-chunks=date,time "$cache/screenshots/$desktop.png"
}

# framed WIDTH HEIGHT: a window of that size is the editor's, as large as on X, in a frame with a
# title bar.
framed() {
    [ "${1:-0}" -gt "${x_window_size%x*}" ] && [ "${2:-0}" -gt $((${x_window_size#*x} + 10)) ]
}

# check_fixed_size: the editor asks weston for a window that can be neither smaller nor larger than
# it is on X, as its fixed tool window is there.
check_fixed_size() {
    local size
    size="(${x_window_size/x/, })"
    for limit in min max; do
        [ "$(sed -n "s/.*-> xdg_toplevel@[0-9]*\.set_${limit}_size\(.*\)$/\1/p" "$editor_log" | tail -n 1)" = "$size" ] \
            || fail "$desktop: the window's $limit size is not $x_window_size: $(grep "set_${limit}_size" "$editor_log" | tail -n 1)"
    done
}

# check_desktop_loaded ROOT: the editor is a client of the desktop's own kind, with no X display on
# the Wayland one, where it says nothing as it starts and its window has a fixed size (on the
# others it tried Wayland first, and found no compositor); draws in a font of the system's; and
# takes libOpenGL from the folder only where the system has none.
check_desktop_loaded() {
    local root=$1 maps="/proc/$editor_pid/maps" platform=libqxcb.so opengl
    if [ "$desktop" = bookworm-wayland ]; then
        platform=libqwayland-generic.so
        ! tr '\0' '\n' <"/proc/$editor_pid/environ" | grep -q '^DISPLAY=' || fail "$desktop: the editor has an X display"
        ! grep -q "/platforms/libqxcb.so\$" "$maps" || fail "$desktop: the editor loaded the X platform"
        [ -z "$(editor_said)" ] || fail "$desktop: the editor said on its start: $(editor_said)"
        check_fixed_size
        # Weston leaves the frame to the program: the folder's own title bar frames it, not Qt's.
        grep -q "$player_home/$folder_name/lib/titlebar/wayland-decoration-client/libkrv2sge-titlebar.so\$" "$maps" \
            || fail "$desktop: the editor is not in the folder's own title bar"
        ! grep -q "/wayland-decoration-client/libbradient.so\$" "$maps" || fail "$desktop: the editor is in Qt's title bar"
    fi
    grep -q "/platforms/$platform\$" "$maps" || fail "$desktop: the editor did not load $platform"
    grep -q " $root/usr/share/fonts/" "$maps" || fail "$desktop: the editor draws in no font of the system's"
    opengl=$(awk '$6 ~ /\/libOpenGL\.so/ { print $6; exit }' "$maps" | sed "s|^$root||")
    case $desktop:$opengl in
        bookworm-no-libopengl0:"$player_home/$folder_name/lib/fallback/libOpenGL.so.0") ;;
        bookworm-no-libopengl0:*) fail "$desktop: libOpenGL is loaded from $opengl, not from the folder's lib/fallback" ;;
        *:/usr/lib/*) ;;
        *) fail "$desktop: libOpenGL is loaded from $opengl, not from the system" ;;
    esac
}

# wait_until_saved: the caption says that the save is saved, on X as the X server has it, on
# Wayland as the editor asked weston for it.
wait_until_saved() {
    local caption='Korvanth II - SGE - File modified, but saved.'
    if [ "$desktop" = bookworm-wayland ]; then
        for _ in $(seq 100); do wayland_caption_is "$caption" && return 0; sleep 0.2; done
        fail "$desktop: the save was not saved: $(editor_said)"
    fi
    find_window "$caption" 20 >/dev/null || fail "$desktop: the save was not saved: $(editor_said)"
}

# start_in_session LOG [EXPORTS]: starts the editor on the player's save in this desktop's session,
# after the shell commands EXPORTS, with its output in LOG.
start_in_session() {
    editor_log=$1
    (cd / && as_player "$cache/$desktop" sh -c "$(desktop_session) ${2:+$2; }cd / && exec $player_home/bin/krv2sge $player_home/saves/slot1.sav") \
        >"$editor_log" 2>&1 &
}

# Ends the editor, and waits until it has gone.
stop_editor() {
    kill "$editor_pid"
    while kill -0 "$editor_pid" 2>/dev/null; do sleep 0.1; done
    editor_pid=
}

edit_a_save() {
    local root="$cache/$desktop" save="$cache/$desktop$player_home/saves/slot1.sav" before expected
    unpack "$root"
    before="$work/$desktop-before.sav"
    cp "$save" "$before"
    [ "$desktop" != bookworm-wayland ] || start_weston "$root"
    start_in_session "$work/$desktop-editor.log"
    if [ "$desktop" = bookworm-wayland ]; then
        find_wayland_window 'Korvanth II - SGE - File not been modified'
    else
        window=$(find_window 'Korvanth II - SGE - File not been modified' 60) \
            || fail "$desktop: no window showing the save appeared: $(editor_said)"
        editor_pid=$(xdotool getwindowpid "$window")
        x_window_size=${x_window_size:-$(x_window_size "$window")}
    fi
    check_libraries_loaded "$root"
    check_desktop_loaded "$root"

    expect_box gold $gold_y 1234567
    expect_box wood $wood_y 2345
    expect_box oil $oil_y 345678
    click_at $box_x $gold_y
    xdotool key ctrl+a type 7654321
    click_at $save_x $save_y
    expected="$work/$desktop-expected.sav"
    cp "$before" "$expected"
    put_amount "$expected" $gold_at 7654321
    wait_until_saved
    cmp -s "$save" "$expected" || fail "$desktop: the file's bytes are not the save with the new gold: $(cmp "$save" "$expected" || true)"
    cmp -s "${save%.sav}.bak" "$before" || fail "$desktop: no backup of the save as it was beside it"
    stop_editor
    use_the_command_line "$root" "$expected"
    echo "-- $desktop: the editor showed and saved the save in a window of $x_window_size, with these of the system's libraries: $(cat "$work/$desktop-system-libraries")"
}

# use_the_command_line ROOT SAVED: the command line's --show and --player, on no display, print
# and change the save as the window does.
use_the_command_line() {
    local root=$1 save="$1$player_home/saves/slot1.sav" shown expected
    shown=$(as_player "$root" sh -c "unset DISPLAY; cd / && PATH=$no_getconf_ldd exec $player_home/bin/krv2sge --show $player_home/saves/slot1.sav") \
        || fail "$desktop: --show failed: $shown"
    grep -qxF "$(printf '%6d%12d%12d%12d' 1 7654321 2345 345678)" <<<"$shown" \
        || fail "$desktop: --show does not show player 1's saved amounts: $shown"
    as_player "$root" sh -c "unset DISPLAY; cd / && exec $player_home/bin/krv2sge --player 1 --wood 999 $player_home/saves/slot1.sav" \
        >"$work/$desktop-player.log" 2>&1 || fail "$desktop: --player failed: $(cat "$work/$desktop-player.log")"
    expected="$work/$desktop-expected-wood.sav"
    cp "$2" "$expected"
    put_amount "$expected" $wood_at 999
    cmp -s "$save" "$expected" || fail "$desktop: --player --wood did not write just the wood: $(cmp "$save" "$expected" || true)"
}

# expect_one_line ROOT PATH LINE: the launcher, started with that PATH, says LINE alone and ends
# with status 1.
expect_one_line() {
    local status=0
    as_player "$1" sh -c "cd / && PATH=$2 exec $player_home/bin/krv2sge $player_home/saves/slot1.sav" \
        >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" = 1 ] || fail "$desktop, PATH=$2: the launcher ended with status $status, not 1: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "$desktop, PATH=$2: the launcher printed $(cat "$work/stdout")"
    [ "$(cat "$work/stderr")" = "$3" ] || fail "$desktop, PATH=$2: the launcher said \"$(cat "$work/stderr")\", not \"$3\""
}

# Below the floor: one line and status 1, with getconf and ldd on the path and without.
refuse_below_the_floor() {
    local root="$cache/$desktop" path line
    line=$(chroot "$root" getconf GNU_LIBC_VERSION | sed 's/^glibc //')
    line="krv2sge needs glibc 2.35 or newer; this system has $line."
    unpack "$root"
    for path in $system_path $no_getconf_ldd; do
        expect_one_line "$root" "$path" "$line"
    done
    echo "-- $desktop: $line"
}

# Without the folder's fallback, the library that the system lacks is named in one line.
refuse_without_fallback() {
    local root="$cache/$desktop"
    rm "$root$player_home/$folder_name/lib/fallback/libOpenGL.so.0"
    expect_one_line "$root" "$system_path" \
        "krv2sge needs libOpenGL.so.0, which this system does not have: install it (package libopengl0 on Debian and Ubuntu)."
}

# A player's QT_QPA_PLATFORM=wayland gives a Wayland window too.
start_as_asked() {
    local root="$cache/$desktop"
    start_in_session "$work/$desktop-asked.log" "export QT_QPA_PLATFORM=wayland"
    find_wayland_window 'Korvanth II - SGE - File not been modified'
    check_desktop_loaded "$root"
    stop_editor
}

# Where libxkbcommon finds no keyboard layouts (weston read its own as it started), the window
# shows, and takes the keys that copy each box.
start_without_keyboard_layouts() {
    start_in_session "$work/$desktop-no-layouts.log" "export XKB_CONFIG_ROOT=/nowhere"
    find_wayland_window 'Korvanth II - SGE - File not been modified'
    expect_box gold $gold_y 7654321
    expect_box wood $wood_y 999
    stop_editor
}

start=$SECONDS
for desktop in "${desktops[@]}"; do
    make_chroot "$desktop" &
done
for desktop in "${desktops[@]}"; do
    wait -n || fail "a chroot could not be made"
done
echo "-- chroots ready: $((SECONDS - start)) s"

start_xvfb "$work"
passed=0
for desktop in "${desktops[@]}"; do
    start=$SECONDS
    case $desktop in
        bullseye) refuse_below_the_floor ;;
        bookworm-no-libopengl0) edit_a_save && refuse_without_fallback ;;
        bookworm-wayland) edit_a_save && start_as_asked && start_without_keyboard_layouts && stop_weston ;;
        *) edit_a_save ;;
    esac
    passed=$((passed + 1))
    echo "-- $desktop: $((SECONDS - start)) s"
done
echo "desktops: $passed passed, 0 failed"
