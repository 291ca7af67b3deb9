#!/usr/bin/env bash
# What the build makes of CHANGELOG.md: a Debian changelog from a record of two releases, and a
# configure step that stops when the record's newest release is not the project version.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every release, newest first, each signed at noon of its day; long changes wrapped under 80
# columns, and the characters CMake's lists treat specially kept.
cat >"$work/CHANGELOG.md" <<'RECORD'
# Changes

Some words first, `## 0.1 (2000-01-01)` among them.

## 1.1.0.0 (2027-02-28)

- Oil can be typed with digit grouping; its limit [0 to 587202559, as in the
  game] is as it was, and `.bak` is still made once.
- A second change.

## 1.0.0.1 (2027-01-01)

- The first release.
RECORD
cat >"$work/expected" <<'DEBIAN'
krv2sge (1.1.0.0) unstable; urgency=medium

  * Oil can be typed with digit grouping; its limit [0 to 587202559, as in the
    game] is as it was, and .bak is still made once.
  * A second change.

 -- A Maintainer <maintainer@example.net>  Sun, 28 Feb 2027 12:00:00 +0000

krv2sge (1.0.0.1) unstable; urgency=medium

  * The first release.

 -- A Maintainer <maintainer@example.net>  Fri, 01 Jan 2027 12:00:00 +0000
DEBIAN
cmake -DCHANGELOG="$work/CHANGELOG.md" -DPACKAGE=krv2sge -DMAINTAINER="A Maintainer <maintainer@example.net>" \
      -DOUTPUT="$work/changelog" -P "$source_dir/resources/releases.cmake"
cmp -s "$work/expected" "$work/changelog" || fail "the Debian changelog differs from the one expected:
$(diff "$work/expected" "$work/changelog" || true)"
dpkg-parsechangelog -l "$work/changelog" --all -S Version 2>"$work/parse.log" >/dev/null
[ ! -s "$work/parse.log" ] || fail "dpkg-parsechangelog finds the changelog amiss: $(cat "$work/parse.log")"

mkdir "$work/source"
tar -C "$source_dir" --exclude='./build*' --exclude=./dist --exclude=./.git -cf - . | tar -C "$work/source" -xf -
sed -i '0,/^## [^ ]* (/s/^## [^ ]* (/## 9.9.9.9 (/' "$work/source/CHANGELOG.md"
if cmake -S "$work/source" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1; then
    fail "the project configures with CHANGELOG.md's newest release 9.9.9.9"
fi
tr -s ' \n' ' ' <"$work/configure.log" |
    grep -q 'The newest release in CHANGELOG.md is 9.9.9.9, but the project version in CMakeLists.txt is 1.0.0.1' \
    || fail "the configure step does not say why it stopped: $(cat "$work/configure.log")"
echo "release record: 2 passed, 0 failed"
