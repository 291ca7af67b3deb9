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
            usr/share/metainfo/org.example.krv2sge.metainfo.xml; do
    [ -f "$work/unpacked/$file" ] || fail "$file is not in the package"
done

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6; do
    [[ ",$depends" == *", $library "* || ",$depends" == *",$library "* ]] || fail "no dependency on $library"
done
# apt must find every dependency; this installs nothing.
apt-get install --simulate --no-install-recommends "$package" >/dev/null || fail "apt-get cannot install the package"
echo "debian package: 1 passed, 0 failed"
