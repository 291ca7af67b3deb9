#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs of it.
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build_dir" --prefix "$stage/usr" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/krv2sge \
            share/applications/org.example.krv2sge.desktop \
            share/metainfo/org.example.krv2sge.metainfo.xml \
            share/man/man1/krv2sge.1.gz; do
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

metainfo=$stage/usr/share/metainfo/org.example.krv2sge.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo"
# The AppStream record lists the releases of CHANGELOG.md, newest first.
changelog_releases=$(sed -n 's/^## \([^ ]*\) (\([0-9-]*\))$/\1 \2/p' "$source_dir/CHANGELOG.md")
appstream_releases=$(xmllint --xpath '//release/@version | //release/@date' "$metainfo" |
                     sed 's/^ *version="\(.*\)"$/\1/; s/^ *date="\(.*\)"$/\1/' | paste -d ' ' - -)
[ "$appstream_releases" = "$changelog_releases" ] || fail "the AppStream record's releases differ from CHANGELOG.md's:
$(diff <(echo "$changelog_releases") <(echo "$appstream_releases") || true)"

# Every size a desktop asks for, each drawn at that size and keeping the icon's palette.
for size in 16 24 32 48 64 128 256; do
    icon=$stage/usr/share/icons/hicolor/${size}x${size}/apps/org.example.krv2sge.png
    [ -f "$icon" ] || fail "no ${size} x ${size} icon is installed"
    file "$icon" | grep -q "PNG image data, $size x $size, 8-bit colormap" \
        || fail "the ${size} x ${size} icon is no image of that size with a palette: $(file -b "$icon")"
done

# The manual page: groff finds nothing amiss in it, and it has what a reader looks for.
manual=$(zcat "$stage/usr/share/man/man1/krv2sge.1.gz" | groff -man -Tutf8 -ww -P-cbou 2>"$stage/groff.log")
[ ! -s "$stage/groff.log" ] || fail "groff warns of the manual page: $(cat "$stage/groff.log")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES; do
    grep -qx "$heading" <<<"$manual" || fail "the manual page has no $heading section"
done
grep -q '^krv2sge 1\.0\.0\.1 ' <<<"$manual" || fail "the manual page does not give the version"
for option in --help --version; do
    grep -qe "^ *-., $option$" <<<"$manual" || fail "the manual page does not explain $option"
done
echo "installed files: 1 passed, 0 failed"
