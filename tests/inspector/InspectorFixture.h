#pragma once

#include "TestDb.h"

#include "SQLUtils.h"

#include <QString>
#include <QStringList>

// A small description over a table of its own, written into the test database beside the demo
// metadata:
//
//   20  Insp_probe PR, joined with Insp_kinds KN (nullable kind) and KN2 (not-null kind)
//       Основное                      group
//         Номер        probe_id       key, number, cast to text (length 0)
//         Код          code           text
//         Название, шт title          text with a unit
//         Вид          kind_id        coded (kind 81), nullable, display alias kind_name
//           Сумма      amount         decimal, one level deeper
//       Прочее                        group
//         Дата         made           date "DD.MM.YYYY"
//         Флаг         flag           yes/no
//         Вид 2        kind2_id       coded (kind 82), not null, display text from the list field
//         Служебное    hidden_note    text, not shown in the inspector
//         Итог         total          calculated
//   21  the same fields without a key
namespace InspectorFixture {

// The scratch tables of the descriptions, made as administrator and open to the program's account.
inline void CreateProbeTables(TestDb& db) {
    db.exec("CREATE TABLE Insp_kinds (kind_id INT PRIMARY KEY, kind_name VARCHAR(40) NOT NULL)");
    db.exec("CREATE TABLE Insp_probe (probe_id INT PRIMARY KEY, code VARCHAR(20) NULL, "
            "title VARCHAR(60) NULL, kind_id INT NULL, amount DECIMAL(10,2) NULL, made DATE NULL, "
            "flag TINYINT(1) NOT NULL DEFAULT 0, kind2_id INT NOT NULL DEFAULT 1, "
            "hidden_note VARCHAR(20) NULL, total INT NULL)");
    for (const char* table : {"Insp_kinds", "Insp_probe"})
        db.grantProgram(QStringLiteral("SELECT, INSERT, UPDATE, DELETE"), QLatin1String(table));
    ExecSQLScript("INSERT INTO Insp_kinds VALUES (2, 'Второй'), (1, 'Первый'), (3, 'Третий')");
    ExecSQLScript("INSERT INTO Insp_probe VALUES "
                  "(1, 'abc', 'дом', 2, 12.50, '2020-01-15', 1, 3, 'n1', 99), "
                  "(2, 'xyz', 'двор', NULL, NULL, NULL, 0, 1, NULL, NULL)");
}

// One Fields_properties row: the columns that differ between the rows of the fixture.
inline QString FieldRow(int tableId, int nodeId, int level, const QString& name, const QString& unit,
                        const QString& field, const QString& fieldAlias, const QString& listTable,
                        const QString& listAlias, bool isField, bool isPK, bool notNull, bool calculated,
                        bool property, int kind, int castType = 0, const QString& editFormat = {}) {
    auto text = [](const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : StrToSQL(s); };
    const bool coded = !listTable.isEmpty();
    return QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, %17, %18, "
                          "%19, %20)")
        .arg(tableId)
        .arg(nodeId)
        .arg(level)
        .arg(StrToSQL(name), text(unit), text(isField ? QStringLiteral(" PR ") : QString()), text(field),
             text(fieldAlias), text(listTable))
        .arg(text(listAlias), text(coded ? QStringLiteral("kind_id") : QString()),
             text(coded ? QStringLiteral("kind_name") : QString()))
        .arg(int(isField))
        .arg(int(isPK))
        .arg(int(notNull))
        .arg(int(calculated))
        .arg(int(property))
        .arg(kind)
        .arg(castType)
        .arg(text(editFormat));
}

inline void CreateDescription(int tableId, bool withKey) {
    ExecSQLScript(QStringLiteral("INSERT INTO Tables_properties (table_id, table_name, table_alias, "
                                 "fixed_cols, SQL_inner) VALUES (%1, 'Insp_probe', 'PR', 0, "
                                 "'LEFT OUTER JOIN Insp_kinds KN ON (KN.kind_id = PR.kind_id)\nLEFT OUTER "
                                 "JOIN Insp_kinds KN2 ON (KN2.kind_id = PR.kind2_id)')")
                      .arg(tableId));
    const int t = tableId;
    const QStringList rows = {
        FieldRow(t, 1, 0, "Основное", {}, {}, {}, {}, {}, false, false, false, false, false, 0),
        FieldRow(t, 2, 1, "Номер", {}, "probe_id", {}, {}, {}, true, withKey, true, false, true, 3, 1),
        FieldRow(t, 3, 1, "Код", {}, " code ", {}, {}, {}, true, false, false, false, true, 1),
        FieldRow(t, 4, 1, "Название", "шт", "title", {}, {}, {}, true, false, false, false, true, 1),
        FieldRow(t, 5, 1, "Вид", {}, "kind_id", "kind_name", "Insp_kinds", "KN", true, false, false, false,
                 true, 81),
        FieldRow(t, 6, 2, "Сумма", {}, "amount", {}, {}, {}, true, false, false, false, true, 4),
        FieldRow(t, 7, 0, "Прочее", {}, {}, {}, {}, {}, false, false, false, false, false, 0),
        FieldRow(t, 8, 1, "Дата", {}, "made", {}, {}, {}, true, false, false, false, true, 6, 0,
                 "DD.MM.YYYY"),
        FieldRow(t, 9, 1, "Флаг", {}, "flag", {}, {}, {}, true, false, true, false, true, 2),
        FieldRow(t, 10, 1, "Вид 2", {}, "kind2_id", {}, "Insp_kinds", "KN2", true, false, true, false, true,
                 82),
        FieldRow(t, 11, 1, "Служебное", {}, "hidden_note", {}, {}, {}, true, false, false, false, false, 1),
        FieldRow(t, 12, 1, "Итог", {}, "total", {}, {}, {}, true, false, false, true, true, 0),
    };
    ExecSQLScript(
        "INSERT INTO Fields_properties (table_id, node_id, node_level, node_name, node_ed, table_alias, "
        "field_name, field_alias, list_table, list_alias, list_id, list_field, is_field, is_PK, is_notnull, "
        "is_calculated, is_property, value_kind, cast_type, edit_format) VALUES\n" +
        rows.join(QStringLiteral(",\n")));
}

// A description of group rows only, shaped by the levels given (labels "n1", "n2", …).
inline void CreateLevelsDescription(int tableId, const QList<int>& levels) {
    ExecSQLScript(QStringLiteral("INSERT INTO Tables_properties (table_id, table_name, table_alias) VALUES "
                                 "(%1, 'Insp_probe', 'PR')")
                      .arg(tableId));
    QStringList rows;
    for (int i = 0; i < levels.size(); ++i)
        rows << QStringLiteral("(%1, %2, %3, 'n%2', 0)").arg(tableId).arg(i + 1).arg(levels[i]);
    ExecSQLScript(
        "INSERT INTO Fields_properties (table_id, node_id, node_level, node_name, is_field) VALUES " +
        rows.join(u','));
}

} // namespace InspectorFixture
