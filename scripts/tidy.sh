#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over our own sources, as compiled by the
# default preset; fails on any finding. Generated files (moc, resources) are left out.
# Needs a finished build: the tests include their generated .moc files.
# Usage: scripts/tidy.sh [PATH...]   only the sources under these paths, e.g. src/ui
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
database=build/default/compile_commands.json
jobs=$(nproc)

if [ ! -f "$database" ]; then
    echo "tidy: $database is missing; build first (./voq.sh tidy does)" >&2
    exit 1
fi
tidy=$(command -v clang-tidy || true)
if [ -z "$tidy" ] || ! command -v run-clang-tidy >/dev/null; then
    echo "tidy: clang-tidy is not installed; run scripts/install-deps.sh" >&2
    exit 1
fi

# Only our directories, by absolute path, so that the build tree's src/ and tests/ (moc output)
# never match; this narrows the .clang-tidy HeaderFilterRegex to this checkout.
ours="^$root/(src|tests|scripts|bench)/"
files=("$ours")
if [ $# -gt 0 ]; then
    files=()
    for path in "$@"; do
        files+=("^$root/${path#./}")
    done
fi
echo "tidy: $("$tidy" --version | grep -o 'version [0-9.]*'), $jobs jobs"
# run-clang-tidy always asks for colour and echoes each command line; keep the findings only.
set +e
run-clang-tidy -clang-tidy-binary "$tidy" -p build/default -j "$jobs" -quiet \
    -header-filter "$ours.*\.h$" "${files[@]}" 2>&1 |
    sed -e 's/\x1b\[[0-9;]*m//g' |
    grep -v -E "^$tidy |^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter="
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
    echo "tidy: the findings above must be fixed" >&2
    exit 1
fi
echo "tidy: clean"
