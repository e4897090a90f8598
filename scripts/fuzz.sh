#!/usr/bin/env bash
# Fuzzes the store file's reader and writer with libFuzzer for a bounded time (seconds, default
# 60), starting from the committed seeds. A build of its own with clang, in build/fuzz.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds=${1:-60}

cmake -S tests/notes/fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz -j2
# New inputs go to a corpus of the build's own; the seeds stay as committed.
mkdir -p build/fuzz/corpus
ASAN_OPTIONS=detect_leaks=1 build/fuzz/fuzz_jsonobjecttext -max_total_time="$seconds" \
    -max_len=4096 -timeout=10 -print_final_stats=1 build/fuzz/corpus tests/notes/fuzz_corpus
