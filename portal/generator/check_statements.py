#!/usr/bin/env python3
"""Runs the statements Domarix sends to the portal database against a loaded demo database, as the
program's own database account, and checks that each one runs and returns the columns the program
reads; writes are rolled back. Then checks that the account is refused what the program never does
(changing tables, granting rights, reading password hashes).

  check_statements.py STATE_DIR [DBNAME]

STATE_DIR is a portal state folder (portal.env with the accounts, admin.cnf for the administrator);
DBNAME defaults to "ostrel". Exits non-zero when a statement fails or a refused one runs.
"""

import os
import subprocess
import sys


def env(state):
    values = {}
    with open(state + "/portal.env", encoding="utf-8") as f:
        for line in f:
            if "=" in line:
                k, v = line.rstrip("\n").split("=", 1)
                values[k] = v
    return values


class Db:
    def __init__(self, state, name, as_program=False):
        """The administrator's connection, or with as_program the program's account over TCP (its
        password passed in the client's environment, never on a command line)."""
        e = env(state)
        self.env = None
        if as_program:
            self.cmd = ["mariadb", "--no-defaults", "--protocol=TCP", "-h", e["DOMARIX_DB_HOST"],
                        "-P", e["DOMARIX_DB_PORT"], "-u", e["DOMARIX_DB_USER"]]
            self.env = dict(os.environ, MYSQL_PWD=e["DOMARIX_DB_PASS"])
        else:
            self.cmd = ["mariadb", "--defaults-file=" + state + "/admin.cnf"]
        self.cmd += ["--default-character-set=utf8mb4", "--batch", name]

    def run(self, sql):
        """Runs the statement inside a rolled-back transaction; returns (ok, header, rows, error)."""
        script = ("SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES');\n"
                  "START TRANSACTION;\n" + sql.rstrip().rstrip(";") + ";\nROLLBACK;\n")
        p = subprocess.run(self.cmd, input=script, capture_output=True, text=True, env=self.env)
        if p.returncode != 0:
            return False, [], [], p.stderr.strip()
        lines = p.stdout.splitlines()
        header = lines[0].split("\t") if lines else []
        return True, header, [l.split("\t") for l in lines[1:]], ""

    def value(self, sql):
        ok, header, rows, err = self.run(sql)
        if not ok or not rows:
            raise SystemExit("cannot read a sample value: %s\n%s" % (sql, err))
        return rows[0][0]


def lines(*parts):
    return "\r\n".join(parts)


def statements(v):
    org_cols = ["otype_id", "otype_name", "org_name", "org_full_name", "org_about", "address",
                "address_fact", "OGRN", "reg_organ", "reg_date", "org_KPP", "telephones", "FAX",
                "http", "email", "email_hide", "FIO_director", "JTL_director"] + \
               ["work_tyme_%d" % i for i in range(1, 8)] + ["work_tyme_d"] + \
               ["SRO%d_%s" % (i, k) for k in ("name", "addr", "http") for i in (1, 2, 3)]
    og_cols = ",\r\n".join(("OG." + c if c not in ("otype_name", "OGRN", "reg_organ", "reg_date") else
                            ("OT." + c if c == "otype_name" else c)) for c in org_cols)
    months = ["%02d" % i for i in range(1, 13)]
    build_cols = ["AOGUID", "HOUSEGUID", "addr_town", "addr_street", "addr_street_st",
                  "addr_build", "addr_ord"]
    s = []
    add = lambda name, sql, cols=None, rows=False: s.append((name, sql, cols, rows))

    # session and main window
    add("user id", "SELECT user_id FROM Users WHERE user_login = 'user'", ["user_id"], True)
    add("activity", "UPDATE Users SET last_user_activity=now() WHERE user_id = %s" % v["user_id"])
    add("leave", "call pr_Update_user_activity ('%s')" % v["user_hash"])
    add("load org", lines("SELECT", og_cols, "FROM Organizations OG",
                          "INNER JOIN Org_types OT ON (OG.otype_id = OT.otype_id)",
                          "WHERE org_inn = '%s'" % v["inn"]), org_cols, True)
    add("load org unquoted", lines("SELECT", og_cols, "FROM Organizations OG",
                                   "INNER JOIN Org_types OT ON (OG.otype_id = OT.otype_id)",
                                   "WHERE org_inn = %s" % v["inn"]), org_cols, True)
    # organization picker
    pick_cols = ["org_inn", "otype_id", "otype_name", "org_name", "org_full_name", "org_about",
                 "address", "address_fact", "OGRN", "reg_organ", "reg_date", "org_KPP",
                 "telephones", "FAX", "http", "email", "email_hide", "FIO_director",
                 "JTL_director"] + ["work_tyme_%d" % i for i in range(1, 8)] + ["work_tyme_d"] + \
                ["SRO%d_%s" % (i, k) for k in ("name", "addr", "http") for i in (1, 2, 3)]
    pick_sel = ",\r\n".join(("OT." if c == "otype_name" else "OG.") + c for c in pick_cols)
    add("org picker", lines("SELECT", pick_sel, "FROM Organizations OG",
                            "INNER JOIN Org_types OT ON (OG.otype_id = OT.otype_id)",
                            "WHERE ((org_name LIKE('%УК%')) OR (org_full_name LIKE('%УК%')) OR (org_inn LIKE('%УК%')))",
                            "ORDER BY OG.org_name"), pick_cols, True)
    # organization card
    card_cols = ["otype_id", "org_inn", "org_name", "org_full_name", "org_about", "address",
                 "address_fact", "org_KPP", "OGRN", "reg_organ", "reg_date", "FIO_director",
                 "JTL_director", "telephones", "FAX", "HTTP", "email"] + \
                ["work_tyme_%d" % i for i in range(1, 8)] + ["work_tyme_d"] + \
                ["SRO%d_%s" % (i, k) for k in ("name", "addr", "http") for i in (1, 2, 3)]
    vals = ["5", "'0274062111'", "'Тест'", "'ООО Тест'", "''", "''", "''", "''", "''", "''",
            "null", "''", "''", "''", "''", "''", "''"] + ["''"] * 17
    add("org insert", "INSERT INTO Organizations\r\n(" + ",".join(card_cols) + ")\r\nVALUES ("
        + ",\r\n".join(vals) + ")\r\n")
    add("org update", "UPDATE Organizations SET\r\n" + ",\r\n".join(
        "%s=%s" % (c, x) for c, x in zip(card_cols[:1] + card_cols[2:], vals[:1] + vals[2:]))
        + "\r\n\r\nWHERE org_inn = '%s'\r\n" % v["inn"])
    # address tree and buildings
    addr_cols = ["AOGUID", "AOLEVEL", "FORMALNAME", "OFFNAME", "SHORTNAME", "PARENTGUID",
                 "REGIONCODE", "child_count", "build_count", "build_count_actual"]
    addr_sel = ["SELECT"] + [c + "," for c in addr_cols[:-1]] + [addr_cols[-1], "FROM AddrObj",
                                                                   "WHERE ((child_count > 0) OR (build_count_actual > 0))"]
    add("addr top", lines(*addr_sel, "AND AOLEVEL = 1", "ORDER BY REGIONCODE"), addr_cols, True)
    add("addr children", lines(*addr_sel, "AND PARENTGUID = '%s'" % v["city"],
                               "ORDER BY AOLEVEL DESC, FORMALNAME"), addr_cols, True)
    add("street buildings", lines("SELECT", "HOUSEGUID,", "addr_town,", "addr_street,",
                                  "addr_street_st,", "addr_build,", "addr_ord", "FROM Buildings",
                                  "WHERE AOGUID = '%s'" % v["street"], "AND actual = true",
                                  "ORDER BY addr_street, addr_ord, addr_build"),
        build_cols[1:], True)
    add("building owner", "SELECT org_UO_inn FROM Buildings WHERE HOUSEGUID = '%s'" % v["house"],
        ["org_UO_inn"], True)
    add("house number count", "SELECT count(*) FROM Buildings WHERE AOGUID = '%s' AND addr_build = '10а'" % v["street"])
    add("new building", "INSERT INTO Buildings\r\n(AOGUID,HOUSEGUID,addr_town,addr_street,addr_street_st,"
        "addr_build,addr_ord,is_notfromfias,btype_id,ctype_id)\r\nVALUES ('%s',\r\n'%s',\r\n'г.Озёрск',\r\n"
        "'Ленина',\r\n'ул.',\r\n'99б',\r\n99,\r\n1,\r\n1,\r\n2)\r\n" % (v["street"], "A1B2C3D4-0000-4000-8000-000000000001"))
    served = ["SELECT", "BL.AOGUID,", "BL.HOUSEGUID,", "BL.addr_town,", "BL.addr_street,",
              "BL.addr_street_st,", "BL.addr_build,", "BL.addr_ord", "FROM Buildings BL"]
    order = "ORDER BY BL.addr_town, BL.addr_street, BL.addr_ord, BL.addr_build"
    add("served stock", lines(*served, "WHERE BL.org_UO_INN = '%s'" % v["inn"], order), build_cols, True)
    add("attach building", "UPDATE Buildings SET org_UO_inn = '%s' WHERE HOUSEGUID = '%s'" % (v["inn"], v["free_house"]))
    add("detach building", "UPDATE Buildings SET org_UO_inn = null WHERE HOUSEGUID = '%s'" % v["house"])
    # record inspector
    add("table description", "SELECT table_name, table_alias, table_note, fixed_cols, SQL_inner, ins_role, edt_role, del_role, editor_width, editor_height FROM Tables_properties WHERE table_id = 1",
        ["table_name", "table_alias", "table_note", "fixed_cols", "SQL_inner", "ins_role",
         "edt_role", "del_role", "editor_width", "editor_height"], True)
    add("field descriptions", "SELECT * FROM Fields_properties FP WHERE (FP.table_id = 3) ORDER BY node_id", None, True)
    for name, sql in v["inspector"]:
        add(name, sql, None, not sql.startswith("UPDATE"))
    # documents
    add("doc groups", lines("SELECT", "DG.dgroup_id,", "DG.dgroup_name,", "DG.dgroup_type,",
                            "DG.dgroup_level", "FROM Doc_groups DG", "WHERE dgroup_type = 1"),
        ["dgroup_id", "dgroup_name", "dgroup_type", "dgroup_level"], True)
    add("documents", lines("SELECT", "DC.doc_guid,", "DC.dgroup_id,", "DC.file_name,", "DC.file_ext,",
                           "DC.file_size,", "DC.download_count,", "DG.dgroup_type", "FROM Documents DC",
                           "INNER JOIN Doc_groups DG ON (DC.dgroup_id = DG.dgroup_id)",
                           "WHERE DC.year = %s AND DC.org_inn = '%s'" % (v["year"], v["inn"]),
                           "ORDER BY DC.file_name"),
        ["doc_guid", "dgroup_id", "file_name", "file_ext", "file_size", "download_count", "dgroup_type"], True)
    add("attached docs", lines("SELECT", "doc_guid", "FROM Build_docs", "WHERE HOUSEGUID = '%s'" % v["house"]), ["doc_guid"])
    add("doc insert", "INSERT INTO Documents (doc_guid, year, org_inn, dgroup_id, file_name, file_ext, file_size, dtreg) "
        "VALUES ('%s', %s, '%s', %d, '%s', '%s', %d, %s)" % ("B1B2C3D4-0000-4000-8000-000000000001", v["year"], v["inn"], 2, "Отчёт", "pdf", 1536, "'2024-05-01'"))
    add("doc usage", "SELECT count(doc_guid) FROM Build_docs WHERE doc_guid = '%s'" % v["doc"])
    add("doc delete", "DELETE FROM Documents WHERE doc_guid = '%s'" % v["doc"])
    add("doc detach", "DELETE FROM Build_docs WHERE HOUSEGUID = '%s' AND doc_guid = '%s'" % (v["house"], v["doc"]))
    add("doc attach", "INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES ('%s','%s')" % (v["free_house"], v["doc"]))
    add("doc attach all", "call pr_Doc_Builds_All_Add ('%s', '%s')" % (v["inn"], v["doc"]))
    add("doc detach all", "call pr_Doc_Builds_All_Del ('%s', '%s')" % (v["inn"], v["doc"]))
    # photos
    add("albums", lines("SELECT", "AL.album_id,", "AL.album_note", "FROM Photo_albums AL",
                        "WHERE org_inn = '%s'" % v["inn"]), ["album_id", "album_note"], True)
    add("photos", lines("SELECT", "PH.photo_guid,", "PH.album_id,", "PH.photo_name,", "PH.photo_note",
                        "FROM Photos PH", "WHERE PH.org_inn = '%s'" % v["inn"], "ORDER BY PH.photo_name"),
        ["photo_guid", "album_id", "photo_name", "photo_note"], True)
    add("album max", "SELECT MAX(album_id) FROM Photo_albums WHERE org_inn = '%s'" % v["inn"])
    add("album insert", "INSERT INTO Photo_albums (album_id, org_inn, album_note) VALUES (%d, '%s', '%s')" % (7, v["inn"], "Альбом 7"))
    add("album default", "INSERT INTO Photo_albums (org_inn, album_id, album_note) VALUES ('%s', %d, '%s')" % (v["admin_inn"], 0, "Основной альбом"))
    add("album rename", "UPDATE Photo_albums SET album_note = '%s' WHERE org_inn = '%s' AND album_id = %d" % ("Двор", v["inn"], 1))
    add("photo note", "UPDATE Photos SET photo_note = '%s' WHERE photo_guid = '%s'" % ("Новое", v["photo"]))
    # purchased resources
    add("resources", lines("SELECT", "CR.cres_id,", "CR.cres_name,", "CR.cres_ed", "FROM Com_resources CR"),
        ["cres_id", "cres_name", "cres_ed"], True)
    add("purchases", lines("SELECT", "PR.pres_id,", "PR.org_SP_inn,", "OG.org_name,", "PR.doc_num,", "PR.bdate,",
                           "PR.edate,", "CR.cres_id,", "CR.cres_name,", "CR.cres_ed,", "PR.pres_price,",
                           "PR.pres_volume,", "PR.act_recv", "FROM Pur_resources PR",
                           "INNER JOIN Com_resources CR ON (PR.cres_id = CR.cres_id)",
                           "INNER JOIN Organizations OG ON (PR.org_SP_inn = OG.org_inn)",
                           "WHERE (YEAR(bdate) <= %s AND YEAR(edate) >= %s) AND PR.org_UO_inn = '%s'" % (v["year"], v["year"], v["inn"]),
                           "ORDER BY OG.org_name"),
        ["pres_id", "org_SP_inn", "org_name", "doc_num", "bdate", "edate", "cres_id", "cres_name",
         "cres_ed", "pres_price", "pres_volume", "act_recv"], True)
    add("purchase insert", "INSERT INTO Pur_resources\r\n(cres_id,org_UO_inn,org_SP_inn,doc_num,bdate,edate,pres_price,pres_volume,act_recv)\r\n"
        "VALUES (1,\r\n'%s',\r\n'%s',\r\n'1/24',\r\n'2024-01-01',\r\n'2024-12-31',\r\n1850.5,\r\n0,\r\n'')\r\n" % (v["inn"], v["supplier"]))
    add("last insert id", "SELECT LAST_INSERT_ID();")
    add("purchase update", "UPDATE Pur_resources SET\r\norg_SP_inn='%s',\r\ndoc_num='2',\r\nbdate='2024-01-01',\r\nedate='2024-12-31',\r\npres_price=1.5,\r\npres_volume=2,\r\nact_recv='x'\r\n\r\nWHERE pres_id = 1\r\n" % v["supplier"])
    add("purchase delete", "DELETE FROM Pur_resources WHERE pres_id = %d" % 1)
    # findings
    add("findings", lines("SELECT", "BW.bwork_id,", "BW.doc_name,", "BW.doc_num,", "BW.doc_date,", "BW.doc_note,",
                          "BW.doc_guid,", "BW.file_name,", "BW.file_ext,", "BW.file_size,", "BW.adm_case,",
                          "BW.eliminated", "FROM Bad_works BW",
                          "WHERE BW.org_inn = '%s' AND Year(BW.doc_date) = %s" % (v["inn"], v["year"]),
                          "ORDER BY BW.doc_date DESC"),
        ["bwork_id", "doc_name", "doc_num", "doc_date", "doc_note", "doc_guid", "file_name",
         "file_ext", "file_size", "adm_case", "eliminated"], True)
    add("finding buildings", lines(*served, "INNER JOIN Bworks_builds BB ON (BL.HOUSEGUID = BB.HOUSEGUID)",
                                   "WHERE BB.bwork_id = %d" % 1, order), build_cols, True)
    add("finding insert", "INSERT INTO Bad_works\r\n(org_INN,doc_name,doc_num,doc_date,doc_note,adm_case,eliminated)\r\n"
        "VALUES ('%s',\r\n'Акт',\r\n'1',\r\n'2024-03-01',\r\n'Описание',\r\n1,\r\n0)\r\n" % v["inn"])
    add("finding update", "UPDATE Bad_works SET\r\ndoc_name='Акт',\r\ndoc_num='2',\r\ndoc_date='2024-03-01',\r\ndoc_note='x',\r\nadm_case=0,\r\neliminated=1\r\n\r\nWHERE bwork_id = 1\r\n")
    add("finding delete", "DELETE FROM Bad_works WHERE bwork_id = %d" % 1)
    add("finding link", "INSERT INTO Bworks_builds (bwork_id, HOUSEGUID) VALUES (%d,'%s')" % (1, v["free_house"]))
    add("finding unlink", "DELETE FROM Bworks_builds WHERE HOUSEGUID = '%s' AND bwork_id = %d" % (v["house"], 1))
    add("finding file", "UPDATE Bad_works SET doc_guid = '%s', file_name = '%s', file_ext = '%s', file_size = %d WHERE bwork_id = %d" % ("C1B2C3D4-0000-4000-8000-000000000001", "Акт O''Brien", "pdf", 100, 1))
    add("finding file off", "UPDATE Bad_works SET doc_guid = '', file_name = '', file_ext = '', file_size = 0 WHERE bwork_id = %d" % 1)
    for rep in (1, 2, 3):
        add("note read %d" % rep, "SELECT rep_text FROM Rep_notes WHERE year = %s AND org_inn = '%s' and rep_id = %d;" % (v["year"], v["inn"], rep))
        add("note delete %d" % rep, "DELETE FROM Rep_notes WHERE year = %s AND org_inn = '%s' and rep_id = %d;" % (v["year"], v["inn"], rep))
        add("note insert %d" % rep, "INSERT INTO Rep_notes (year, org_inn, rep_id, rep_text) VALUES (%s, '%s', %d, '%s');" % (v["year"], v["inn"], rep, "Нет"))
    # service organizations
    sf = ["SELECT", "SF.function_id,", "SF.parent_id,", "SF.function_name,", "SF.function_level", "FROM Serv_functions SF"]
    add("functions top", lines(*sf, "WHERE SF.parent_id IS NULL"), ["function_id", "parent_id", "function_name", "function_level"], True)
    add("functions children", lines(*sf, "WHERE SF.parent_id = %d" % 2), None, True)
    add("service orgs", "SELECT SP.function_id, SP.org_PD_INN, OG.org_name FROM Serv_PD SP INNER JOIN Organizations OG ON (SP.org_PD_inn = OG.org_inn) WHERE HOUSEGUID = '%s'" % v["house"],
        ["function_id", "org_PD_INN", "org_name"], True)
    add("service org delete", "DELETE FROM Serv_PD WHERE HOUSEGUID = '%s' AND function_id = %d;" % (v["house"], 11))
    add("service org insert", "DELETE FROM Serv_PD WHERE HOUSEGUID = '%s' AND function_id = %d;\nINSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) VALUES ('%s', %d, '%s');" % (v["house"], 11, v["house"], 11, v["inn"]))
    # tariffs
    for name, match in (("tariffs", "'%',FC.facility_id,'%'"), ("tariffs (exact path match)", "'%,',FC.facility_id,',%'")):
        add(name, lines("SELECT", "FC.facility_id,", "FC.facility_code,", "FC.facility_name,", "FC.facility_type,",
                        "FC.facility_ed,", "IFNULL(SUM(T1.R1),0.0) AS R1,", "FC.facility_level,", "FC.wgroup",
                        "FROM Facilities FC LEFT OUTER JOIN (", "SELECT", "FC.facility_id,", "RT.R1,", "FC.facility_path",
                        "FROM Rates RT", "INNER JOIN Facilities  FC ON (RT.facility_id = FC.facility_id)",
                        "WHERE RT.org_UO_inn = '%s' AND RT.HOUSEGUID = '%s'" % (v["inn"], v["house"]),
                        ") T1 ON  (T1.facility_path LIKE(CONCAT(%s)))" % match,
                        "WHERE FC.facility_level > 0",
                        "GROUP BY FC.facility_id, FC.facility_code, FC.facility_name, FC.facility_type, FC.facility_level, FC.wgroup",
                        "ORDER BY FC.facility_id"),
            ["facility_id", "facility_code", "facility_name", "facility_type", "facility_ed", "R1",
             "facility_level", "wgroup"], True)
    add("tariff save", "DELETE FROM Rates WHERE org_UO_inn = '%s' AND HOUSEGUID = '%s' AND facility_id = %d;\n"
        "INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES ('%s', '%s', %d, %s);" % (v["inn"], v["house"], v["leaf"], v["inn"], v["house"], v["leaf"], "1.25"))
    # plans
    add("plan facilities", lines("SELECT", "FC.facility_id,", "FC.facility_code,", "FC.facility_name,", "FC.facility_type,",
                                 "FC.facility_level,", "FC.wgroup", "FROM Facilities FC",
                                 "WHERE FC.facility_level > 0 AND FC.is_hide = 0", "ORDER BY FC.facility_id"),
        ["facility_id", "facility_code", "facility_name", "facility_type", "facility_level", "wgroup"], True)
    add("plan measures", lines("SELECT MS.measure_id, MS.measure_name, ", "MS.measure_ed, MS.measure_ed_2, MS.PP_opt, ",
                               "IFNULL(T1.PP,0) AS PP,", "IFNULL(T1.PV,0.0) AS PV", "FROM Measures MS", "LEFT OUTER JOIN  (",
                               "SELECT", "PW.PP,", "PW.PV,", "PW.measure_id", "FROM Plan_works PW",
                               "WHERE PW.year = %s AND PW.org_UO_inn = '%s' AND PW.HOUSEGUID = '%s'" % (v["year"], v["inn"], v["house"]),
                               ") T1 ON (MS.measure_id = T1.measure_id)", "WHERE MS.facility_id = %d" % v["leaf"],
                               "ORDER BY MS.measure_ord, MS.measure_name"),
        ["measure_id", "measure_name", "measure_ed", "measure_ed_2", "PP_opt", "PP", "PV"], True)
    add("plan save", "DELETE FROM Plan_works WHERE year = %s AND org_UO_inn = '%s' AND HOUSEGUID = '%s' AND measure_id = %d;\n"
        "INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES (%s, '%s', '%s', %d, %s, %s);" % (v["year"], v["inn"], v["house"], 1, v["year"], v["inn"], v["house"], 1, "12", "-1"))
    # completed works
    add("contractors", lines("SELECT FO.org_PD_inn, OG.org_name FROM Fact_orgs FO", "INNER JOIN Organizations OG ON (FO.org_PD_inn = OG.org_inn)",
                             "WHERE FO.org_UO_inn = '%s' AND FO.year = %s AND FO.HOUSEGUID = '%s'" % (v["inn"], v["year"], v["work_house"]),
                             "AND FO.deleted = 0", "ORDER BY OG.org_name"), ["org_PD_inn", "org_name"], True)
    add("own contractor", "INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES (%s, '%s','%s', '%s')" % (v["year"], v["inn"], v["free_house"], v["inn"]))
    add("contractor count", "SELECT count(org_PD_inn) FROM Fact_orgs WHERE year = %s AND org_UO_inn = '%s' AND HOUSEGUID = '%s' AND org_PD_inn = '%s'" % (v["year"], v["inn"], v["work_house"], v["inn"]))
    add("contractor back", "UPDATE Fact_orgs SET deleted = 0 WHERE year = %s AND org_UO_inn = '%s' AND HOUSEGUID = '%s' AND org_PD_inn = '%s'" % (v["year"], v["inn"], v["work_house"], v["inn"]))
    add("contractor off", "UPDATE Fact_orgs SET deleted = 1 WHERE year = %s AND HOUSEGUID = '%s' AND org_UO_inn = %s AND org_PD_inn = %s" % (v["year"], v["work_house"], v["inn"], v["inn"]))
    fs_sum = ["IFNULL(SUM(T1.FS_%s),0.0) AS FS_%s," % (m, m) for m in months]
    fs_in = ["SUM(FW.FS_%s) AS FS_%s," % (m, m) for m in months]
    for name, match in (("work totals", "'%',FC.facility_id,'%'"), ("work totals (exact path match)", "'%,',FC.facility_id,',%'")):
        add(name, lines("SELECT", "FC.facility_id,", "FC.facility_code,", "FC.facility_name,", "FC.facility_type,", *fs_sum,
                        "FC.facility_level,", "FC.wgroup", "FROM Facilities FC LEFT OUTER JOIN (", "SELECT", "FC.facility_id,", *fs_in,
                        "FC.facility_path", "FROM Fact_works FW", "INNER JOIN Measures   MS ON (FW.measure_id = MS.measure_id)",
                        "INNER JOIN Facilities     FC ON (MS.facility_id = FC.facility_id)",
                        "WHERE FW.year = %s AND FW.org_UO_inn = '%s' AND FW.HOUSEGUID = '%s' AND FW.org_PD_inn = '%s'" % (v["year"], v["inn"], v["work_house"], v["inn"]),
                        "GROUP BY FC.facility_id, FC.facility_path", ") T1 ON  (T1.facility_path LIKE(CONCAT(%s)))" % match,
                        "WHERE FC.facility_level > 0 AND FC.is_hide = 0",
                        "GROUP BY FC.facility_id, FC.facility_code, FC.facility_name, FC.facility_type, FC.facility_level, FC.wgroup",
                        "ORDER BY FC.facility_id"),
            ["facility_id", "facility_code", "facility_name", "facility_type"] + ["FS_" + m for m in months] + ["facility_level", "wgroup"], True)
    add("work measures", lines("SELECT MS.measure_id, MS.measure_name, ",
                               *["IFNULL(T1.FV1_%s,0.0) AS FV1_%s," % (m, m) for m in months],
                               *["IFNULL(T1.FV2_%s,0.0) AS FV2_%s," % (m, m) for m in months],
                               *["IFNULL(T1.FS_%s,0.0) AS FS_%s," % (m, m) for m in months],
                               "MS.measure_ed, MS.measure_ed_2", "FROM Measures MS", "LEFT OUTER JOIN  (", "SELECT",
                               *["FW.FV1_%s," % m for m in months], *["FW.FV2_%s," % m for m in months], *["FW.FS_%s," % m for m in months],
                               "FW.measure_id", "FROM Fact_works FW",
                               "WHERE FW.year = %s AND FW.org_UO_inn = '%s' AND FW.HOUSEGUID = '%s' AND FW.org_PD_inn = '%s'" % (v["year"], v["inn"], v["work_house"], v["inn"]),
                               ") T1 ON (MS.measure_id = T1.measure_id)", "WHERE MS.facility_id = %d" % v["leaf"],
                               "ORDER BY MS.measure_ord, MS.measure_name"), None, True)
    cols = "".join(", FV1_" + m for m in months) + "".join(", FV2_" + m for m in months) + "".join(", FS_" + m for m in months)
    add("work save", "DELETE FROM Fact_works WHERE year = %s AND org_UO_inn = '%s' AND org_PD_inn = '%s' AND HOUSEGUID = '%s' AND measure_id = %d;\n"
        "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id %s) VALUES (%s, '%s', '%s', '%s', %d%s);"
        % (v["year"], v["inn"], v["inn"], v["work_house"], 1, cols, v["year"], v["inn"], v["inn"], v["work_house"], 1, ", 1.5" * 36))
    add("work month reset", "UPDATE Fact_works SET FV1_%s = 0, FV2_%s = 0, FS_%s = 0 WHERE year = %s AND org_UO_inn = %s AND HOUSEGUID = '%s';" % ("03", "03", "03", v["year"], v["inn"], v["work_house"]))
    # fee reductions
    add("serv groups", lines("SELECT", "SG.sgroup_id,", "SG.sgroup_name", "FROM Serv_groups SG", "WHERE SG.sgroup_id IN(1,2)"), ["sgroup_id", "sgroup_name"], True)
    add("services", lines("SELECT", "SV.serv_id,", "SV.serv_name", "FROM Services SV", "WHERE SV.sgroup_id = %d" % 2), ["serv_id", "serv_name"], True)
    add("cases", lines("SELECT", "RF.reg_num,", "RF.reg_date,", "RF.act_num,", "RF.act_date,", "RF.count_days,", "RF.elim_date,",
                       "RF.agroup_id,", "AP.agroup_name,", "RF.serv_id,", "RF.cause_note", "FROM Reduced_fees RF",
                       "INNER JOIN Appl_groups AP ON (AP.agroup_id = RF.agroup_id)",
                       "WHERE RF.org_UO_inn = '%s' AND Year(RF.reg_date) = %s AND (RF.HOUSEGUID = '%s')" % (v["inn"], v["year"], v["case_house"]),
                       "ORDER BY RF.act_num DESC"),
        ["reg_num", "reg_date", "act_num", "act_date", "count_days", "elim_date", "agroup_id", "agroup_name", "serv_id", "cause_note"], True)
    add("case number", "SELECT MAX(reg_num) FROM Reduced_fees WHERE org_UO_inn = %s" % v["inn"])
    add("curdate", "SELECT CURDATE()")
    add("case insert", "INSERT INTO Reduced_fees\r\n(org_UO_inn,HOUSEGUID,reg_num,reg_date,act_num,act_date,count_days,elim_date,agroup_id,serv_id,cause_note)\r\n"
        "VALUES ('%s',\r\n'%s',\r\n99,\r\n'2024-02-01',\r\n'99',\r\n'2024-02-01',\r\n1,\r\n'2024-02-03',\r\n1,\r\n11,\r\n'Авария')\r\n" % (v["inn"], v["house"]))
    add("case update", "UPDATE Reduced_fees SET\r\nreg_num=98,\r\nreg_date='2024-02-01',\r\nact_num='98',\r\nact_date='2024-02-01',\r\ncount_days=2,\r\nelim_date='2024-02-03',\r\nagroup_id=2,\r\nserv_id=11,\r\ncause_note='x'\r\n\r\n"
        "WHERE org_UO_inn = '%s' and HOUSEGUID = '%s' and reg_num = %d\r\n" % (v["inn"], v["work_house"], 1))
    add("case delete", "DELETE FROM Reduced_fees WHERE HOUSEGUID = '%s' AND year = %s AND org_UO_inn = %s AND reg_num = %d" % (v["work_house"], v["year"], v["inn"], 1))
    # terminated contracts
    add("terminated", lines(*served[:-3], "BL.addr_build,", "BL.addr_ord,", "DB.del_note", "FROM Buildings BL",
                            "INNER JOIN Del_builds DB ON (BL.HOUSEGUID = DB.HOUSEGUID)",
                            "WHERE DB.org_UO_INN = %s" % v["inn"], "AND year = %s" % v["year"], order),
        build_cols + ["del_note"], True)
    add("terminated insert", "INSERT INTO Del_builds\r\n(HOUSEGUID,org_UO_inn,year)\r\nVALUES ('%s',\r\n'%s',\r\n%s)\r\n" % (v["house"], v["inn"], v["year"]))
    add("terminated delete", "DELETE FROM Del_builds WHERE HOUSEGUID = '%s' AND year = %s AND org_UO_inn = %s" % (v["house"], v["year"], v["inn"]))
    add("terminated note", "UPDATE Del_builds SET del_note = '%s' WHERE year = %s AND org_UO_inn = '%s' AND HOUSEGUID = '%s' " % ("Причина", v["year"], v["inn"], v["house"]))
    # requests
    add("requests", lines("SELECT", "DM.demand_id,", "DM.dgroup_id,", "DG.dgroup_name,", "DM.demand_date,", "BL.HOUSEGUID,",
                          "concat(BL.addr_town,', ',BL.addr_street_st,' ',BL.addr_street,', ',BL.addr_build) AS address,",
                          "DM.account_id,", "AC.flat_num,", "US.user_id,", "US.user_tel,",
                          "concat(US.userf,' ',US.usern,' ',US.usero) AS user_name,", "US.user_login,", "DM.demand_text,",
                          "DM.demand_status,", "DM.date_upd,", "IFNULL(T1.CN,0) as CN", "FROM Demands DM",
                          "INNER JOIN Demand_groups DG ON (DM.dgroup_id = DG.dgroup_id)",
                          "INNER JOIN Accounts AC ON (DM.org_inn = AC.org_inn) AND (DM.account_id = AC.account_id)",
                          "INNER JOIN Buildings BL ON (AC.HOUSEGUID = BL.HOUSEGUID)",
                          "INNER JOIN Users US ON (DM.user_id = US.user_id)",
                          "LEFT OUTER JOIN (", "SELECT", "DN.demand_id,", "COUNT(DN.dnote_id) as CN", "FROM Demand_notes DN",
                          "GROUP BY DN.demand_id", ") T1 ON (DM.demand_id = T1.demand_id)",
                          "WHERE AC.org_inn = '%s'" % v["inn"], "AND ((DM.demand_status = 0) OR (DM.demand_date >= %s))" % "'2020-01-01'",
                          "ORDER BY DM.demand_status ASC, DM.date_upd"),
        ["demand_id", "dgroup_id", "dgroup_name", "demand_date", "HOUSEGUID", "address", "account_id", "flat_num",
         "user_id", "user_tel", "user_name", "user_login", "demand_text", "demand_status", "date_upd", "CN"], True)
    add("replies", lines("SELECT", "DN.dnote_id,", "DN.dnote_date,", "DN.dnote_text,", "US.user_id,",
                         "concat(US.userf,' ',US.usern,' ',US.usero) AS user_name,", "US.user_login", "FROM Demand_notes DN",
                         "INNER JOIN Users US ON (DN.user_id = US.user_id)", "WHERE DN.demand_id = %s" % v["answered"],
                         "ORDER BY DN.dnote_date"),
        ["dnote_id", "dnote_date", "dnote_text", "user_id", "user_name", "user_login"], True)
    add("now", "SELECT NOW()")
    add("reply", "INSERT INTO Demand_notes (user_id, demand_id, dnote_text, dnote_date) VALUES (%s, %s,'%s',%s);\n"
        "UPDATE Demands SET demand_status = 1, date_upd = %s WHERE demand_id = %s" % (v["user_id"], v["answered"], "Ответ с ''кавычкой''", "'2024-05-01 10:11:12'", "'2024-05-01 10:11:12'", v["answered"]))
    add("reply delete", "DELETE FROM Demand_notes WHERE dnote_id = %d" % 1)
    # announcements
    add("announcements", lines("SELECT", "BL.bull_id,", "BL.bull_note,", "BL.bull_text,", "BL.bull_cdate,", "BL.bull_edate,",
                               "BL.all_build", "FROM Bulletins BL", "WHERE bull_edate > Now()", "ORDER BY BL.bull_id DESC"),
        ["bull_id", "bull_note", "bull_text", "bull_cdate", "bull_edate", "all_build"], True)
    add("announcement buildings", lines(*served, "INNER JOIN Build_bulletins BB ON (BL.HOUSEGUID = BB.HOUSEGUID)",
                                        "WHERE BB.bull_id = %d" % 2, order), build_cols, True)
    add("announcement insert", "INSERT INTO Bulletins\r\n(user_id,bull_note,bull_text,bull_cdate,bull_edate,all_build)\r\n"
        "VALUES (%s,\r\n'Тема',\r\n'Текст',\r\n'2024-05-01 10:00:00',\r\n'2030-01-01',\r\n1)\r\n" % v["user_id"])
    add("announcement update", "UPDATE Bulletins SET\r\nbull_note='T',\r\nbull_text='X',\r\nbull_cdate='2024-05-01 10:00:00',\r\nbull_edate='2030-01-01'\r\n\r\nWHERE bull_id = 1\r\n")
    add("announcement delete", "DELETE FROM Bulletins WHERE bull_id = %d" % 2)
    add("announcement building", "INSERT INTO Build_bulletins (HOUSEGUID, bull_id) VALUES ('%s',%d)" % (v["house"], 1))
    add("announcement flags", "UPDATE Bulletins SET all_build = 0 WHERE bull_id = 1;\nUPDATE Bulletins SET all_build = 1 WHERE bull_id = 1")
    add("announcement building off", "DELETE FROM Build_bulletins WHERE HOUSEGUID = '%s' AND bull_id = %d" % (v["house"], 2))
    # import
    add("meters delete", "DELETE FROM Counters WHERE org_inn = %s" % v["inn"])
    add("building by code", "SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = %s AND build_index_2 = %s" % (v["inn"], v["code"]), ["HOUSEGUID"], True)
    add("flats off", "UPDATE Flats    SET deleted = 1 WHERE HOUSEGUID = '%s'" % v["house"])
    add("accounts off", "UPDATE Accounts SET deleted = 1 WHERE HOUSEGUID = '%s'" % v["house"])
    add("norvex buildings", lines("SELECT", "HOUSEGUID", "FROM Buildings", "WHERE org_UO_inn = '%s'" % v["inn"]), ["HOUSEGUID"], True)
    add("import accounts", "CALL pr_Imp_Accounts('%s', '99999901', '%s', '7а', '120,50', '2024-01-31', '1500.25')" % (v["inn"], v["house"]))
    add("import payments", "CALL pr_Imp_Payments('%s', '%s', '2024-01-15', '1500,25', 'Сбербанк')" % (v["inn"], v["account"]))
    add("import counters", "CALL pr_Imp_Counters('%s', '%s', '1', 'X-1', 'СХВ001', 'Холодная вода', '123,456', '01.01.2024')" % (v["inn"], v["account"]))
    add("import balance", "CALL pr_Imp_Account_balance('%s', '%s', '01.01.2024', '31.01.2024', '100', '50', '50')" % (v["inn"], v["account"]))
    add("import works", "CALL pr_Imp_fact_work('%s', '%s', '%s', 'Новый подрядчик', '%s', '%s', 'x', 'кв.м', '', '%s', '3', '1.5', '0', '100')"
        % (v["work_house"], v["inn"], "7707083893", v["meas_fac"], v["meas"], v["year"]))
    # meter readings (table 3) with the window's condition
    return s


def refused(v):
    """What the program never sends and its account may not do."""
    return [
        ("read password hashes", "SELECT user_pass_hash FROM Users WHERE user_login = 'user'"),
        ("read user digests", "SELECT user_hash FROM Users"),
        ("change a user's rights", "UPDATE Users SET is_admin = 1 WHERE user_id = %s" % v["user_id"]),
        ("add a user", "INSERT INTO Users (user_login, user_pass_hash) VALUES ('x', 'y')"),
        ("drop a table", "DROP TABLE Bulletins"),
        ("change a table", "ALTER TABLE Buildings ADD COLUMN x INT"),
        ("create a table", "CREATE TABLE Probe (n INT)"),
        ("write a catalogue", "DELETE FROM Build_types"),
        ("grant rights", "GRANT SELECT ON Users TO CURRENT_USER"),
        ("read the server's accounts", "SELECT User FROM mysql.user"),
    ]


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    name = sys.argv[2] if len(sys.argv) > 2 else "ostrel"
    db = Db(sys.argv[1], name)
    program = Db(sys.argv[1], name, as_program=True)
    v = {}
    v["inn"] = db.value("SELECT org_inn FROM Users WHERE user_login = 'user'")
    v["admin_inn"] = db.value("SELECT org_inn FROM Users WHERE user_login = 'admin'")
    v["user_id"] = db.value("SELECT user_id FROM Users WHERE user_login = 'user'")
    v["user_hash"] = db.value("SELECT user_hash FROM Users WHERE user_login = 'user'")
    v["year"] = db.value("SELECT YEAR(CURDATE())")
    v["house"] = db.value("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '%s' AND build_index_2 IS NOT NULL ORDER BY build_index_2 LIMIT 1" % v["inn"])
    v["code"] = db.value("SELECT build_index_2 FROM Buildings WHERE HOUSEGUID = '%s'" % v["house"])
    v["work_house"] = db.value("SELECT HOUSEGUID FROM Fact_works WHERE org_UO_inn = '%s' LIMIT 1" % v["inn"])
    v["case_house"] = db.value("SELECT HOUSEGUID FROM Reduced_fees WHERE org_UO_inn = '%s' AND year = YEAR(CURDATE()) LIMIT 1" % v["inn"])
    v["free_house"] = db.value("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn IS NULL LIMIT 1")
    v["city"] = db.value("SELECT AOGUID FROM AddrObj WHERE AOLEVEL = 4 LIMIT 1")
    v["street"] = db.value("SELECT AOGUID FROM AddrObj WHERE AOLEVEL = 7 AND build_count_actual > 0 LIMIT 1")
    v["doc"] = db.value("SELECT doc_guid FROM Documents WHERE org_inn = '%s' LIMIT 1" % v["inn"])
    v["photo"] = db.value("SELECT photo_guid FROM Photos LIMIT 1")
    v["supplier"] = db.value("SELECT org_SP_inn FROM Pur_resources LIMIT 1")
    v["leaf"] = int(db.value("SELECT MIN(facility_id) FROM Facilities WHERE facility_type = 1"))
    v["answered"] = db.value("SELECT demand_id FROM Demand_notes LIMIT 1")
    v["account"] = db.value("SELECT account_id FROM Accounts WHERE org_inn = '%s' LIMIT 1" % v["inn"])
    v["meas"] = db.value("SELECT measure_id FROM Measures LIMIT 1")
    v["meas_fac"] = db.value("SELECT facility_id FROM Measures WHERE measure_id = %s" % v["meas"])

    # The inspector's statements, built from the metadata as the program builds them.
    v["inspector"] = []
    for table_id, where, order in ((1, "BL.HOUSEGUID = '%s'" % v["house"], None),
                                   (3, "CN.org_inn = '%s' AND CN.ctype_id = 3 AND CN.evid_date >= '2020-01-01'" % v["inn"],
                                    "CN.account_id, CN.ctype_id")):
        ok, h, rows, err = db.run("SELECT table_name, table_alias, SQL_inner FROM Tables_properties WHERE table_id = %d" % table_id)
        tname, talias, inner = rows[0]
        inner = inner.replace("\\n", "\n")
        ok, h, frows, err = db.run("SELECT table_alias, field_name, field_alias, list_table, list_alias, list_id, list_field, value_kind "
                                   "FROM Fields_properties WHERE table_id = %d AND is_field = 1 ORDER BY node_id" % table_id)
        items = []
        for alias, field, falias, ltable, lalias, lid, lfield, kind in frows:
            item = "%s.%s" % (alias, field)
            if lalias != "NULL" and lfield != "NULL":
                item += ", %s.%s" % (lalias, lfield)
                if falias != "NULL":
                    item += " AS " + falias
            items.append(item)
            if ltable != "NULL" and 61 <= int(kind) <= 100:
                v["inspector"].append(("value list %s" % ltable, "SELECT %s,%s FROM %s" % (lid, lfield, ltable)))
        sql = "SELECT \r\n" + ",\r\n".join(items) + "\r\nFROM %s %s\r\n%s" % (tname, talias, inner)
        sql += "\r\nWHERE " + where
        if order:
            sql += "\r\nORDER BY " + order
        v["inspector"].append(("description %d" % table_id, sql))
        if table_id == 1:
            v["inspector"].append(("passport save", "UPDATE Buildings SET \r\nbuild_year = 1975,\r\nhas_gas = 1,\r\nwmat_id = null\r\nWHERE HOUSEGUID = '%s'" % v["house"]))

    failures = 0
    for name, sql, cols, want_rows in statements(v):
        ok, header, rows, err = program.run(sql)
        problem = None
        if not ok:
            problem = err
        elif cols is not None and header and [c.lower() for c in header] != [c.lower() for c in cols]:
            problem = "columns %s, expected %s" % (header, cols)
        elif want_rows and not rows:
            problem = "no rows in the demo data"
        if problem:
            failures += 1
            print("FAIL %-32s %s" % (name, problem))
        else:
            print("ok   %-32s %d row(s)" % (name, len(rows)))
    for name, sql in refused(v):
        ok, header, rows, err = program.run(sql)
        if ok:
            failures += 1
            print("FAIL %-32s ran, but the program's account must be refused it" % name)
        else:
            print("ok   %-32s refused" % name)
    print("%d statement(s) failed" % failures if failures else "all statements ran")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
