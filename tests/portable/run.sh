#!/usr/bin/env bash
# Checks the portable folder of a release as a player gets it: unpacked from the .tar.xz, every
# ELF file against the floor, the launcher started every way, the menu entry's script, the
# folder on players' systems in chroots, which are kept in CHROOT_CACHE (default
# build/portable-chroots) between runs, and on this system's Wayland desktops.
# Usage: tests/portable/run.sh dist/krv2sge-VERSION-linux-x86_64.tar.xz [CHROOT_CACHE]
source "$(dirname "$0")/../../scripts/setup.sh"
tarball=$(realpath "$1")
cache=${2:-$project_root/build/portable-chroots}
here="$project_root/tests/portable"
install_packages mmdebstrap xvfb xdotool xclip x11-utils imagemagick wl-clipboard procps busybox-static desktop-file-utils binutils xz-utils \
    "${menu_entry_test_packages[@]}" "${wayland_test_packages[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xf "$tarball" -C "$work"
folder="$work/$(basename "$tarball" -linux-x86_64.tar.xz)"
[ -x "$folder/krv2sge" ] || { echo "FAIL: $(basename "$tarball") holds no $(basename "$folder")/krv2sge" >&2; exit 1; }

timed "floor of the ELF files" bash "$here/floor.sh" "$folder"
timed "launcher" bash "$here/launcher.sh" "$folder"
timed "menu entry" bash "$here/desktop_entry.sh" "$folder"
timed "players' systems" bash "$here/desktops.sh" "$tarball" "$cache"
timed "Wayland desktops" bash "$project_root/tests/desktop/wayland_desktops.sh" "$folder/krv2sge" "$cache/screenshots/wayland"
