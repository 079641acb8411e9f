// Opening the building passport on a description of 200 fields, against the bare statements the
// window sends (description, value lists, the building's row), run and fetched by the same
// connection. The benchmark makes its own database: a passport table of 200 columns, its
// description 1 and one building. Prints the medians of both times over the rounds and their ratio.
//
// Usage: bench_passport STATE_DIR [ROUNDS]
#include "BenchSupport.h"
#include "DataMod.h"
#include "Format.h"
#include "InspectorMeta.h"
#include "SQLUtils.h"
#include "ValueListCache.h"
#include "dBuild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int FieldCount = 200;
const QString Guid = QStringLiteral("5f0b8f3c-1a2b-4c5d-8e9f-000000000200");

// Runs the loader script through bash with the state folder and database name. If the script
// cannot finish or exits non-zero, the whole benchmark stops with the script's error output, since
// nothing after it can work without the schema.
void loadSchema(const QString& state, const QString& database) {
    QProcess p;
    p.start(QStringLiteral("bash"),
            {QStringLiteral(DOMARIX_SOURCE_DIR "/portal/scripts/load-database.sh"), state, database});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "load-database.sh failed: %s\n", p.readAllStandardError().constData());
        std::exit(1);
    }
}

// Field i: a group heading every 20 fields, then values of every kind the passport knows.
void makePassport() {
    // Columns and values grow side by side, one entry each per passport column. The INSERT at the
    // end names no columns, so each value must sit at the same position as its column in CREATE
    // TABLE.
    QStringList columns{QStringLiteral("HOUSEGUID CHAR(36) NOT NULL PRIMARY KEY")};
    QStringList values{StrToSQL(Guid)};
    QStringList fields;
    // Counts every description row in the order row() is called. Headings and fields share one
    // numbering, so node_id runs 1, 2, 3… through the whole tree.
    int node = 0;
    // Builds one Fields_properties tuple whose 25 values follow the column list of the final
    // INSERT. A row with an empty field is a heading: is_field, is_property and table_alias are
    // off. A list table adds the field alias, list alias, id and name columns. Only kind 6 (dates)
    // gets an edit format.
    auto row = [&](int level, const QString& name, const QString& field, int kind, const QString& listTable,
                   const QString& listAlias, bool pk) {
        ++node;
        const bool isField = !field.isEmpty();
        fields << Format(
            "(1, %d, %d, %s, NULL, %s, %s, %s, %s, %s, %s, %s, %d, %d, 0, 0, %d, 0, 0, %d, 40, "
            "0, 0, 2, %s)",
            {node, level, StrToSQL(name), isField ? "'BL'" : "NULL", isField ? StrToSQL(field) : "NULL",
             listTable.isEmpty() ? "NULL" : "'kind_name'", listTable.isEmpty() ? "NULL" : StrToSQL(listTable),
             listAlias.isEmpty() ? "NULL" : StrToSQL(listAlias), listTable.isEmpty() ? "NULL" : "'kind_id'",
             listTable.isEmpty() ? "NULL" : "'kind_name'", int(isField), int(pk), int(isField), kind,
             kind == 6 ? "'DD.MM.YYYY'" : "NULL"});
    };
    // Root heading at level 0, then the key field as the only row with is_PK set. Its column is
    // the first entry of columns and values.
    row(0, "Паспорт", {}, 0, {}, {}, false);
    row(1, "Код дома по ФИАС", "HOUSEGUID", 1, {}, {}, true);
    QStringList joins;
    // Runs i from 1 to 199, so with HOUSEGUID the table has FieldCount columns. A heading comes
    // before i = 20, 40 … 180, giving nine sections.
    for (int i = 1; i < FieldCount; ++i) {
        if (i % 20 == 0)
            row(0, Format("Раздел %d", {i / 20}), {}, 0, {}, {}, false);
        const QString field = Format("f%.3d", {i});
        // The remainder picks the column type and value kind. For example, i = 7 gives 7 % 6 = 1:
        // an INT column holding 49, with kind 3. i = 10 gives remainder 4: a flag at level 2.
        switch (i % 6) {
        case 0:
            columns << field + " VARCHAR(40) NULL";
            values << StrToSQL(Format("Значение %d", {i}));
            row(1, Format("Текст %d", {i}), field, 1, {}, {}, false);
            break;
        case 1:
            columns << field + " INT NULL";
            values << QString::number(i * 7);
            row(1, Format("Число %d", {i}), field, 3, {}, {}, false);
            break;
        case 2:
            columns << field + " DECIMAL(12,4) NULL";
            // For i = 2 this stores 2.5. QString::number always writes a dot, as SQL expects.
            values << QString::number(i * 1.25);
            row(1, Format("Площадь %d", {i}), field, 4, {}, {}, false);
            break;
        case 3:
            columns << field + " DATE NULL";
            values << "'2020-03-15'";
            row(1, Format("Дата %d", {i}), field, 6, {}, {}, false);
            break;
        case 4:
            columns << field + " TINYINT(1) NOT NULL DEFAULT 0";
            values << QString::number(i % 2);
            row(2, Format("Признак %d", {i}), field, 2, {}, {}, false);
            break;
        default: {
            // A coded value with its own list (kinds 61 to 94).
            const int kind = 61 + (i / 6) % 34;
            const QString alias = Format("L%.3d", {i});
            columns << field + " INT NULL";
            // Values run from 1 to 5, all among the twelve Bench_kinds rows inserted below, so
            // every join finds a name.
            values << QString::number(1 + i % 5);
            // Each coded field joins Bench_kinds under its own alias, so all joins can share one
            // FROM clause. The same alias is written as list_alias in that field's description
            // row.
            joins << Format("LEFT OUTER JOIN Bench_kinds %s ON (%s.kind_id = BL.%s)", {alias, alias, field});
            row(1, Format("Вид %d", {i}), field, kind, "Bench_kinds", alias, false);
        }
        }
    }
    ExecSQLScript("CREATE TABLE Bench_kinds (kind_id INT PRIMARY KEY, kind_name VARCHAR(40) NOT NULL)");
    QStringList kinds;
    for (int k = 1; k <= 12; ++k)
        kinds << Format("(%d, 'Вид %d')", {k, k});
    ExecSQLScript("INSERT INTO Bench_kinds VALUES " + kinds.join(u','));
    ExecSQLScript("CREATE TABLE Bench_passport (" + columns.join(", ") + ") ROW_FORMAT=DYNAMIC");
    ExecSQLScript("INSERT INTO Bench_passport VALUES (" + values.join(", ") + ")");
    // table_id 1 here matches the leading 1 of every Fields_properties tuple. The joins go into
    // SQL_inner separated by CRLF.
    ExecSQLScript("INSERT INTO Tables_properties (table_id, table_name, table_alias, SQL_inner) VALUES (1, "
                  "'Bench_passport', 'BL', " +
                  StrToSQL(joins.join("\r\n")) + ")");
    ExecSQLScript(
        "INSERT INTO Fields_properties (table_id, node_id, node_level, node_name, node_ed, table_alias, "
        "field_name, field_alias, list_table, list_alias, list_id, list_field, is_field, is_PK, "
        "is_notnull, is_calculated, is_property, is_readonly, is_insonly, value_kind, length, min_value, "
        "max_value, scale, edit_format) VALUES\n" +
        fields.join(",\n"));
}

// Opens the passport, shows it and paints its first screen; returns the statements it sent.
QStringList openPassport(TDM& dm, qint64& elapsed) {
    const TStatementLog log(dm.monitor());
    TBuildRec build;
    build.AHOUSEGUID = Guid;
    build.AAddrTown = QStringLiteral("Озёрск");
    build.AAddrBuild = QStringLiteral("1");
    QElapsedTimer t;
    t.start();
    {
        TRegisterSession session;
        session.currentBuild = [&] { return build; };
        TdBuildForm form(session);
        form.resize(1000, 800);
        form.show();
        // grab() renders the widget now, so the first paint falls inside the measured time.
        form.grab(); // paints the first screen
        elapsed = t.nsecsElapsed();
        form.hide();
    }
    return log.Statements();
}

} // namespace

int main(int argc, char** argv) {
    // Uses the offscreen platform unless one is set, so no display is needed. This must happen
    // before QApplication is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_passport STATE_DIR [ROUNDS]\n");
        return 2;
    }
    const QString state = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    const QString database = QStringLiteral("ostrel_bench_passport");
    loadSchema(state, database);

    TDM dm;
    dm.open(BenchConnection(database));
    makePassport();

    // Warm-up: the first window of the run builds the widgets' caches.
    qint64 ignored = 0;
    // Emptying both caches makes this opening read the description and lists from the database.
    // Its time is thrown away, but its statement list is kept for the count printed as the first
    // opening.
    ClearTableDefs();
    ClearValueLists();
    const QStringList coldStatements = openPassport(dm, ignored);
    BareQueries(dm, coldStatements);
    Settle();

    std::vector<qint64> coldWindow, coldBare, warmWindow, warmBare;
    QStringList warmStatements;
    for (int r = 0; r < rounds; ++r) {
        // First opening in a program run: the description and its lists are read too.
        ClearTableDefs();
        ClearValueLists();
        qint64 w = 0;
        // Each round times one cold opening and then one warm opening. The warm one does not clear
        // the caches, so it reuses what the cold one just read. Each side's bare time comes from
        // replaying exactly the statements that opening sent.
        const QStringList cold = openPassport(dm, w);
        coldWindow.push_back(w);
        coldBare.push_back(BareQueries(dm, cold));
        Settle();
        // Later openings: the description comes from the cache, only the building's row is read.
        warmStatements = openPassport(dm, w);
        warmWindow.push_back(w);
        warmBare.push_back(BareQueries(dm, warmStatements));
        Settle();
    }
    // Times are nanoseconds; medians are divided by 1e6 for milliseconds. A ratio is window over
    // bare queries, e.g. 30 ms against 20 ms gives 1.50, the goal's limit.
    const double cw = Median(coldWindow), cb = Median(coldBare), ww = Median(warmWindow),
                 wb = Median(warmBare);
    std::printf("passport of %d fields, %d rounds (medians)\n", FieldCount, rounds);
    std::printf("first opening:  window %7.2f ms, bare queries %7.2f ms (%lld statements), ratio %5.2f\n",
                cw / 1e6, cb / 1e6, static_cast<long long>(coldStatements.size()), cw / cb);
    // The warm statement count comes from the last round's opening.
    std::printf("later openings: window %7.2f ms, bare queries %7.2f ms (%lld statements), ratio %5.2f  "
                "(goal <= 1.50)\n",
                ww / 1e6, wb / 1e6, static_cast<long long>(warmStatements.size()), ww / wb);
    dm.close();
    // Drops the benchmark database with admin rights. IF EXISTS keeps this quiet if the database
    // is already gone.
    QProcess::execute(QStringLiteral("mariadb"),
                      {QStringLiteral("--defaults-file=") + state + QStringLiteral("/admin.cnf"),
                       QStringLiteral("-e"), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database)});
    return 0;
}
