#!/bin/sh
# Signs release files for the updater. For every FILE it writes FILE.manifest (the file's name,
# version and SHA-256) and FILE.manifest.sig, the detached 64-byte Ed25519 signature of the
# manifest, and checks the signature once more. Publish both next to FILE. The version is taken
# from a name "Domarix_<version>_setup.exe" unless --version gives it.
#
#   sign-release.sh [--version VERSION] PRIVATE_KEY.pem FILE...   sign files
#   sign-release.sh --public-key PRIVATE_KEY.pem   print the public key (hex) for the updater setting
#   sign-release.sh --new-key PRIVATE_KEY.pem      make a new key pair (keep the file out of the repo)
set -eu

usage() {
    echo "usage: $0 [--version VERSION] PRIVATE_KEY.pem FILE... | --public-key PRIVATE_KEY.pem | --new-key PRIVATE_KEY.pem" >&2
    exit 2
}

public_key_hex() {
    # The DER form of an Ed25519 public key ends with the raw 32 key bytes.
    openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n'
    echo
}

[ $# -ge 2 ] || usage
version=
case "$1" in
--public-key)
    public_key_hex "$2"
    exit 0
    ;;
--new-key)
    [ ! -e "$2" ] || { echo "$2 exists already" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    public_key_hex "$2"
    exit 0
    ;;
--version)
    [ $# -ge 4 ] || usage
    version=$2
    shift 2
    ;;
-*)
    usage
    ;;
esac
key=$1
shift
for file in "$@"; do
    name=$(basename "$file")
    file_version=$version
    if [ -z "$file_version" ]; then
        file_version=$(printf '%s\n' "$name" | sed -n 's/^Domarix_\(..*\)_setup\.exe$/\1/p')
    fi
    case "$file_version" in
    '' | *'
'*)
        echo "$file: no version (name it Domarix_<version>_setup.exe or give --version)" >&2
        exit 1
        ;;
    esac
    case "$name" in
    *'
'*) echo "$file: a line break in the name" >&2; exit 1 ;;
    esac
    sum=$(openssl dgst -sha256 -r "$file" | cut -c1-64)
    printf 'name=%s\nversion=%s\nsha256=%s\n' "$name" "$file_version" "$sum" >"$file.manifest"
    openssl pkeyutl -sign -rawin -inkey "$key" -in "$file.manifest" -out "$file.manifest.sig"
    openssl pkeyutl -verify -rawin -inkey "$key" -in "$file.manifest" -sigfile "$file.manifest.sig" >/dev/null
    echo "signed: $file.manifest"
done
