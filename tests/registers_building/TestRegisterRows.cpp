// The rows of every register kept in place (and of the work completion, whose window keeps its
// contractors and month tabs), driven without a window through the register's rows model: typed
// Russian text in, one statement a changed row out, the shown text read back by a fresh model; and
// a save the server refuses part way.
#include "Errors.h"
#include "Format.h"
#include "MonitorStatements.h"
#include "RegisterHarness.h"
#include "RowsModel.h"
#include "ServiceOrgsDesc.h"
#include "SqlMonitor.h"
#include "TariffsDesc.h"
#include "TerminatedDesc.h"
#include "WorkCompletionRows.h"
#include "WorkPlanDesc.h"

#include <QLocale>

namespace {

using TMakeRows = std::function<std::unique_ptr<TRowsModel>(TDM&)>;

template <class R> TMakeRows Rows(const TRegisterDesc<R>& desc) {
    return [&desc](TDM& dm) { return std::make_unique<TRowsModelOf<R>>(desc, dm); };
}

// A cell typed into: the row's key, the column, the text; what the cell shows once saved and read
// again, and the statement that writes the row. Texts name the values of the test database in
// braces ({inn}, {A}, {year}, …).
struct TEdit {
    QString key;
    int column;
    QString typed;
    QString shown;
    QString statement;
};

struct TRegisterCase {
    const char* name;
    TMakeRows rows;
    int year; // 0: the current year
    QStringList fixture;
    std::vector<TEdit> edits;
    // A save the server refuses at the second of three edits (in the order of the rows): the
    // table, the statement refused and the trigger's condition on NEW.
    std::vector<TEdit> refusedEdits;
    QString refusedTable;
    QString refusedEvent;
    QString refusedCondition;
};

const QString Rates =
    QStringLiteral("INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES ('{inn}', "
                   "'{A}', %1) ON DUPLICATE KEY UPDATE R1 = VALUES(R1);");
const QString Plan =
    QStringLiteral("INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES "
                   "({year}, '{inn}', '{A}', %1) ON DUPLICATE KEY UPDATE PP = VALUES(PP), PV = "
                   "VALUES(PV);");
const QString Orgs =
    QStringLiteral("INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) VALUES ('{A}', %1) ON "
                   "DUPLICATE KEY UPDATE org_PD_INN = VALUES(org_PD_INN);");
const QString Reason =
    QStringLiteral("UPDATE Del_builds SET del_note = '%1' WHERE year = 2024 AND org_UO_inn = "
                   "'{inn}' AND HOUSEGUID = '%2' ");

// The statement that writes the 36 values of a measure of the organization's own works; `values`
// gives those that are not 0 by column.
QString Works(int measure, const QHash<QString, QString>& values) {
    QString columns, list;
    QStringList updates;
    for (const char* part : {"FV1", "FV2", "FS"}) {
        for (int m = 1; m <= 12; ++m) {
            const QString column = Format("%s_%.2d", {QString::fromLatin1(part), m});
            columns += ", " + column;
            list += ", " + values.value(column, QStringLiteral("0"));
            updates << column + " = VALUES(" + column + ")";
        }
    }
    return "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id " + columns +
           ") VALUES ({year}, '{inn}', '{inn}', '{A}', " + QString::number(measure) + list +
           ") ON DUPLICATE KEY UPDATE " + updates.join(", ") + ";";
}

const std::vector<TRegisterCase>& Cases() {
    static const std::vector<TRegisterCase> cases{
        {"tariffs",
         Rows(TariffsDesc::Desc()),
         0,
         {"DELETE FROM Rates WHERE HOUSEGUID = '{A}'",
          "INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES ('{inn}', '{A}', 3, 1.5), "
          "('{inn}', "
          "'{A}', 4, 2.25)"},
         {{"3", TariffsDesc::ColTariff, "7,5", "7,5", Rates.arg("3, 7.5")},
          {"4", TariffsDesc::ColTariff, "0", "", Rates.arg("4, 0")},
          {"19", TariffsDesc::ColTariff, "0,1234", "0,1234", Rates.arg("19, 0.1234")}},
         {{"3", TariffsDesc::ColTariff, "5", "5", Rates.arg("3, 5")},
          {"7", TariffsDesc::ColTariff, "6,5", "6,5", Rates.arg("7, 6.5")},
          {"19", TariffsDesc::ColTariff, "7", "7", Rates.arg("19, 7")}},
         "Rates",
         "INSERT",
         "NEW.facility_id = 7"},
        {"service organizations",
         Rows(ServiceOrgsDesc::Desc()),
         0,
         {"DELETE FROM Serv_PD WHERE HOUSEGUID = '{A}'",
          "INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) VALUES ('{A}', 11, '{orgX}'), ('{A}', "
          "12, "
          "'{orgX}')"},
         {{"11", ServiceOrgsDesc::ColOrg, "|", "",
           "DELETE FROM Serv_PD WHERE HOUSEGUID = '{A}' AND function_id = 11;"},
          {"21", ServiceOrgsDesc::ColOrg, "{orgY}|{nameY}", "{nameY}", Orgs.arg("21, '{orgY}'")}},
         {{"11", ServiceOrgsDesc::ColOrg, "{orgY}|{nameY}", "{nameY}", Orgs.arg("11, '{orgY}'")},
          {"12", ServiceOrgsDesc::ColOrg, "{orgY}|{nameY}", "{nameY}", Orgs.arg("12, '{orgY}'")},
          {"22", ServiceOrgsDesc::ColOrg, "{orgY}|{nameY}", "{nameY}", Orgs.arg("22, '{orgY}'")}},
         "Serv_PD",
         "INSERT",
         "NEW.function_id = 12"},
        {"work plan",
         Rows(WorkPlanDesc::Desc()),
         0,
         {"DELETE FROM Plan_works WHERE HOUSEGUID = '{A}'",
          "INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES ({year}, '{inn}', "
          "'{A}', "
          "1, 104, 12.5)"},
         {{"1", WorkPlanDesc::ColPeriodicity, "52", "52", Plan.arg("1, 52, 12.5")},
          {"17", WorkPlanDesc::ColVolume, "1234,56", "1234,56", Plan.arg("17, 0, 1234.56")},
          {"37", WorkPlanDesc::ColVolume, "-1", "по мере необходимости", Plan.arg("37, 0, -1")}},
         {{"1", WorkPlanDesc::ColVolume, "7,5", "7,5", Plan.arg("1, 104, 7.5")},
          {"20", WorkPlanDesc::ColVolume, "8,5", "8,5", Plan.arg("20, 0, 8.5")},
          {"37", WorkPlanDesc::ColVolume, "9", "9", Plan.arg("37, 0, 9")}},
         "Plan_works",
         "INSERT",
         "NEW.measure_id = 20"},
        {"terminated contracts",
         Rows(TerminatedDesc::Desc()),
         2024,
         {"DELETE FROM Del_builds WHERE org_UO_inn = '{inn}'",
          "INSERT INTO Del_builds (HOUSEGUID, org_UO_inn, year, del_note) VALUES ('{T1}', '{inn}', 2024, "
          "'Решение "
          "собрания'), ('{T2}', '{inn}', 2024, ''), ('{T3}', '{inn}', 2024, 'Иное')"},
         {{"{T2}", TerminatedDesc::ColNote, "Решение суда от 01.02.2024, п. 7,5",
           "Решение суда от 01.02.2024, п. 7,5", Reason.arg("Решение суда от 01.02.2024, п. 7,5", "{T2}")},
          {"{T3}", TerminatedDesc::ColNote, "null", "null", Reason.arg("null", "{T3}")}},
         {{"{T1}", TerminatedDesc::ColNote, "Первая", "Первая", Reason.arg("Первая", "{T1}")},
          {"{T2}", TerminatedDesc::ColNote, "Вторая", "Вторая", Reason.arg("Вторая", "{T2}")},
          {"{T3}", TerminatedDesc::ColNote, "Третья", "Третья", Reason.arg("Третья", "{T3}")}},
         "Del_builds",
         "UPDATE",
         "NEW.del_note = 'Вторая'"},
        // The organization's own works in January (the month the rows show first).
        {"work completion",
         [](TDM& dm) { return std::make_unique<TWorkCompletionRows>(dm); },
         0,
         {"DELETE FROM Fact_works WHERE HOUSEGUID = '{A}'",
          "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FV1_01, FS_01, "
          "FS_02) "
          "VALUES ({year}, '{inn}', '{inn}', '{A}', 1, 4, 1000, 30), ({year}, '{inn}', '{inn}', '{A}', 3, "
          "10, "
          "250.5, 0)"},
         {{"1", WorkCompletionDesc::ColVolume1, "2,5", "2,5",
           Works(1, {{"FV1_01", "2.5"}, {"FS_01", "1000"}, {"FS_02", "30"}})},
          {"3", WorkCompletionDesc::ColCosts, "99,95", "99,95",
           Works(3, {{"FV1_01", "10"}, {"FS_01", "99.95"}})},
          {"14", WorkCompletionDesc::ColVolume2, "0,5", "0,5", Works(14, {{"FV2_01", "0.5"}})}},
         {{"1", WorkCompletionDesc::ColCosts, "5", "5,00",
           Works(1, {{"FV1_01", "4"}, {"FS_01", "5"}, {"FS_02", "30"}})},
          {"17", WorkCompletionDesc::ColCosts, "6", "6,00", Works(17, {{"FS_01", "6"}})},
          {"37", WorkCompletionDesc::ColCosts, "7", "7,00", Works(37, {{"FS_01", "7"}})}},
         "Fact_works",
         "INSERT",
         "NEW.measure_id = 17"},
    };
    return cases;
}

// The stored row of that key. Rows read when their group is first expanded are read as the user
// opens the groups, in tree order, until the row is found.
TreeNode* Row(TRowsModel& rows, const QString& key) {
    if (TreeNode* row = rows.FindRow(key))
        return row;
    for (TreeNode* n = rows.GetFirst(); n; n = rows.GetNext(n)) {
        if (rows.OnHasChildren && rows.OnHasChildren(*n) && !rows.ChildrenInitialized(n)) {
            rows.InitChildren(n);
            if (TreeNode* row = rows.FindRow(key))
                return row;
        }
    }
    return nullptr;
}

} // namespace

class TestRegisterRows : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    // The model's own connection: the program's account, a monitor of its own.
    std::unique_ptr<TDM> own;
    QHash<QString, QString> names;

    QString Named(QString text) const {
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            text.replace(u'{' + it.key() + u'}', it.value());
        return text;
    }
    const TRegisterCase& Case() {
        QFETCH(int, index);
        return Cases()[size_t(index)];
    }
    std::unique_ptr<TRowsModel> Loaded(const TRegisterCase& c) {
        std::unique_ptr<TRowsModel> rows = c.rows(*own);
        rows->Load({names["inn"], names["A"], c.year ? c.year : names["year"].toInt()});
        return rows;
    }
    void Fixture(const TRegisterCase& c) {
        for (const QString& sql : c.fixture)
            QVERIFY2(db->exec(Named(sql)), qPrintable(db->error()));
    }
    void Cases_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < Cases().size(); ++i)
            QTest::newRow(Cases()[i].name) << int(i);
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        own = std::make_unique<TDM>(nullptr, false);
        own->open(db->params());
        ServedPair pair;
        QVERIFY(pair.Load());
        names["inn"] = pair.inn;
        names["A"] = pair.guidA;
        names["year"] = QString::number(QDate::currentDate().year());
        QSqlQuery q = db->dm().query("SELECT org_inn, org_name FROM Organizations ORDER BY org_inn LIMIT 2");
        QVERIFY(q.next());
        names["orgX"] = q.value(0).toString();
        names["nameX"] = q.value(1).toString();
        QVERIFY(q.next());
        names["orgY"] = q.value(0).toString();
        names["nameY"] = q.value(1).toString();
        q = db->dm().query(
            "SELECT HOUSEGUID FROM Buildings ORDER BY addr_town, addr_street, addr_ord, addr_build LIMIT 3");
        for (const char* t : {"T1", "T2", "T3"}) {
            QVERIFY(q.next());
            names[t] = q.value(0).toString();
        }
    }
    void cleanupTestCase() {
        own.reset();
        db.reset();
    }

    // Typed text sets the cells (bold, unsaved); the save sends exactly one statement a changed
    // row, on the model's connection alone; a fresh model shows what was typed.
    void typedTextIsSavedAndReadBack_data() { Cases_data(); }
    void typedTextIsSavedAndReadBack() {
        const TRegisterCase& c = Case();
        Fixture(c);
        std::unique_ptr<TRowsModel> rows = Loaded(c);
        QVERIFY(rows->TotalCount() > 0);
        QVERIFY(!rows->HasUnsaved());
        for (const TEdit& e : c.edits) {
            TreeNode* row = Row(*rows, Named(e.key));
            QVERIFY2(row, qPrintable(e.key));
            QVERIFY(rows->IsEditable(*row, e.column));
            rows->SetCellText(*row, e.column, Named(e.typed));
            QVERIFY(rows->IsBold(*row, e.column));
        }
        QVERIFY(rows->HasUnsaved());

        const int programStatements = db->dm().monitor().sectionCount();
        const qsizetype from = own->monitor().lines().size();
        rows->Save();
        QVERIFY(!rows->HasUnsaved());
        QStringList expected;
        for (const TEdit& e : c.edits)
            expected << Named(e.statement);
        QCOMPARE(MonitorStatements(own->monitor(), from), expected);
        QCOMPARE(db->dm().monitor().sectionCount(), programStatements);

        std::unique_ptr<TRowsModel> fresh = Loaded(c);
        for (const TEdit& e : c.edits) {
            TreeNode* row = Row(*fresh, Named(e.key));
            QVERIFY(row);
            QCOMPARE(fresh->Text(*row, e.column), Named(e.shown));
            QVERIFY(!fresh->IsBold(*row, e.column));
        }
        QVERIFY(!fresh->HasUnsaved());
    }

    // A text that is no value of the cell is refused and changes nothing.
    void refusedTextChangesNothing() {
        Fixture(Cases()[0]);
        std::unique_ptr<TRowsModel> rows = Loaded(Cases()[0]);
        TreeNode* row = rows->FindRow(QStringLiteral("3"));
        QVERIFY(row);
        const QString before = rows->Text(*row, TariffsDesc::ColTariff);
        QVERIFY_THROWS_EXCEPTION(EDomarixError, rows->SetCellText(*row, TariffsDesc::ColTariff, "7,5x"));
        QCOMPARE(rows->Text(*row, TariffsDesc::ColTariff), before);
        QVERIFY(!rows->HasUnsaved());
    }

    // Another building of the service organizations reads only its organizations; when that read
    // fails, no row of the building before is left with its edits (a save would write them to the
    // other building), and the next read takes the whole catalogue again.
    void failedReloadLeavesNoRowsBehind() {
        const TRegisterCase& c = Cases()[1];
        Fixture(c);
        std::unique_ptr<TRowsModel> rows = Loaded(c);
        const int count = rows->TotalCount();
        rows->SetCellText(*rows->FindRow("21"), ServiceOrgsDesc::ColOrg, Named("{orgY}|{nameY}"));
        QVERIFY(db->exec("RENAME TABLE Serv_PD TO Serv_PD_away"));
        bool away = true;
        const auto back = qScopeGuard([&] {
            if (away)
                db->exec("RENAME TABLE Serv_PD_away TO Serv_PD");
        });
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, rows->Load({names["inn"], names["T1"], 0}));
        QCOMPARE(rows->TotalCount(), 0);
        QVERIFY(!rows->HasUnsaved());
        QVERIFY(db->exec("RENAME TABLE Serv_PD_away TO Serv_PD"));
        away = false;
        rows->Load({names["inn"], names["A"], 0});
        QCOMPARE(rows->TotalCount(), count);
        QCOMPARE(rows->Text(*rows->FindRow("11"), ServiceOrgsDesc::ColOrg), Named("{nameX}"));
    }

    // A revert brings the loaded value back and leaves nothing unsaved.
    void revertBringsTheLoadedValueBack_data() { Cases_data(); }
    void revertBringsTheLoadedValueBack() {
        const TRegisterCase& c = Case();
        Fixture(c);
        std::unique_ptr<TRowsModel> rows = Loaded(c);
        const TEdit& e = c.edits.front();
        TreeNode* row = Row(*rows, Named(e.key));
        QVERIFY(row);
        const QString loaded = rows->Text(*row, e.column);
        rows->SetCellText(*row, e.column, Named(e.typed));
        QVERIFY(rows->Text(*row, e.column) != loaded);
        rows->Revert();
        QCOMPARE(rows->Text(*row, e.column), loaded);
        QVERIFY(!rows->HasUnsaved());
        QVERIFY(!rows->IsBold(*row, e.column));
    }

    // Three rows typed into, the second refused by the server: the first is saved, the refused row
    // and the one after it keep their edits and are not written; once the server takes them, the
    // next save writes just those two.
    void saveStopsAtTheRefusedRow_data() { Cases_data(); }
    void saveStopsAtTheRefusedRow() {
        const TRegisterCase& c = Case();
        Fixture(c);
        std::unique_ptr<TRowsModel> rows = Loaded(c);
        QStringList loaded;
        for (const TEdit& e : c.refusedEdits) {
            TreeNode* row = Row(*rows, Named(e.key));
            QVERIFY2(row, qPrintable(e.key));
            loaded << rows->Text(*row, e.column);
            rows->SetCellText(*row, e.column, Named(e.typed));
        }
        FailWrites(*db, QStringLiteral("refuse_rows"), c.refusedTable, c.refusedCondition, c.refusedEvent);
        const auto stopRefusing = qScopeGuard([this] {
            TestDb::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`refuse_rows`").arg(db->name()));
        });
        qsizetype from = own->monitor().lines().size();
        bool refused = false;
        try {
            rows->Save();
        } catch (const EDatabaseError& error) {
            refused = error.message().contains(QLatin1String("refused by test"));
        }
        QVERIFY(refused);
        QCOMPARE(MonitorStatements(own->monitor(), from),
                 QStringList({Named(c.refusedEdits[0].statement), Named(c.refusedEdits[1].statement)}));
        QVERIFY(rows->HasUnsaved());
        const std::vector<bool> keepsEdit{false, true, true};
        for (size_t i = 0; i < 3; ++i) {
            const TEdit& e = c.refusedEdits[i];
            TreeNode* row = Row(*rows, Named(e.key));
            QCOMPARE(rows->Text(*row, e.column), Named(e.shown));
            QCOMPARE(rows->IsBold(*row, e.column), keepsEdit[i]);
        }
        std::unique_ptr<TRowsModel> fresh = Loaded(c);
        for (size_t i = 0; i < 3; ++i) {
            const TEdit& e = c.refusedEdits[i];
            QCOMPARE(fresh->Text(*Row(*fresh, Named(e.key)), e.column),
                     keepsEdit[i] ? loaded[qsizetype(i)] : Named(e.shown));
        }

        TestDb::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`refuse_rows`").arg(db->name()));
        from = own->monitor().lines().size();
        rows->Save();
        QCOMPARE(MonitorStatements(own->monitor(), from),
                 QStringList({Named(c.refusedEdits[1].statement), Named(c.refusedEdits[2].statement)}));
        QVERIFY(!rows->HasUnsaved());
        fresh = Loaded(c);
        for (const TEdit& e : c.refusedEdits)
            QCOMPARE(fresh->Text(*Row(*fresh, Named(e.key)), e.column), Named(e.shown));
    }
};

QTEST_MAIN(TestRegisterRows)
#include "TestRegisterRows.moc"
