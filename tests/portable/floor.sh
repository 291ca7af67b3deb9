#!/usr/bin/env bash
# Checks every ELF file in the unpacked portable folder against the floor it promises: no symbol
# version above GLIBC_2.35 or GLIBCXX_3.4.30 (GCC 12's C++ runtime). Names each file above it.
set -euo pipefail
folder=$1
glibc_floor=2.35
glibcxx_floor=3.4.30

# newest_version FILE PREFIX: the highest PREFIX_x.y version among those FILE needs, if any.
newest_version() {
    { objdump -T "$1" | grep -o "\b$2_[0-9][0-9.]*" || true; } | sed "s/^$2_//" | sort -uV | tail -n 1
}
# above VERSION FLOOR: VERSION sorts after FLOOR.
above() { [ -n "$1" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" != "$2" ]; }

checked=0
too_new=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    glibc=$(newest_version "$file" GLIBC)
    glibcxx=$(newest_version "$file" GLIBCXX)
    if above "$glibc" "$glibc_floor"; then too_new+=("${file#"$folder"/} needs GLIBC_$glibc"); fi
    if above "$glibcxx" "$glibcxx_floor"; then too_new+=("${file#"$folder"/} needs GLIBCXX_$glibcxx"); fi
done < <(find "$folder" -type f -print0)

[ "$checked" -gt 0 ] || { echo "FAIL: no ELF file in $folder" >&2; exit 1; }
if [ ${#too_new[@]} -gt 0 ]; then
    printf 'FAIL: above the floor of glibc %s and GLIBCXX %s: %s\n' "$glibc_floor" "$glibcxx_floor" "${too_new[0]}" >&2
    printf '  %s\n' "${too_new[@]:1}" >&2
    exit 1
fi
echo "floor: $checked ELF files need at most GLIBC_$glibc_floor and GLIBCXX_$glibcxx_floor"
echo "floor: 1 passed, 0 failed"
