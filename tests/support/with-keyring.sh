#!/bin/sh
# Runs a command with a Secret Service of its own: a private D-Bus session with an unlocked
# gnome-keyring whose keyrings live in a temporary folder. Sets DOMARIX_SECRET_SERVICE=1.
# Usage: with-keyring.sh COMMAND [ARG...]
set -eu
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
XDG_DATA_HOME=$data dbus-run-session -- sh -c '
    printf domarix-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    DOMARIX_SECRET_SERVICE=1 exec "$@"' sh "$@"
