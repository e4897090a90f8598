#!/usr/bin/env bash
# Signs Windows programs and installers in place (Authenticode, SHA-256) with osslsigncode, when
# a certificate is given in the environment; without one it does nothing.
#
# usage: windows-sign.sh FILE...     sign each FILE (.exe, .dll, .msi)
#        windows-sign.sh --status    say in one line whether the build is signed, and with what
#
#   VOQ_SIGN_CERT           a PKCS#12 file (.p12, .pfx) with the key and the chain, or a
#                           certificate file (PEM or DER, the chain after the certificate)
#   VOQ_SIGN_KEY            with a PKCS#12 file: its password; with a certificate: the private key
#                           file
#   VOQ_SIGN_KEY_PASSWORD   the pass phrase of an encrypted key file (optional)
#   VOQ_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server (optional, but without it the
#                           signatures are only valid as long as the certificate)
#
# Passwords reach osslsigncode in a file readable by this user only, never on a command line,
# and nothing here prints them.
set -euo pipefail

cert=${VOQ_SIGN_CERT:-}
key=${VOQ_SIGN_KEY:-}

if [ -z "$cert" ] && [ -z "$key" ]; then
    if [ "${1:-}" = --status ]; then
        echo "windows-sign: unsigned build (set VOQ_SIGN_CERT and VOQ_SIGN_KEY to sign)"
    fi
    exit 0
fi
if [ -z "$cert" ] || [ -z "$key" ]; then
    echo "windows-sign: VOQ_SIGN_CERT and VOQ_SIGN_KEY go together; only one is set" >&2
    exit 1
fi
if [ ! -f "$cert" ]; then
    echo "windows-sign: VOQ_SIGN_CERT names no file: $cert" >&2
    exit 1
fi
# A key that is a file means a certificate and its key; anything else is a PKCS#12 password.
if [ -f "$key" ]; then
    mode="certificate ${cert##*/} with key ${key##*/}"
else
    mode="PKCS#12 ${cert##*/}"
fi
timestamp=${VOQ_SIGN_TIMESTAMP_URL:-}

if [ "${1:-}" = --status ]; then
    if [ -n "$timestamp" ]; then
        echo "windows-sign: signing with $mode, time-stamped by $timestamp"
    else
        echo "windows-sign: signing with $mode, without a time stamp (VOQ_SIGN_TIMESTAMP_URL)"
    fi
    exit 0
fi
[ $# -gt 0 ] || { echo "usage: windows-sign.sh FILE... | --status" >&2; exit 2; }
command -v osslsigncode >/dev/null || {
    echo "windows-sign: osslsigncode is not installed (scripts/install-deps.sh)" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
args=(-h sha256 -n "VOQ Guide" -i https://voqguide.org)
if [ -f "$key" ]; then
    args+=(-certs "$cert" -key "$key")
    if [ -n "${VOQ_SIGN_KEY_PASSWORD:-}" ]; then
        printf '%s' "$VOQ_SIGN_KEY_PASSWORD" >"$work/pass"
        args+=(-readpass "$work/pass")
    fi
else
    printf '%s' "$key" >"$work/pass"
    args+=(-pkcs12 "$cert" -readpass "$work/pass")
fi
[ -n "$timestamp" ] && args+=(-ts "$timestamp")

for file in "$@"; do
    out="$work/signed"
    rm -f "$out"
    if ! osslsigncode sign "${args[@]}" -in "$file" -out "$out" >"$work/log" 2>&1; then
        echo "windows-sign: could not sign $file:" >&2
        cat "$work/log" >&2
        exit 1
    fi
    # In place, keeping the file's mode: what was packaged under this name is now signed.
    cat "$out" >"$file"
    echo "windows-sign: signed ${file##*/}"
done
