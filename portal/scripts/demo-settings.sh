#!/usr/bin/env bash
# The Domarix settings of a demo run, kept inside the state folder (STATE_DIR/config/Velmont/Domarix.conf,
# the file QSettings("Velmont", "Domarix") uses when XDG_CONFIG_HOME=STATE_DIR/config):
#   - the updater trusts the demo release key that portal-start.sh made (STATE_DIR/demo-release-key.pub);
#   - the works import "Выполненные работы из Norvex" reaches the local Norvex stand-in: the connection
#     string names the MariaDB ODBC driver and the stand-in's port, and the default password the
#     connect dialog offers is the stand-in's (from portal.env, which sits in the same state folder);
#     the user types its server, database and read-only account the first time (README), as the
#     dialog shows no values before the first connection of a run;
#   - the import's open dialog starts in the folder of the demo's sample files (STATE_DIR/samples).
# Other settings in the file are kept. The user's own settings are never touched.
# Usage: demo-settings.sh STATE_DIR
set -euo pipefail
state=$(cd "$1" && pwd)
umask 077
# shellcheck disable=SC1091
. "$state/portal.env"
key=$(tr -d ' \n' <"$state/demo-release-key.pub")
[[ $key =~ ^[0-9a-f]{64}$ ]] || { echo "no demo release key in $state" >&2; exit 1; }
conf="$state/config/Velmont/Domarix.conf"
mkdir -p "$(dirname "$conf")"
touch "$conf"

# Sets KEY=VALUE in [GROUP], replacing the key's earlier value; the rest of the file stays.
set_setting() {
    awk -v group="[$1]" -v key="$2" -v value="$3" '
        /^\[.*\]$/ {
            if (inside && !done) { print key "=" value; done = 1 }
            inside = ($0 == group)
            print
            next
        }
        inside && index($0, key "=") == 1 {
            if (!done) { print key "=" value; done = 1 }
            next
        }
        { print }
        END {
            if (!done) {
                if (!inside) { if (NR > 0) print ""; print group }
                print key "=" value
            }
        }' "$conf" >"$conf.new"
    mv "$conf.new" "$conf"
}

set_setting Updater PublicKey "$key"
# QSettings reads a value with ";" or "=" only when quoted.
set_setting Norvex ConnectionString "\"DRIVER={MariaDB Unicode};SERVER={server};PORT=$DOMARIX_DB_PORT;DATABASE={database}\""
set_setting Norvex DefaultPassword "$DOMARIX_NORVEX_PASS"
set_setting Import Folder "$state/samples"
