#!/usr/bin/env bash
# Gives the program's account (DOMARIX_DB_USER, the account the sign-in hands to every client) the
# rights the program needs on a portal database and nothing more: reading and writing the tables
# the program works with, reading the catalogues its record descriptions join, running the portal's
# procedures. No DDL, no GRANT, and of Users only the columns the program reads and the activity
# column it writes (never the password hashes).
# Usage: grant-app-account.sh STATE_DIR [DBNAME] [--add]
# Without --add the account's earlier rights are revoked first (the demo portal: these rights and no
# others). With --add the rights on DBNAME are added to what the account has: the test run gives
# each scratch database the same rights as the demo's, so a statement the program may not run fails
# its test.
set -euo pipefail
state=$(cd "$1" && pwd)
db=${2:-ostrel}
mode=${3:-}
. "$state/portal.env"

# Tables the program reads and writes.
tables=(Organizations Org_types Buildings AddrObj Tables_properties Fields_properties Serv_functions
    Serv_PD Facilities Rates Measures Plan_works Fact_orgs Fact_works Doc_groups Documents Build_docs
    Photo_albums Photos Com_resources Pur_resources Bad_works Bworks_builds Serv_groups Services
    Reduced_fees Rep_notes Del_builds Demands Demand_groups Demand_notes Accounts Bulletins
    Build_bulletins Counters_evid)
# Catalogues joined by the record descriptions; the program only reads them.
catalogues=(Build_types Build_conditions Wall_materials Roof_types Foundation_types Heating_types
    Energy_classes Counter_types Appl_groups)
procedures=(pr_Update_user_activity pr_Doc_Builds_All_Add pr_Doc_Builds_All_Del pr_Imp_Accounts
    pr_Imp_Payments pr_Imp_Counters pr_Imp_Account_balance pr_Imp_fact_work)

{
    for host in 127.0.0.1 localhost; do
        account="'$DOMARIX_DB_USER'@'$host'"
        if [ "$mode" != --add ]; then
            echo "REVOKE ALL PRIVILEGES, GRANT OPTION FROM $account;"
        fi
        for t in "${tables[@]}"; do
            echo "GRANT SELECT, INSERT, UPDATE, DELETE ON \`$db\`.\`$t\` TO $account;"
        done
        for t in "${catalogues[@]}"; do
            echo "GRANT SELECT ON \`$db\`.\`$t\` TO $account;"
        done
        # The import clears an organization's meters and marks a building's flats as gone before it
        # loads them again through the procedures.
        echo "GRANT SELECT, DELETE ON \`$db\`.Counters TO $account;"
        echo "GRANT SELECT, UPDATE ON \`$db\`.Flats TO $account;"
        # The announcements of the organization are those of its users.
        echo "GRANT SELECT (user_id, user_login, org_inn, userf, usern, usero, user_tel),"
        echo "      UPDATE (last_user_activity) ON \`$db\`.Users TO $account;"
        for p in "${procedures[@]}"; do
            echo "GRANT EXECUTE ON PROCEDURE \`$db\`.\`$p\` TO $account;"
        done
    done
} | mariadb --defaults-file="$state/admin.cnf"
