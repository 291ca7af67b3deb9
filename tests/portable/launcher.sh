#!/usr/bin/env bash
# The unpacked folder's launcher started every way a player starts it: by its path from elsewhere,
# through symbolic links (relative, absolute, in a chain, to the folder itself), and as "sh NAME"
# from the folder where it or a link to it lies. Each must start the folder's program.
set -euo pipefail
folder=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
expected="krv2sge $(basename "$folder" | sed 's/^krv2sge-//')"

mkdir "$work/bin" "$work/elsewhere"
ln -s "$(realpath --relative-to="$work/bin" "$folder")/krv2sge" "$work/bin/relative"
ln -s "$folder/krv2sge" "$work/bin/absolute"
ln -s "$work/bin/relative" "$work/bin/chain"
ln -s "$folder" "$work/folder-link"

passed=0
while IFS='|' read -r name directory command; do
    shown=$(cd "$directory" && eval "$command --version" 2>&1) || fail "$name: $shown"
    [ "$shown" = "$expected" ] || fail "$name: printed \"$shown\", not \"$expected\""
    passed=$((passed + 1))
done <<EOF2
by-path|$work/elsewhere|"$folder/krv2sge"
relative-link|$work/elsewhere|"$work/bin/relative"
absolute-link|$work/elsewhere|"$work/bin/absolute"
chain-of-links|$work/elsewhere|"$work/bin/chain"
through-folder-link|$work/elsewhere|"$work/folder-link/krv2sge"
sh-in-folder|$folder|sh krv2sge
sh-link-in-its-folder|$work/bin|sh relative
EOF2
echo "launcher: $passed passed, 0 failed"
