#!/usr/bin/env bash
# Times the command line against the plainest tools that do its work: --show against od and a
# Python struct reader of the same 160 bytes, and a change of one amount against a Python struct
# writer of its four bytes. Each pair is timed by hyperfine, RUNS times each after three runs to
# warm up, the whole process from start to exit with no shell between; prints the medians and
# their ratio. Then counts the shared objects that each loads, and names the program's that the
# command line has no use for.
# Usage: bench/commandline.sh [PROGRAM] [RUNS]   (defaults: build/krv2sge, 51)
# PROGRAM may be a command of several words, as "wine build-windows/krv2sge.com"; the shared
# objects are counted only for a program that the system's loader starts. Under Wine, keep a
# wineserver running for the prefix (wineserver -p), as a player's prompt has one.
set -euo pipefail

here=$(CDPATH='' cd -P -- "$(dirname -- "$0")" && pwd)
program=${1:-$here/../build/krv2sge}
runs=${2:-51}
read -r -a command <<<"$program"
# Debian's own Python, the one a player's system has, whatever else the path finds first.
python=/usr/bin/python3
command -v hyperfine >/dev/null && [ -x "$python" ] ||
    { echo "bench/commandline.sh needs hyperfine and python3: scripts/test installs them, or as root: apt-get install hyperfine python3" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
save="$work/slot1.sav"
reader="$work/read.py"
writer="$work/write.py"

# A 596-byte save in which player p holds gold 1000p+1, wood 1000p+2 and oil 1000p+3.
"$python" - "$save" <<'EOF'
import struct, sys
save = bytearray(596)
for player in range(1, 9):
    for base, add in ((500, 1), (436, 2), (564, 3)):
        struct.pack_into('<I', save, base + 4 * (player - 1), 1000 * player + add)
open(sys.argv[1], 'wb').write(save)
EOF
cat >"$reader" <<'EOF'
import struct, sys
with open(sys.argv[1], 'rb') as save:
    save.seek(436)
    print(*struct.unpack('<40I', save.read(160)))
EOF
cat >"$writer" <<'EOF'
import struct, sys
with open(sys.argv[1], 'r+b') as save:
    save.seek(500)
    save.write(struct.pack('<I', int(sys.argv[2])))
EOF

# The first change makes the backup; every one timed then writes as a script's later ones do.
"${command[@]}" --player 1 --gold 5000 "$save" >/dev/null

# pair LABEL "B COMMAND" A COMMAND...: hyperfine's medians of A's and B's wall time, and A/B.
pair() {
    local label=$1 baseline=$2
    shift 2
    # hyperfine splits each command at its blanks as a shell would, so A's words go quoted.
    hyperfine --shell=none --warmup 3 --runs "$runs" --style none --export-json "$work/times.json" \
        "$(printf '%q ' "$@")" "$baseline" >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log" >&2; exit 1; }
    "$python" -c '
import json, sys
a, b = (result["median"] for result in json.load(open(sys.argv[2]))["results"])
print(f"{sys.argv[1]:<44} {a * 1000:9.1f} {b * 1000:9.1f} {a / b:8.2f}")' "$label" "$work/times.json"
}

printf '%s runs each, medians of the whole process\n' "$runs"
printf '%-44s %9s %9s %8s\n' '' 'A (ms)' 'B (ms)' 'A/B'
pair "--show (A) / od (B)" "od -An -tu4 -j436 -N160 $save" "${command[@]}" --show "$save"
pair "--show (A) / Python struct reader (B)" "$python $reader $save" "${command[@]}" --show "$save"
pair "--player 1 --gold (A) / Python writer (B)" "$python $writer $save 6000" \
    "${command[@]}" --player 1 --gold 6000 "$save"

# loaded COMMAND...: the paths of the shared objects that the loader initialises for it.
loaded() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | sed -n 's/.*calling init: //p'; }
if [ "${#command[@]}" -eq 1 ]; then
    loaded "$program" --show "$save" >"$work/show"
    printf '\nshared objects loaded: --show %s, od %s, Python reader %s\n' "$(wc -l <"$work/show")" \
        "$(loaded od -An -tu4 -j436 -N160 "$save" | wc -l)" "$(loaded "$python" "$reader" "$save" | wc -l)"
    # What QtCore and the C++ runtime bring with them is what the command line needs.
    core=$(grep -m1 '/libQt6Core\.so' "$work/show")
    { basename -a "$core"; ldd "$core" | awk '{ print $1 }' | xargs -n1 basename; } | sort -u >"$work/needed"
    xargs -n1 basename <"$work/show" | sort -u | comm -23 - "$work/needed" |
        grep -v -E '^lib(stdc\+\+|gcc_s|m|c)\.so' >"$work/unneeded" || true
    printf 'loaded by --show beyond QtCore and what it needs (%s): %s\n' "$(wc -l <"$work/unneeded")" \
        "$(tr '\n' ' ' <"$work/unneeded")"
fi
