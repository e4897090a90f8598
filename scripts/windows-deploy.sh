#!/usr/bin/env bash
# Copies beside the Windows programs in DIR what they need to run on a machine without Qt: the
# plugins the app loads (platform, style, image formats, TLS for Qt Network), then every DLL that
# the programs and those plugins import, found in QT/bin or in the mingw-w64 runtime, until nothing
# more is missing. What windeployqt does for a native build; Windows' own DLLs are left out.
#
# usage: windows-deploy.sh DIR QT [OBJDUMP [CXX]]
#   QT       a Qt for mingw (bin/, plugins/)
#   OBJDUMP  x86_64-w64-mingw32-objdump by default
#   CXX      the compiler whose runtime DLLs are copied, x86_64-w64-mingw32-g++-posix by default
set -euo pipefail
dir=${1:?directory of the .exe files}
qt=${2:?Qt for mingw}
objdump=${3:-x86_64-w64-mingw32-objdump}
cxx=${4:-x86_64-w64-mingw32-g++-posix}

# The plugins a Qt Widgets program with Qt Network loads; qoffscreen is the tests' platform.
# Printing needs a printsupport plugin only where Qt builds it as one (Qt 6 keeps Windows
# printing inside Qt6PrintSupport.dll, which the imports below bring along).
plugins=(platforms/qwindows.dll platforms/qoffscreen.dll)
for group in styles imageformats tls printsupport; do
    for p in "$qt/plugins/$group"/*.dll; do
        [ -e "$p" ] && plugins+=("$group/${p##*/}")
    done
done

# Copies only what changed, so that a rebuild leaves the folder alone.
copy() {
    if [ ! -e "$2" ] || ! cmp -s "$1" "$2"; then
        mkdir -p "$(dirname "$2")"
        cp "$1" "$2"
    fi
}
for p in "${plugins[@]}"; do
    copy "$qt/plugins/$p" "$dir/$p"
done

# Where an imported DLL may come from, in this order.
runtime_dirs=("$qt/bin")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    found=$("$cxx" -print-file-name="$dll")
    [ -e "$found" ] && runtime_dirs+=("$(dirname "$found")")
done

imports() {
    "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

declare -A seen=()
queue=()
while IFS= read -r -d '' f; do
    queue+=("$f")
done < <(find "$dir" -maxdepth 1 -iname '*.exe' -print0)
for p in "${plugins[@]}"; do
    queue+=("$dir/$p")
done
[ ${#queue[@]} -gt 0 ] || { echo "windows-deploy: no .exe in $dir" >&2; exit 1; }

while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while IFS= read -r name; do
        [ -n "${seen[$name]:-}" ] && continue
        seen[$name]=1
        for d in "${runtime_dirs[@]}"; do
            if [ -e "$d/$name" ]; then
                copy "$d/$name" "$dir/$name"
                queue+=("$dir/$name")
                break
            fi
        done
    done < <(imports "$file")
done
