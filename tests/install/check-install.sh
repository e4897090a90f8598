#!/usr/bin/env bash
# Checks what the build installs, with the tools the desktop and Debian check it with.
#   check-install.sh tree    CMAKE BUILD_DIR SOURCE_DIR APP_ID "ICON SIZES"
#       `cmake --install` into a temporary prefix: every file in its place, the icons at their
#       sizes, the desktop entry under desktop-file-validate, the metadata under appstreamcli,
#       a .voq file's type as xdg-mime finds it once the installed type is known, and the
#       program GIO and xdg-mime open it with once the user has chosen the installed entry.
#   check-install.sh package CPACK BUILD_DIR SOURCE_DIR APP_ID "ICON SIZES"
#       the Debian package from CPack: its dependencies computed, its contents, lintian.
# A check whose tool is missing is left out and named; the run then ends as skipped (77), unless
# another check failed.
set -euo pipefail

readonly skipped=77
mode=$1 tool=$2 build=$3 source=$4 app_id=$5
readonly mime_type=application/x-voq-project
read -r -a sizes <<<"$6"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
missing=()

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# True when the command is there; otherwise notes it as missing.
have() {
    if command -v "$1" >/dev/null 2>&1; then
        return 0
    fi
    missing+=("$1")
    return 1
}

finish() {
    if [ ${#missing[@]} -gt 0 ]; then
        echo "SKIPPED: checks left out, missing ${missing[*]} (scripts/install-deps.sh installs them)"
        exit "$skipped"
    fi
    echo "PASS: $mode"
}

# The files every installation holds, relative to the prefix.
expected_files() {
    echo bin/voq
    echo "share/applications/$app_id.desktop"
    echo "share/mime/packages/$app_id.xml"
    echo "share/metainfo/$app_id.metainfo.xml"
    for size in "${sizes[@]}"; do
        echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
    echo "share/icons/hicolor/scalable/apps/$app_id.svg"
    echo share/man/man1/voq.1.gz
}

# Width and height from a PNG's header: the signature, then the IHDR chunk.
png_size() {
    local bytes
    bytes=$(od -An -tx1 -N24 -v "$1" | tr -d ' \n')
    [ "${bytes:0:16}" = 89504e470d0a1a0a ] && [ "${bytes:24:8}" = 49484452 ] || return 1
    echo "$((16#${bytes:32:8}))x$((16#${bytes:40:8}))"
}

# A session of its own on the installed tree, whose user chose the installed entry for project
# files: the desktop's answer (GIO's, which leaves out an entry whose TryExec it cannot find on
# the PATH) and xdg-mime's must both be that entry. Needs the MIME database already updated.
check_default_application() {
    local prefix=$1 desktop_id=$app_id.desktop found
    update-desktop-database "$prefix/share/applications" >"$work/applications.log" 2>&1 ||
        fail "update-desktop-database: $(cat "$work/applications.log")"
    mkdir -p "$work/home/.config" "$work/config-dirs"
    local session=(env PATH="$prefix/bin:$PATH" HOME="$work/home"
        XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/home/.local/share"
        XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/config-dirs"
        XDG_CURRENT_DESKTOP= DE=)
    "${session[@]}" xdg-mime default "$desktop_id" "$mime_type" >"$work/default.log" 2>&1 ||
        fail "xdg-mime default: $(cat "$work/default.log")"
    found=$("${session[@]}" xdg-mime query default "$mime_type")
    [ "$found" = "$desktop_id" ] ||
        fail "xdg-mime opens a project file with '$found', not $desktop_id"
    found=$("${session[@]}" gio mime "$mime_type" 2>&1 | sed -n 's/^Default application for .*: //p')
    [ "$found" = "$desktop_id" ] || fail "GIO opens a project file with '$found', not $desktop_id"
}

check_tree() {
    local prefix=$work/prefix
    "$tool" --install "$build" --prefix "$prefix" >"$work/install.log" ||
        fail "cmake --install: $(cat "$work/install.log")"
    while read -r file; do
        [ -f "$prefix/$file" ] || fail "not installed: $file"
    done < <(expected_files)
    [ -x "$prefix/bin/voq" ] || fail "bin/voq is not executable"

    for size in "${sizes[@]}"; do
        local icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
        local found
        found=$(png_size "$icon") || fail "not a PNG: $icon"
        [ "$found" = "${size}x${size}" ] || fail "$icon is $found, not ${size}x${size}"
    done
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg" ||
        fail "the scalable icon is no SVG"

    # The entry starts the installed program and names the installed icon.
    local entry=$prefix/share/applications/$app_id.desktop
    grep -qx 'Exec=voq %f' "$entry" || fail "the desktop entry does not run voq with a file"
    # TryExec names a program only: GIO hides an entry whose program it cannot find.
    grep -qx 'TryExec=voq' "$entry" || fail "the desktop entry does not try the program voq"
    grep -qx "MimeType=$mime_type;" "$entry" || fail "the desktop entry does not open $mime_type"
    grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry does not name the icon $app_id"
    grep -qx 'Name=VOQ Guide' "$entry" || fail "the desktop entry is not named VOQ Guide"
    if have desktop-file-validate; then
        desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 ||
            fail "desktop-file-validate: $(cat "$work/desktop.log")"
        ! grep -E '(error|warning):' "$work/desktop.log" ||
            fail "desktop-file-validate: $(cat "$work/desktop.log")"
    fi

    # A project file is of the installed type, for the desktop's own look-up.
    grep -q "<mime-type type=\"$mime_type\">" "$prefix/share/mime/packages/$app_id.xml" ||
        fail "the MIME package does not define $mime_type"
    grep -q '<glob pattern="\*.voq"/>' "$prefix/share/mime/packages/$app_id.xml" ||
        fail "the MIME package does not claim *.voq"
    if have update-mime-database && have xdg-mime; then
        update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 ||
            fail "update-mime-database: $(cat "$work/mime.log")"
        printf '{"format":"voq-project","version":1,"name":"P"}' >"$work/Clinic intake.voq"
        local found
        found=$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/nothing" \
            XDG_CURRENT_DESKTOP= DE= xdg-mime query filetype "$work/Clinic intake.voq")
        [ "$found" = "$mime_type" ] || fail "xdg-mime gives $found for a .voq file, not $mime_type"
        if have update-desktop-database && have gio; then
            check_default_application "$prefix"
        fi
    fi

    # Every screenshot the metadata shows is one of the gallery's pictures.
    local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
    local shots
    shots=$(sed -n 's:.*<image>.*/\([^/<]*\)</image>.*:\1:p' "$metainfo")
    [ -n "$shots" ] || fail "the metadata shows no screenshots"
    for shot in $shots; do
        [ -f "$source/docs/screenshots/$shot" ] || fail "no docs/screenshots/$shot for the metadata"
    done
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch $app_id.desktop"
    if have appstreamcli; then
        appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
            fail "appstreamcli validate: $(cat "$work/appstream.log")"
    fi
}

check_package() {
    # Without dpkg-shlibdeps CPack would make a package without dependencies.
    if ! have dpkg-deb || ! have dpkg-shlibdeps; then
        return
    fi
    "$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        fail "cpack: $(cat "$work/cpack.log")"
    local debs=("$work"/voq_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no one voq_*.deb: ${debs[*]}"
    local deb=${debs[0]}

    [ "$(dpkg-deb -f "$deb" Package)" = voq ] || fail "the package is not named voq"
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libc6 libqt6core6 libqt6network6 libqt6widgets6 libqt6printsupport6; do
        [[ $depends =~ (^|, )$library( |,|$) ]] || fail "Depends lacks $library: $depends"
    done

    dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's:^\./::' >"$work/contents"
    while read -r file; do
        grep -qx "usr/$file" "$work/contents" || fail "not in the package: usr/$file"
    done < <(expected_files; echo share/doc/voq/copyright; echo share/doc/voq/changelog.Debian.gz)
    ! grep -v '^usr/' "$work/contents" | grep -v '^$' || fail "the package installs outside /usr"

    if have lintian; then
        lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
            fail "lintian: $(cat "$work/lintian.log")"
        cat "$work/lintian.log"
    fi
}

case "$mode" in
tree) check_tree ;;
package) check_package ;;
*) fail "unknown check $mode" ;;
esac
finish
