#!/usr/bin/env bash
# Runs one fuzz target for a number of inputs (or, with "seconds:N", for N seconds), starting from
# its seeds. New inputs it finds go to a scratch folder; a failing input is kept under fuzz-findings/.
set -euo pipefail
target=$1
seeds=$2
budget=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$(pwd)/fuzz-findings"
mkdir -p "$findings"

case "$budget" in
    seconds:*) limit=(-max_total_time="${budget#seconds:}") ;;
    *) limit=(-runs="$budget") ;;
esac
"$target" "${limit[@]}" -max_len=2100 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$(basename "$target")-" "$work" "$seeds" 2>"$work/log" || {
    tail -n 40 "$work/log"
    echo "$(basename "$target"): 0 passed, 1 failed"
    exit 1
}
grep -E 'stat::number_of_executed_units|Done [0-9]+ runs' "$work/log" | tail -n 2
echo "$(basename "$target"): 1 passed, 0 failed"
