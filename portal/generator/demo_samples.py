#!/usr/bin/env python3
"""Sample files of every file import mode, made from the loaded demo database.

  demo_samples.py STATE_DIR [DATABASE [OUT_DIR]]

Writes OUT_DIR (default STATE_DIR/samples)/<INN> <organization>/ for the organizations of the demo users "admin" and
"user": an accounts file A<yymmdd>.txt (every account of the organization's first building, one
debt changed and one new flat), payments P<yymmdd>.txt, meters M<yymmdd>.txt (every meter of the
organization with a new reading) and balances B<yymmdd>.txt, named as the import expects and
written as billing systems do (Windows-1251, ";" between fields, CR LF), and a receipt archive
receipts_<yymmdd>.zip. Existing sample folders are replaced. Only the standard library and the
mariadb client are used.
"""

import datetime
import os
import shutil
import subprocess
import sys
import zipfile


DATABASE = "ostrel"


def query(state, sql):
    out = subprocess.run(["mariadb", "--defaults-file=%s/admin.cnf" % state, "--batch", "--skip-column-names",
                          "--default-character-set=utf8mb4", DATABASE, "-e", sql],
                         check=True, capture_output=True, text=True).stdout
    return [line.split("\t") for line in out.splitlines() if line]


def money(value):
    return ("%.2f" % value).replace(".", ",")


def write(folder, name, lines):
    with open(os.path.join(folder, name), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp1251"))


def samples(state, out, inn, org_name, today):
    folder = os.path.join(out, "%s %s" % (inn, org_name.replace("/", " ").replace("\"", "")))
    os.makedirs(folder, exist_ok=True)
    stamp = today.strftime("%y%m%d")

    first = query(state, "SELECT HOUSEGUID, build_index_2 FROM Buildings WHERE org_UO_inn = '%s' AND "
                         "build_index_2 IS NOT NULL ORDER BY build_index_2 LIMIT 1" % inn)
    accounts = []
    if first:
        guid, code = first[0]
        accounts = query(state, "SELECT account_id, flat_num, debt, charged FROM Accounts WHERE org_inn = '%s' AND "
                                "HOUSEGUID = '%s' AND deleted = 0 ORDER BY account_id" % (inn, guid))
        lines = []
        for i, (acc, flat, debt, charged) in enumerate(accounts):
            debt = float(debt) + (150.0 if i == 0 else 0.0)
            lines.append(";".join([inn, acc, code, flat, money(debt), money(float(charged))]))
        new_acc = str(max([int(a[0]) for a in accounts] + [0]) + 1)
        lines.append(";".join([inn, new_acc, code, "1а", "0,00", "1250,40"]))
        write(folder, "A%s.txt" % stamp, lines)

    paid = today.replace(day=1) - datetime.timedelta(days=1)
    some = query(state, "SELECT account_id, charged FROM Accounts WHERE org_inn = '%s' AND deleted = 0 "
                        "ORDER BY account_id LIMIT 12" % inn)
    write(folder, "P%s.txt" % stamp,
          [";".join([inn, acc, paid.strftime("%Y%m%d"), money(float(charged) or 1000.0), source])
           for (acc, charged), source in zip(some, ["Касса", "Сбербанк Онлайн", "Почта России"] * 4)])

    meters = query(state, "SELECT account_id, count_code, count_num, ctype_id, count_note, IFNULL(levid_value, 0) "
                          "FROM Counters WHERE org_inn = '%s' ORDER BY counter_id" % inn)
    reading = today.strftime("%d.%m.%Y")
    write(folder, "M%s.txt" % stamp,
          [";".join([inn, acc, code, num, ctype, note, money(float(value) + 3.5), reading])
           for acc, code, num, ctype, note, value in meters])

    begin = paid.replace(day=1)
    write(folder, "B%s.txt" % stamp,
          [";".join([inn, acc, begin.strftime("%d.%m.%Y"), paid.strftime("%d.%m.%Y"), money(float(charged) or 1000.0),
                     money(float(charged) * 0.9), money(float(charged) * 0.1)])
           for acc, charged in some])

    with zipfile.ZipFile(os.path.join(folder, "receipts_%s.zip" % stamp), "w", zipfile.ZIP_DEFLATED) as z:
        for acc, _ in some[:3]:
            z.writestr("%s.pdf" % acc, b"%PDF-1.4\n% demo receipt\n%%EOF\n")


def main():
    global DATABASE
    if not 2 <= len(sys.argv) <= 4:
        sys.exit(__doc__)
    state = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2:
        DATABASE = sys.argv[2]
    out = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.join(state, "samples")
    shutil.rmtree(out, ignore_errors=True)
    today = datetime.date.today()
    for inn, name in query(state, "SELECT O.org_inn, O.org_name FROM Users U INNER JOIN Organizations O ON "
                                  "(O.org_inn = U.org_inn) WHERE U.user_login IN ('admin', 'user') ORDER BY U.user_login"):
        samples(state, out, inn, name, today)


if __name__ == "__main__":
    main()
