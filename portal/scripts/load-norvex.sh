#!/usr/bin/env bash
# (Re)creates the Norvex stand-in database "norvex" (its tables and demo works, made from the
# portal's database "ostrel", which must be loaded) and its read-only account.
# Usage: load-norvex.sh STATE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
sqldir=$(cd "$here/../sql/norvex" && pwd)
. "$1/portal.env"
admin=(mariadb --defaults-file="$1/admin.cnf" --default-character-set=utf8mb4)
"${admin[@]}" -e "DROP DATABASE IF EXISTS norvex; CREATE DATABASE norvex CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
"${admin[@]}" norvex <"$sqldir/schema.sql"
"${admin[@]}" norvex <"$sqldir/demo.sql"
"${admin[@]}" <<SQL
CREATE USER IF NOT EXISTS '$DOMARIX_NORVEX_USER'@'127.0.0.1' IDENTIFIED BY '$DOMARIX_NORVEX_PASS';
CREATE USER IF NOT EXISTS '$DOMARIX_NORVEX_USER'@'localhost' IDENTIFIED BY '$DOMARIX_NORVEX_PASS';
GRANT SELECT ON norvex.* TO '$DOMARIX_NORVEX_USER'@'127.0.0.1';
GRANT SELECT ON norvex.* TO '$DOMARIX_NORVEX_USER'@'localhost';
SQL
