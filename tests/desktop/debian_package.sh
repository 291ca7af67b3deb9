#!/usr/bin/env bash
# Makes the Debian package, unpacks it, and checks what it holds and what it depends on.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
cpack -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >/dev/null
package=$(ls "$work"/krv2sge_*.deb)
[ "$(basename "$package")" = "krv2sge_1.0.0.1_$(dpkg --print-architecture).deb" ] || fail "package name $(basename "$package")"

dpkg-deb -x "$package" "$work/unpacked"
for file in usr/bin/krv2sge \
            usr/share/applications/org.example.krv2sge.desktop \
            usr/share/icons/hicolor/32x32/apps/org.example.krv2sge.png \
            usr/share/metainfo/org.example.krv2sge.metainfo.xml \
            usr/share/doc/krv2sge/copyright; do
    [ -f "$work/unpacked/$file" ] || fail "$file is not in the package"
done

# What lintian asks of the copyright record: machine-readable, and naming the licence of every file.
copyright=$work/unpacked/usr/share/doc/krv2sge/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file does not cover every file"
grep -qx 'Copyright: 2026 krv2sge developers' "$copyright" || fail "the copyright file names no copyright holder"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not give the MIT (Expat) licence"
grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" || fail "the copyright file lacks the licence's text"
if sed -n '/^License: Expat$/,$p' "$copyright" | grep -q '^$'; then
    fail "the licence's text has an empty line"
fi

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    [[ ",$depends" == *", $library "* || ",$depends" == *",$library "* ]] || fail "no dependency on $library"
done
# apt must find every dependency; this installs nothing.
apt-get install --simulate --no-install-recommends "$package" >/dev/null || fail "apt-get cannot install the package"
echo "debian package: 1 passed, 0 failed"
