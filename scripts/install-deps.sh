#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those that are missing.
# Works on Debian 12 and Ubuntu 22.04 or later, as root or through sudo.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libxcb1-dev # the X events' layout, by name, for the watch on the window's destruction
    # The words added and removed between two versions of a note (header-only; the Windows
    # cross-build takes its headers from here too).
    libdtl-dev
    fonts-dejavu-core
    clang libclang-rt-14-dev # the fuzz target of the preference file's reader (scripts/fuzz.sh)
    clang-tidy
    # The install tests: the desktop's and AppStream's validators; the Debian package's
    # dependencies (dpkg-shlibdeps) and its check; a project file's type as the desktop finds it.
    desktop-file-utils appstream dpkg-dev lintian shared-mime-info xdg-utils libfile-mimeinfo-perl
    libglib2.0-bin # gio: the program the desktop opens a project file with
    # The report's PDFs: read back as text by the tests, the first page drawn for the gallery.
    poppler-utils
    # The report's Markdown: rendered by the tests with CommonMark's reference implementation.
    cmark
    # Real windows on a virtual X server under a window manager: the focus and the notices; closing
    # the window as a user does (xdotool sends the keys) and a display server that goes away; the
    # single-instance test's X client that destroys a window (with libxcb1-dev above).
    xvfb xauth openbox xdotool x11-utils
    # Shared projects through a real sync service: two instances on the loopback address.
    syncthing
)
# The Windows code is cross-compiled and run under wine by the tests; the Windows build also makes
# an installer (nsis) and runs the app in a window on a virtual X server (xvfb, xauth), with the
# fonts wine ships (fonts-wine: Tahoma, the sans-serif a Windows program finds there). The MSI is
# built by wixl and read back by msiinfo (msitools); osslsigncode signs, openssl makes the tests'
# certificate.
if [ "${VOQ_WITH_WINDOWS_TESTS:-1}" = 1 ]; then
    packages+=(g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64 fonts-wine nsis xvfb xauth
        wixl msitools osslsigncode openssl)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps: apt-get not found; install these by hand: ${missing[*]}" >&2
    exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
