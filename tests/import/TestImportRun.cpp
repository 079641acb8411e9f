/*
 * Tests the import core against a demo database: RunImportFile for whole files and TImpLoader for
 * rows built in memory, each on a sibling connection opened from the test database's module. The
 * database is made once for the class, so a later slot sees what an earlier one stored. Files are
 * written with ToAnsi into a temporary directory; the organization's INN is fixed and one of its
 * live accounts is picked at start.
 */
#include "AnsiCodec.h"
#include "DataMod.h"
#include "Errors.h"
#include "Format.h"
#include "ImportLoader.h"
#include "ImportRun.h"
#include "SQLUtils.h"
#include "TestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The import core without a window: a file in, its rows with status and note out, on a
// connection of the import's own.
class TestImportRun : public QObject {
    Q_OBJECT
private:
    // One database for every slot, created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestDb> db;
    QTemporaryDir dir;
    const QString inn = QStringLiteral("0276412185");
    QString acc;

    // Lines are joined with CR LF plus a final break; if the file cannot be opened the path is
    // still returned, so the reader reports the failure.
    QString Write(const QString& name, const QStringList& lines) {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(ToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }
    // Counts the organization's payments dated 2023-01-15, the date of the valid row written in
    // dryRunThenLoad.
    int Payments() {
        return db
            ->value(Format("SELECT COUNT(*) FROM Payments WHERE org_inn = %s AND paym_date = '2023-01-15'",
                           {StrToSQL(inn)}))
            .toInt();
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        // The lowest live account of the organization; the query gives empty text when there is
        // none, which the next check refuses.
        acc = GetSQLStrFmt("SELECT MIN(account_id) FROM Accounts WHERE org_inn = %s AND deleted = 0",
                           {StrToSQL(inn)});
        QVERIFY(!acc.isEmpty());
    }
    void cleanupTestCase() { db.reset(); }

    // A dry run reports every row as a load would and leaves the database as it was; the load
    // itself stores the rows that pass.
    void dryRunThenLoad() {
        const QString path =
            Write(QStringLiteral("P230228.txt"),
                  {inn + ";" + acc + ";20230115;1500,50;Касса", inn + ";" + acc + ";x;1;Касса"});
        std::unique_ptr<TDM> own = db->dm().openSibling();
        TImportRun dry = RunImportFile(*own, imPayments, path, inn, true);
        QVERIFY2(dry.error.isEmpty(), qPrintable(dry.error));
        QCOMPARE(dry.rows.size(), 2);
        QCOMPARE(dry.rows[0].AStatus, TImpRec::WillLoad);
        QCOMPARE(dry.rows[0].ANote, QStringLiteral("Будет загружено"));
        QCOMPARE(dry.rows[1].AStatus, TImpRec::Failed);
        QVERIFY(dry.result.dryRun);
        // The dry run stored nothing and left no transaction open on its connection.
        QCOMPARE(Payments(), 0);
        QVERIFY(!own->inTransaction());

        TImportRun load = RunImportFile(*own, imPayments, path, inn, false);
        // The load stores the passing row and counts the other as an error, its note naming the
        // text "x".
        QCOMPARE(load.result.loaded, 1);
        QCOMPARE(load.result.errCnt, 1);
        QVERIFY(load.rows[1].ANote.startsWith(QStringLiteral("Не удалось преобразовать строку в дату (x")));
        QCOMPARE(Payments(), 1);
    }

    // Works rows of a building that come back after another building's: the building's month is
    // reset once, by its first row, so what its earlier rows loaded stays.
    void worksOfABuildingResumed() {
        // Two buildings of the organization, in a fixed order so the result does not depend on the
        // database's row order.
        QSqlQuery q = db->dm().query("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = " + StrToSQL(inn) +
                                     " ORDER BY HOUSEGUID LIMIT 2");
        QStringList guids;
        while (q.next())
            guids << q.value(0).toString();
        QCOMPARE(guids.size(), 2);
        const auto row = [](const QString& guid, int facility, int measure, const QString& costs) {
            TImpRec r;
            r.AFields = QStringList{guid,
                                    "Корпус",
                                    "3539945576",
                                    "Подрядчик",
                                    QString::number(facility),
                                    QString::number(measure),
                                    "Работа",
                                    "шт",
                                    "1",
                                    "",
                                    "",
                                    costs};
            return r;
        };
        // The rows come building A, B, then A again with facility 4 and measure 3, so measure 1 of
        // A is touched only by the first row, and its 100 must remain after A resumes.
        QList<TImpRec> rows{row(guids[0], 3, 1, "100"), row(guids[1], 3, 1, "50"), row(guids[0], 4, 3, "30")};
        std::vector<TImpRec*> pointers;
        for (TImpRec& r : rows)
            pointers.push_back(&r);
        std::unique_ptr<TDM> own = db->dm().openSibling();
        TImpLoader loader(*own, imNorvexWorks, QDate(2023, 5, 1), inn);
        const TImpLoadResult result = loader.Load(pointers);
        QVERIFY2(result.errCnt == 0,
                 qPrintable(rows[0].ANote + " | " + rows[1].ANote + " | " + rows[2].ANote));
        // CONCAT returns the stored decimal as text with four places, "100.0000".
        QCOMPARE(
            GetSQLStrFmt("SELECT CONCAT(FS_05) FROM Fact_works WHERE year = 2023 AND org_UO_inn = %s AND "
                         "org_PD_inn = '3539945576' AND HOUSEGUID = %s AND measure_id = 1",
                         {StrToSQL(inn), StrToSQL(guids[0])}),
            QStringLiteral("100.0000"));
    }

    // The import's session is killed while a building's transaction is open: the building keeps its
    // flats and accounts, and the row that seemed loaded says it was not.
    void sessionKilledInABuilding() {
        // A building of the organization with more than one live account, the one with the highest
        // code.
        QSqlQuery q = db->dm().query(
            "SELECT b.build_index_2, b.HOUSEGUID FROM Accounts a JOIN Buildings b USING (HOUSEGUID) WHERE "
            "a.org_inn = " +
            StrToSQL(inn) +
            " AND a.deleted = 0 GROUP BY b.build_index_2, b.HOUSEGUID HAVING COUNT(*) > 1 "
            "ORDER BY b.build_index_2 DESC LIMIT 1");
        QVERIFY(q.next());
        const QString code = q.value(0).toString();
        const QString guid = q.value(1).toString();
        // The live accounts of that building and how many of them are 88880021, compared before
        // and after the load.
        const QString live = "SELECT CONCAT(COUNT(*), '/', SUM(account_id = 88880021)) FROM Accounts WHERE "
                             "deleted = 0 AND HOUSEGUID = " +
                             StrToSQL(guid);
        const QString before = GetSQLStrFmt(live, {});
        QList<TImpRec> rows(2);
        rows[0].AFields = QStringList{inn, "88880021", code, "1", "0", "0"};
        rows[1].AFields = QStringList{inn, "88880022", code, "2", "0", "0"};
        std::vector<TImpRec*> pointers{&rows[0], &rows[1]};
        std::unique_ptr<TDM> own = db->dm().openSibling();
        // The connection's server id, used to kill exactly the import's session.
        QSqlQuery id = own->query(QStringLiteral("SELECT CONNECTION_ID()"));
        QVERIFY(id.next());
        const QString session = id.value(0).toString();
        TImpLoader loader(*own, imAccounts, QDate(2023, 6, 30), inn);
        // afterRow is called with each row's index; the session is killed after row 0, and
        // returning true lets the load go on into the dead connection.
        loader.afterRow = [&](int index) {
            if (index == 0)
                TestDb::adminExec("KILL " + session);
            return true;
        };
        bool ended = false;
        try {
            loader.Load(pointers);
        } catch (const EDatabaseError&) {
            ended = true;
        }
        QVERIFY(ended);
        // The first row had seemed loaded, but its building's work was lost with the session, so
        // it is marked failed and nothing counts as loaded.
        QCOMPARE(rows[0].AStatus, quint16(TImpRec::Failed));
        QVERIFY2(rows[0].ANote.startsWith(QStringLiteral("Не загружено")), qPrintable(rows[0].ANote));
        QCOMPARE(loader.Result().loaded, 0);
        QCOMPARE(GetSQLStrFmt(live, {}), before);
    }

    // A file that cannot be dated or read is told, and nothing is loaded.
    void filesThatCannotLoad() {
        std::unique_ptr<TDM> own = db->dm().openSibling();
        // "Pxx" gives no date, so no row is read.
        TImportRun undated =
            RunImportFile(*own, imPayments, Write(QStringLiteral("Pxx.txt"), {"1;2"}), inn, false);
        QVERIFY(undated.error.startsWith(QStringLiteral("Не удалось преобразовать строку в дату")));
        QVERIFY(undated.rows.isEmpty());
        // This file is never written, so reading it fails.
        TImportRun missing =
            RunImportFile(*own, imPayments, dir.filePath(QStringLiteral("P230101.txt")), inn, false);
        QVERIFY(missing.error.startsWith(QStringLiteral("Ошибка доступа к файлу")));
    }
};

QTEST_GUILESS_MAIN(TestImportRun)
#include "TestImportRun.moc"
