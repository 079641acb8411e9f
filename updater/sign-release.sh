#!/bin/sh
# Signs release files for the updater. For every FILE it writes FILE.sig, the detached 64-byte
# Ed25519 signature of the whole file, and checks it once more. Publish FILE.sig next to FILE.
#
#   sign-release.sh PRIVATE_KEY.pem FILE...     sign files
#   sign-release.sh --public-key PRIVATE_KEY.pem print the public key (hex) for the updater setting
#   sign-release.sh --new-key PRIVATE_KEY.pem    make a new key pair (keep the file out of the repo)
set -eu

usage() {
    echo "usage: $0 PRIVATE_KEY.pem FILE... | --public-key PRIVATE_KEY.pem | --new-key PRIVATE_KEY.pem" >&2
    exit 2
}

public_key_hex() {
    # The DER form of an Ed25519 public key ends with the raw 32 key bytes.
    openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n'
    echo
}

[ $# -ge 2 ] || usage
case "$1" in
--public-key)
    public_key_hex "$2"
    ;;
--new-key)
    [ ! -e "$2" ] || { echo "$2 exists already" >&2; exit 1; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    public_key_hex "$2"
    ;;
-*)
    usage
    ;;
*)
    key=$1
    shift
    for file in "$@"; do
        openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" -out "$file.sig"
        openssl pkeyutl -verify -rawin -inkey "$key" -in "$file" -sigfile "$file.sig" >/dev/null
        echo "signed: $file.sig"
    done
    ;;
esac
