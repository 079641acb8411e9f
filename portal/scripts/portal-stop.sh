#!/usr/bin/env bash
# Stops the local portal started by portal-start.sh with the same STATE_DIR.
set -uo pipefail
state=$1
[ -f "$state/portal.env" ] || exit 0
. "$state/portal.env"
if [ -f "$state/portal-server.pid" ]; then
    kill "$(cat "$state/portal-server.pid")" 2>/dev/null
    rm -f "$state/portal-server.pid"
fi
if [ -f "$state/mysql.pid" ]; then
    pid=$(cat "$state/mysql.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
fi
exit 0
