#!/usr/bin/env bash
# (Re)creates a database of the local portal from the SQL files.
# Usage: load-database.sh STATE_DIR DBNAME [demo]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sqldir=$(cd "$here/../sql" && pwd)
. "$1/portal.env"
db=$2
admin=(mariadb --defaults-file="$1/admin.cnf")
"${admin[@]}" -e "DROP DATABASE IF EXISTS \`$db\`; CREATE DATABASE \`$db\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
files=("$sqldir/schema.sql" "$sqldir/procedures.sql")
[ "${3:-}" = demo ] && files+=("$sqldir/demo.sql")
for f in "${files[@]}"; do
    if [ -f "$f" ]; then
        "${admin[@]}" --default-character-set=utf8mb4 "$db" <"$f"
    fi
done
