#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs of it.
set -euo pipefail
build_dir=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build_dir" --prefix "$stage/usr" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/krv2sge \
            share/applications/org.example.krv2sge.desktop \
            share/metainfo/org.example.krv2sge.metainfo.xml; do
    [ -f "$stage/usr/$file" ] || fail "$file is not installed"
done
[ -x "$stage/usr/bin/krv2sge" ] || fail "the program cannot be run"

desktop=$stage/usr/share/applications/org.example.krv2sge.desktop
desktop-file-validate "$desktop"
grep -qx 'Name=Korvanth II - SGE' "$desktop" || fail "the launcher's name"
# The launcher passes the one file that "Open With" gives it, and claims no file type.
grep -qx 'Exec=krv2sge %f' "$desktop" || fail "the launcher's command line"
! grep -q '^MimeType=' "$desktop" || fail "the launcher claims a file type"
grep -qx 'Icon=org.example.krv2sge' "$desktop" || fail "the launcher's icon"

appstreamcli validate --no-net "$stage/usr/share/metainfo/org.example.krv2sge.metainfo.xml"

# Every size a desktop asks for, each drawn at that size and keeping the icon's palette.
for size in 16 24 32 48 64 128 256; do
    icon=$stage/usr/share/icons/hicolor/${size}x${size}/apps/org.example.krv2sge.png
    [ -f "$icon" ] || fail "no ${size} x ${size} icon is installed"
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit colormap" \
        || fail "the ${size} x ${size} icon is no image of that size with a palette: $(file -b "$icon")"
done

echo "installed files: 1 passed, 0 failed"
