#!/usr/bin/env bash
# Makes the Debian package, unpacks it, and checks what it holds and what it depends on, and its
# program's frame on weston; the screenshots go to BUILD_DIR/wayland-debian-package.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Lintian reads the package as an ordinary user, as it asks to be run.
chmod a+rx "$work"
as_ordinary_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

fail() { echo "FAIL: $*" >&2; exit 1; }
cpack -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >/dev/null
package=$(ls "$work"/krv2sge_*.deb)
[ "$(basename "$package")" = "krv2sge_1.0.0.1_$(dpkg --print-architecture).deb" ] || fail "package name $(basename "$package")"

dpkg-deb -x "$package" "$work/unpacked"
for file in usr/bin/krv2sge \
            usr/share/applications/org.example.krv2sge.desktop \
            usr/share/icons/hicolor/256x256/apps/org.example.krv2sge.png \
            usr/share/metainfo/org.example.krv2sge.metainfo.xml \
            usr/share/man/man1/krv2sge.1.gz \
            usr/share/doc/krv2sge/changelog.gz \
            usr/share/doc/krv2sge/copyright \
            usr/share/lintian/overrides/krv2sge \
            usr/lib/krv2sge/wayland-decoration-client/libkrv2sge-titlebar.so; do
    [ -f "$work/unpacked/$file" ] || fail "$file is not in the package"
done

# What lintian asks of the copyright record: machine-readable, and naming the licence of every file.
copyright=$work/unpacked/usr/share/doc/krv2sge/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file does not cover every file"
grep -qx 'Copyright: 2026 krv2sge developers' "$copyright" || fail "the copyright file names no copyright holder"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not give the MIT (Expat) licence"
# An empty line ends a paragraph: the licence's whole text lies in its own, up to the last words.
expat=$(sed -n '/^License: Expat$/,/^$/p' "$copyright")
grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' <<<"$expat" || fail "the copyright file lacks the licence's text, or it has an empty line"
[ "$(grep -v '^$' <<<"$expat" | tail -n 1)" = " $(tail -n 1 "$(dirname "$0")/../../LICENSE")" ] || fail "the licence's text has an empty line"
# The declarations of Qt's that the title bar carries, under Qt's licences.
grep -qx 'Files: titlebar/qtwaylanddecoration.h' "$copyright" || fail "the copyright file does not name Qt's declarations"
for licence in LGPL-3 GPL-2 GPL-3; do
    grep -qx "License: $licence" "$copyright" || fail "the copyright file does not give the $licence licence"
    grep -q "/usr/share/common-licenses/$licence\"" "$copyright" || fail "the copyright file does not say where $licence is"
done

# The changelog that Debian's tools read, made from CHANGELOG.md, and compressed without a name
# or time stamp: its bytes do not depend on when the package was made.
changelog=$work/unpacked/usr/share/doc/krv2sge/changelog.gz
for compressed in "$changelog" "$work/unpacked/usr/share/man/man1/krv2sge.1.gz"; do
    # Bytes 4 to 8 of a gzip header: the flags (1 for a stored name) and the time stamp.
    [ "$(od -An -tx1 -j3 -N5 "$compressed")" = " 00 00 00 00 00" ] \
        || fail "$(basename "$compressed") holds a name or time stamp"
done
zcat "$changelog" >"$work/changelog"
entry() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[ "$(entry Version)" = "$(dpkg-deb -f "$package" Version)" ] || fail "the changelog's newest entry is $(entry Version)"
[ "$(entry Maintainer)" = "$(dpkg-deb -f "$package" Maintainer)" ] || fail "the changelog is signed by $(entry Maintainer)"
[ "$(entry Date)" = "Thu, 24 Dec 2026 12:00:00 +0000" ] || fail "the changelog's newest entry is dated $(entry Date)"
entry Changes | grep -q '^  \* The first Save makes a backup beside the file (.bak) and never replaces it;$' \
    || fail "the changelog does not list CHANGELOG.md's changes: $(entry Changes)"

# Lintian, at its most demanding, finds nothing wrong; what it only notes is shown.
as_ordinary_user lintian --pedantic --display-info --show-overrides --fail-on none "$package" | tee "$work/lintian.log"
! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian finds errors or warnings in the package"

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    [[ ",$depends" == *", $library "* || ",$depends" == *",$library "* ]] || fail "no dependency on $library"
done
# Qt's Wayland plugin and its translations come with the package where apt installs what it
# recommends.
recommends="qt6-wayland, qt6-translations-l10n"
[ "$(dpkg-deb -f "$package" Recommends)" = "$recommends" ] || fail "the package recommends \"$(dpkg-deb -f "$package" Recommends)\", not $recommends"
# apt must find every dependency; this installs nothing.
apt-get install --simulate --no-install-recommends "$package" >/dev/null || fail "apt-get cannot install the package"
# On weston, which leaves the frame to the program, the package's program finds its own title bar
# where the package puts it, with XWayland and without.
KRV2SGE_DESKTOPS="weston weston-without-xwayland" bash "$(dirname "$0")/wayland_desktops.sh" \
    "$work/unpacked/usr/bin/krv2sge" "$build_dir/wayland-debian-package"
echo "debian package: 1 passed, 0 failed"
