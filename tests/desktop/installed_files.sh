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
            share/icons/hicolor/32x32/apps/org.example.krv2sge.png \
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

file "$stage/usr/share/icons/hicolor/32x32/apps/org.example.krv2sge.png" | grep -q 'PNG image data, 32 x 32, 8-bit colormap' \
    || fail "the icon is no 32 x 32 image with a palette"
echo "installed files: 1 passed, 0 failed"
