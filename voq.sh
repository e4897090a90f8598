#!/usr/bin/env bash
# One entry point for building, running and testing on a fresh Debian or Ubuntu machine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

usage() {
    cat <<TXT
usage: ./voq.sh COMMAND
  run        install what is missing, build, start the app
  test       install what is missing, build, run every test headless
  asan-test  the same under AddressSanitizer and UndefinedBehaviorSanitizer
  gallery    render every page to PNG under docs/screenshots/
  assets     redraw the pictures under assets/images/
  format     apply .clang-format to every source file
  tidy       build, then run clang-tidy over our sources; fails on any finding
TXT
}

build() {
    local preset=$1
    scripts/install-deps.sh
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
}

case "${1:-}" in
run)
    build default
    exec build/default/src/voq
    ;;
test)
    build default
    exec ctest --preset default
    ;;
asan-test)
    build asan
    exec ctest --preset asan
    ;;
gallery)
    build default
    QT_QPA_PLATFORM=offscreen build/default/scripts/gallery/voq_gallery docs/screenshots
    ;;
assets)
    build default
    QT_QPA_PLATFORM=offscreen build/default/scripts/assetgen/voq_assetgen assets/images
    ;;
tidy)
    build default
    exec scripts/tidy.sh
    ;;
format)
    git ls-files '*.h' '*.cpp' | xargs clang-format -i
    ;;
*)
    usage
    exit 2
    ;;
esac
