#!/usr/bin/env bash
# Lets the updater of a demo run trust the demo release key of the local portal: writes the public
# key that portal-start.sh made (STATE_DIR/demo-release-key.pub) as PublicKey in group Updater of the
# Domarix settings kept inside the state folder (STATE_DIR/config/Velmont/Domarix.conf, the file
# QSettings("Velmont", "Domarix") uses when XDG_CONFIG_HOME=STATE_DIR/config). Other settings in the
# file are kept. The user's own settings are never touched.
# Usage: demo-updater-key.sh STATE_DIR
set -euo pipefail
state=$(cd "$1" && pwd)
key=$(tr -d ' \n' <"$state/demo-release-key.pub")
[[ $key =~ ^[0-9a-f]{64}$ ]] || { echo "no demo release key in $state" >&2; exit 1; }
conf="$state/config/Velmont/Domarix.conf"
mkdir -p "$(dirname "$conf")"
touch "$conf"
awk -v key="$key" '
    /^\[.*\]$/ {
        if (inside && !done) { print "PublicKey=" key; done = 1 }
        inside = ($0 == "[Updater]")
        print
        next
    }
    inside && /^PublicKey[ \t]*=/ {
        if (!done) { print "PublicKey=" key; done = 1 }
        next
    }
    { print }
    END {
        if (!done) {
            if (!inside) { if (NR > 0) print ""; print "[Updater]" }
            print "PublicKey=" key
        }
    }' "$conf" >"$conf.new"
mv "$conf.new" "$conf"
