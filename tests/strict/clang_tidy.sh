#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the project's own sources.
set -euo pipefail
source_dir=$1
build_dir=$2
cd "$source_dir"
files=$(ls files/*.cpp savefile/*.cpp platform/*.cpp editor/*.cpp cli/*.cpp app/*.cpp titlebar/*.cpp | grep -v '_windows\.cpp$')
# Each file on its own core; a finding is an error and fails the run.
if ! output=$(printf '%s\n' $files | xargs -P "$(nproc)" -n 1 clang-tidy -p "$build_dir" --quiet 2>&1); then
    echo "$output"
    echo "clang-tidy: 0 passed, 1 failed"
    exit 1
fi
echo "clang-tidy: $(echo "$files" | wc -l) files, 1 passed, 0 failed"
