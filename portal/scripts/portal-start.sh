#!/usr/bin/env bash
# Starts the local portal: a private MariaDB server (own data folder, loopback only, a free port)
# with the database "ostrel", and the portal HTTP server when it is built.
# Usage: portal-start.sh STATE_DIR [BUILD_DIR] [scratch]
# "scratch" runs the server without flushing to disk: for tests, whose databases are thrown away.
# Writes STATE_DIR/portal.env with the connection values; idempotent (a running portal is reused,
# the database is reloaded only when the SQL files changed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sqldir=$(cd "$here/../sql" && pwd)
state=$(mkdir -p "$1" && cd "$1" && pwd)
build=${2:-}
scratch=${3:-}
umask 077
# An announced version given by the caller (see "The demo release" below).
version_override=${DOMARIX_PORTAL_VERSION:-}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}
secret() { head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20; }

env_file="$state/portal.env"
if [ ! -f "$env_file" ]; then
    cat >"$env_file" <<ENV
DOMARIX_DB_HOST=127.0.0.1
DOMARIX_DB_PORT=$(free_port)
DOMARIX_DB_SOCKET=$state/mysql.sock
DOMARIX_DB_USER=ostrel_app
DOMARIX_DB_PASS=$(secret)
DOMARIX_DB_ADMIN_PASS=$(secret)
DOMARIX_PORTAL_DB_USER=ostrel_portal
DOMARIX_PORTAL_DB_PASS=$(secret)
DOMARIX_PORTAL_PORT=$(free_port)
DOMARIX_SQL_DIR=$sqldir
ENV
fi
# A state folder from before the portal server had an account of its own.
if ! grep -q '^DOMARIX_PORTAL_DB_USER=' "$env_file"; then
    printf 'DOMARIX_PORTAL_DB_USER=ostrel_portal\nDOMARIX_PORTAL_DB_PASS=%s\n' "$(secret)" >>"$env_file"
fi
# A state folder from before the Norvex stand-in had its account.
if ! grep -q '^DOMARIX_NORVEX_USER=' "$env_file"; then
    printf 'DOMARIX_NORVEX_USER=norvex_reader\nDOMARIX_NORVEX_PASS=%s\n' "$(secret)" >>"$env_file"
fi
# shellcheck disable=SC1090
. "$env_file"
# The administrator's password reaches the mariadb client through this file (readable by the owner
# only), never through a command line.
cat >"$state/admin.cnf" <<CNF
[client]
user=root
password=$DOMARIX_DB_ADMIN_PASS
socket=$DOMARIX_DB_SOCKET
CNF

datadir="$state/mysql"
admin=(mariadb --defaults-file="$state/admin.cnf")

db_running() { [ -S "$DOMARIX_DB_SOCKET" ] && "${admin[@]}" -e 'SELECT 1' >/dev/null 2>&1; }

if [ ! -d "$datadir/mysql" ]; then
    mariadb-install-db --no-defaults --datadir="$datadir" --user="$(id -un)" \
        --auth-root-authentication-method=normal --skip-test-db >"$state/install-db.log" 2>&1
    fresh=1
else
    fresh=0
fi

if ! db_running; then
    # A port taken by someone else since the last run: choose another one.
    if ! python3 -c "import socket,sys; s=socket.socket(); s.bind(('127.0.0.1',$DOMARIX_DB_PORT))" 2>/dev/null; then
        sed -i "s/^DOMARIX_DB_PORT=.*/DOMARIX_DB_PORT=$(free_port)/" "$env_file"
        . "$env_file"
    fi
    rm -f "$DOMARIX_DB_SOCKET"
    durability=()
    if [ "$scratch" = scratch ]; then
        durability=(--innodb-flush-method=nosync --innodb-doublewrite=0 --innodb-file-per-table=0 --sync-binlog=0)
    fi
    mariadbd --no-defaults --datadir="$datadir" --socket="$DOMARIX_DB_SOCKET" \
        --port="$DOMARIX_DB_PORT" --bind-address=127.0.0.1 --user="$(id -un)" \
        --pid-file="$state/mysql.pid" --log-error="$state/mysql.err" \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
        --skip-name-resolve --max-connections=200 --innodb-buffer-pool-size=256M \
        --innodb-flush-log-at-trx-commit=2 --log-bin-trust-function-creators=1 "${durability[@]}" \
        >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
        [ -S "$DOMARIX_DB_SOCKET" ] && break
        sleep 0.2
    done
    if [ "$fresh" = 1 ]; then
        mariadb --no-defaults --socket="$DOMARIX_DB_SOCKET" -uroot <<<"ALTER USER root@localhost IDENTIFIED BY '$DOMARIX_DB_ADMIN_PASS'"
    fi
    for _ in $(seq 1 50); do db_running && break; sleep 0.2; done
    db_running || { echo "MariaDB did not start; see $state/mysql.err" >&2; exit 1; }
fi

# The accounts: the program's (handed to every client by the sign-in; its rights follow the load
# below) and the portal server's own, which works on "ostrel" and the test schemas "ostrel_*". The
# administrator has its password over TCP too: a fresh data folder has root at 127.0.0.1 and ::1
# without one, and at the machine's name, which the server (without name lookups) never matches.
machine=$(uname -n)
case $machine in localhost | 127.0.0.1 | ::1) machine="" ;; esac
"${admin[@]}" <<SQL
ALTER USER IF EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$DOMARIX_DB_ADMIN_PASS';
ALTER USER IF EXISTS 'root'@'::1' IDENTIFIED BY '$DOMARIX_DB_ADMIN_PASS';
${machine:+DROP USER IF EXISTS 'root'@'$machine';}
CREATE USER IF NOT EXISTS '$DOMARIX_DB_USER'@'127.0.0.1' IDENTIFIED BY '$DOMARIX_DB_PASS';
CREATE USER IF NOT EXISTS '$DOMARIX_DB_USER'@'localhost' IDENTIFIED BY '$DOMARIX_DB_PASS';
CREATE USER IF NOT EXISTS '$DOMARIX_PORTAL_DB_USER'@'127.0.0.1' IDENTIFIED BY '$DOMARIX_PORTAL_DB_PASS';
GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON \`ostrel%\`.* TO '$DOMARIX_PORTAL_DB_USER'@'127.0.0.1';
SQL

# (Re)load the database when the SQL files changed since the last load.
sum=$(cat "$sqldir"/*.sql | sha256sum | cut -d' ' -f1)
if [ "$(cat "$state/sql.sum" 2>/dev/null)" != "$sum" ]; then
    "$here/load-database.sh" "$state" ostrel demo
    echo "$sum" >"$state/sql.sum"
fi
"$here/grant-app-account.sh" "$state" ostrel

# The Norvex stand-in (database "norvex", read by the works import over ODBC), made from "ostrel":
# reloaded with it or when its own files changed.
nsum=$({ echo "$sum"; cat "$sqldir"/norvex/*.sql "$here/load-norvex.sh"; } | sha256sum | cut -d' ' -f1)
if [ "$(cat "$state/norvex.sum" 2>/dev/null)" != "$nsum" ]; then
    "$here/load-norvex.sh" "$state"
    echo "$nsum" >"$state/norvex.sum"
fi

# ---- TLS -----------------------------------------------------------------------------------------
# The portal server also serves its scripts over TLS, with a certificate for 127.0.0.1 issued by a
# test certificate authority of this state folder (made once; its key never leaves the folder). A
# client trusts that authority by its certificate file, DOMARIX_PORTAL_CA_FILE.
env_before=$(cat "$env_file")
tls="$state/tls"
mkdir -p "$tls"
if [ ! -s "$tls/ca.pem" ] || [ ! -s "$tls/ca-key.pem" ] ||
    ! openssl x509 -in "$tls/ca.pem" -noout -checkend 86400 >/dev/null 2>&1; then
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$tls/ca-key.pem" 2>/dev/null
    openssl req -x509 -new -key "$tls/ca-key.pem" -sha256 -days 3650 -out "$tls/ca.pem" \
        -subj "/O=Domarix local portal/CN=Domarix local portal test CA" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
    rm -f "$tls/server.pem"
fi
if [ ! -s "$tls/server.pem" ] || [ ! -s "$tls/server-key.pem" ] || [ "$tls/ca.pem" -nt "$tls/server.pem" ] ||
    ! openssl x509 -in "$tls/server.pem" -noout -checkend 86400 >/dev/null 2>&1; then
    openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$tls/server-key.pem" 2>/dev/null
    openssl req -new -key "$tls/server-key.pem" -subj "/O=Domarix local portal/CN=127.0.0.1" \
        -out "$tls/server.csr" 2>/dev/null
    printf '%s\n' "basicConstraints=critical,CA:FALSE" "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1" \
        "subjectKeyIdentifier=hash" "authorityKeyIdentifier=keyid" >"$tls/server.ext"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca-key.pem" -CAcreateserial \
        -sha256 -days 825 -extfile "$tls/server.ext" -out "$tls/server.pem" 2>/dev/null
    rm -f "$tls/server.csr" "$tls/server.ext"
fi
grep -q '^DOMARIX_PORTAL_TLS_PORT=' "$env_file" || echo "DOMARIX_PORTAL_TLS_PORT=$(free_port)" >>"$env_file"
sed -i -e '/^DOMARIX_PORTAL_TLS_CERT=/d' -e '/^DOMARIX_PORTAL_TLS_KEY=/d' -e '/^DOMARIX_PORTAL_CA_FILE=/d' "$env_file"
printf '%s\n' "DOMARIX_PORTAL_TLS_CERT=$tls/server.pem" "DOMARIX_PORTAL_TLS_KEY=$tls/server-key.pem" \
    "DOMARIX_PORTAL_CA_FILE=$tls/ca.pem" >>"$env_file"
. "$env_file"
# ---- end of TLS ---------------------------------------------------------------------------------

# ---- The demo release ---------------------------------------------------------------------------
# A signed stand-in setup in files/download, so that the update path can be tried against this
# portal. The signing key is made once per state folder and never leaves it. The announced version
# is DOMARIX_PORTAL_VERSION from the environment (default: the program's own, 1.0.4.0); the download
# URL follows it unless portal.env names another one. A portal.env changed here or by the TLS
# section restarts the server.
demo_key="$state/demo-release-key.pem"
if [ ! -f "$demo_key" ]; then
    "$here/../../updater/sign-release.sh" --new-key "$demo_key" >"$state/demo-release-key.pub"
fi
chmod 600 "$demo_key"
[ -s "$state/demo-release-key.pub" ] ||
    "$here/../../updater/sign-release.sh" --public-key "$demo_key" >"$state/demo-release-key.pub"
demo_version=${version_override:-1.0.4.0}
demo_setup="Domarix_${demo_version}_setup.exe"
demo_dir="$state/files/download"
mkdir -p "$demo_dir"
if [ ! -f "$demo_dir/$demo_setup" ]; then
    cat >"$demo_dir/$demo_setup" <<SETUP
#!/bin/sh
# Demo setup of Domarix $demo_version, published by the local portal. It installs nothing.
echo "Domarix $demo_version demo setup: downloaded and verified; nothing to install."
SETUP
fi
# The signed manifest binds the setup to its name and version; a signature of the bare file from
# an older layout is dropped.
rm -f "$demo_dir/$demo_setup.sig"
demo_sig="$demo_dir/$demo_setup.manifest.sig"
if [ ! -f "$demo_sig" ] || [ ! -f "$demo_dir/$demo_setup.manifest" ] ||
    [ "$demo_dir/$demo_setup" -nt "$demo_sig" ] || [ "$demo_key" -nt "$demo_sig" ]; then
    "$here/../../updater/sign-release.sh" --version "$demo_version" "$demo_key" "$demo_dir/$demo_setup" >/dev/null
fi
sed -i -e '/^DOMARIX_PORTAL_VERSION=/d' \
    -e '\#^DOMARIX_PORTAL_APP_URL=http://127\.0\.0\.1:[0-9]*/download/Domarix_[^/]*_setup\.exe$#d' "$env_file"
echo "DOMARIX_PORTAL_VERSION=$demo_version" >>"$env_file"
grep -q '^DOMARIX_PORTAL_APP_URL=' "$env_file" ||
    echo "DOMARIX_PORTAL_APP_URL=http://127.0.0.1:$DOMARIX_PORTAL_PORT/download/$demo_setup" >>"$env_file"
if [ "$env_before" != "$(cat "$env_file")" ] && [ -f "$state/portal-server.pid" ]; then
    demo_pid=$(cat "$state/portal-server.pid")
    if kill -0 "$demo_pid" 2>/dev/null; then
        kill "$demo_pid"
        for _ in $(seq 1 50); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    fi
fi
# ---- end of the demo release -----------------------------------------------------------------------

# The portal HTTP server, once it is built.
server="${build:+$build/portal/server/portal-server}"
if [ -n "$server" ] && [ -x "$server" ]; then
    # The demo's documents and photos get small real files (those that exist are kept).
    "$server" --config "$env_file" --files "$state/files" --seed-demo-files >>"$state/portal-server.log" 2>&1 || true
    if [ -f "$state/portal-server.pid" ] && kill -0 "$(cat "$state/portal-server.pid")" 2>/dev/null; then
        :
    else
        "$server" --config "$env_file" --files "$state/files" >>"$state/portal-server.log" 2>&1 &
        echo $! >"$state/portal-server.pid"
        # Ready when it accepts connections on its port.
        for _ in $(seq 1 50); do
            (exec 3<>"/dev/tcp/127.0.0.1/$DOMARIX_PORTAL_PORT") 2>/dev/null &&
                (exec 3<>"/dev/tcp/127.0.0.1/$DOMARIX_PORTAL_TLS_PORT") 2>/dev/null && break
            kill -0 "$(cat "$state/portal-server.pid")" 2>/dev/null || break
            sleep 0.1
        done
        if ! kill -0 "$(cat "$state/portal-server.pid")" 2>/dev/null; then
            echo "The portal server did not start; see $state/portal-server.log" >&2
            exit 1
        fi
    fi
    echo "Local portal server: http://127.0.0.1:$DOMARIX_PORTAL_PORT/ and https://127.0.0.1:$DOMARIX_PORTAL_TLS_PORT/" \
        "(test CA $DOMARIX_PORTAL_CA_FILE; log in $state/portal-server.log)"
fi
echo "Local portal: MariaDB on 127.0.0.1:$DOMARIX_DB_PORT (state in $state)"
