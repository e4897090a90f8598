#!/usr/bin/env bash
# Renders the home page of the Windows build as a Windows user sees it: the gallery program under
# wine, with the Windows platform plugin (and so the fonts wine offers) on a virtual X server.
#
# usage: windows-gallery.sh BIN OUT.png
#   BIN  the folder of the deployed Windows programs (build/windows/bin)
set -euo pipefail
bin=$(cd "${1:?folder of voq_gallery.exe}" && pwd)
out=${2:?PNG to write}
# wine's first start in a fresh prefix is the slow part; the gallery itself takes seconds.
boot_limit=150
run_limit=180

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
# Wine's home, where it puts menu entries and the targets of the prefix's Documents and Desktop:
# one of its own, never the user's.
mkdir "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache
# Wine hands WINEQT_* to Windows programs as QT_*.
export WINEQT_QPA_PLATFORM=windows
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The prefix is made headless; wineserver -w waits until all of its processes have gone.
DISPLAY= timeout "$boot_limit" "$wine" wineboot --init </dev/null >/dev/null 2>&1
timeout "$boot_limit" "$wineserver" -w
# Debian's wine leaves its own fonts (Tahoma among them) out of a new prefix; wine as its makers
# ship it puts them into C:\windows\Fonts.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
if ! xvfb-run -a -s "-screen 0 1600x1400x24" timeout "$run_limit" "$wine" "$bin/voq_gallery.exe" \
    "$work/pictures" </dev/null >"$work/gallery.log" 2>&1; then
    cat "$work/gallery.log" >&2
    exit 1
fi
cp "$work/pictures/desktop-home.png" "$out"
echo "windows-gallery: wrote $out"
