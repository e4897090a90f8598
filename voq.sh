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
  fuzz [S]   fuzz the preference file's reader with libFuzzer for S seconds (60)
  gallery    render every page to PNG under docs/screenshots/, and the desktop window at 200%
  assets     redraw the pictures under assets/images/ and the app icon under assets/icons/
  package    build, then the Debian package build/default/voq_<version>_<arch>.deb, checked by lintian
  format     apply .clang-format to every source file
  windows    cross-build voq.exe and the tests for Windows, run the tests under wine
  windows-package
             the same build, then the installer and the ZIP under build/windows/,
             installed, run and uninstalled under wine
  windows-msi
             the same build, then the per-machine MSI build/windows/VOQ-Guide-<version>-x64.msi,
             its tables checked, then installed, upgraded and removed silently under wine
  windows-gallery
             the home page of the Windows build, under wine, to docs/screenshots/windows-home.png
The Windows commands use the Qt for mingw named by VOQ_QT_MINGW, or unpack
../shared/qt6-mingw-6.4.2.tar.xz (VOQ_QT_MINGW_TARBALL) into build/qt6-mingw once. The
packages are signed when VOQ_SIGN_CERT and VOQ_SIGN_KEY are set (scripts/windows-sign.sh).
  tidy       build, then run clang-tidy over our sources; fails on any finding
  bench [OPTIONS]
             build in Release and run the benchmark suite (under Xvfb when xvfb-run is
             there); prints one table. OPTIONS go to bench_voq: --reps N, --cycles N,
             --only TEXT
TXT
}

build() {
    local preset=$1
    scripts/install-deps.sh
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
}

# The Qt for mingw: VOQ_QT_MINGW, or the tarball unpacked once into build/.
windows_qt() {
    if [ -n "${VOQ_QT_MINGW:-}" ]; then
        return
    fi
    export VOQ_QT_MINGW=$PWD/build/qt6-mingw
    [ -e "$VOQ_QT_MINGW/lib/cmake/Qt6/Qt6Config.cmake" ] && return
    local tarball=${VOQ_QT_MINGW_TARBALL:-../shared/qt6-mingw-6.4.2.tar.xz}
    if [ ! -f "$tarball" ]; then
        echo "voq.sh: no Qt for mingw: set VOQ_QT_MINGW, or put the tarball at $tarball" >&2
        exit 1
    fi
    echo "voq.sh: unpacking $tarball into build/"
    rm -rf "$VOQ_QT_MINGW"
    mkdir -p build
    tar -C build -xJf "$tarball"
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
fuzz)
    scripts/install-deps.sh
    exec scripts/fuzz.sh "${2:-60}"
    ;;
bench)
    scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target bench_voq
    shift
    if command -v xvfb-run >/dev/null 2>&1; then
        exec xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/bench_voq "$@"
    fi
    exec build/release/bench/bench_voq "$@"
    ;;
gallery)
    build default
    QT_QPA_PLATFORM=offscreen build/default/scripts/gallery/voq_gallery docs/screenshots
    QT_QPA_PLATFORM=offscreen build/default/scripts/gallery/voq_gallery --scale 2 docs/screenshots
    ;;
assets)
    build default
    QT_QPA_PLATFORM=offscreen build/default/scripts/assetgen/voq_assetgen assets
    ;;
package)
    build default
    rm -f build/default/voq_*.deb
    (cd build/default && cpack -G DEB)
    deb=$(ls build/default/voq_*.deb)
    lintian --fail-on error "$deb"
    echo "voq.sh: $deb (install it with: sudo apt install ./$deb)"
    ;;
windows)
    windows_qt
    build windows
    exec ctest --preset windows
    ;;
windows-package)
    windows_qt
    build windows
    scripts/windows-sign.sh --status
    (cd build/windows && cpack)
    # The installer installs for the user, its voq.exe keeps notes across runs, and the
    # uninstaller removes the program but not the notes: all under wine on a virtual display.
    installer=$(ls build/windows/VOQ-Guide-*-win64-setup.exe)
    xvfb-run -a -s "-screen 0 1280x1024x24" cmake \
        -DWINE="$(cmake -LA -N build/windows | sed -n 's/^VOQ_WINE64:FILEPATH=//p')" \
        -DWINESERVER="$(cmake -LA -N build/windows | sed -n 's/^VOQ_WINESERVER:FILEPATH=//p')" \
        -DPREFIX="$PWD/build/windows/installer-prefix" -DINSTALLER="$PWD/$installer" \
        -DDRIVER_DIR="$PWD/build/windows/bin" -DNOTES="$PWD/tests/windows/driver/notes.txt" \
        -P tests/windows/e2e.cmake
    ls -l build/windows/VOQ-Guide-*-win64*
    ;;
windows-msi)
    windows_qt
    build windows
    scripts/windows-sign.sh --status
    cmake --build --preset windows --target voq_msi
    windows_cache() { sed -n "s/^$1:[A-Z]*=//p" build/windows/CMakeCache.txt; }
    msi=build/windows/VOQ-Guide-$(windows_cache CMAKE_PROJECT_VERSION)-x64.msi
    # Its tables, then an upgrade from an older MSI, the app started and a project opened
    # through the registered command, and the removal: all under wine on a virtual display.
    xvfb-run -a -s "-screen 0 1280x1024x24" cmake \
        -DMSI="$PWD/$msi" -DROOT="$PWD/build/windows/msi/VOQ-Guide" \
        -DVERSION="$(windows_cache CMAKE_PROJECT_VERSION)" \
        -DWORK="$PWD/build/windows/msi-test" \
        -DWINE="$(windows_cache VOQ_WINE64)" -DWINESERVER="$(windows_cache VOQ_WINESERVER)" \
        -DDRIVER_DIR="$PWD/build/windows/bin" -DNOTES="$PWD/tests/windows/driver/notes.txt" \
        -P tests/windows/msi.cmake
    # Signing, with a certificate made for the test: the program and both installers.
    cmake -DBUILD="$PWD/build/windows" -DMSI="$PWD/$msi" -DWORK="$PWD/build/windows/sign-test" \
        -P tests/windows/signing.cmake
    ls -l "$msi"
    ;;
windows-gallery)
    windows_qt
    build windows
    scripts/windows-gallery.sh build/windows/bin docs/screenshots/windows-home.png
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
