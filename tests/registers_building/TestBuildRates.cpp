/*
 * Tests the building tariffs window: a tree of catalogue facilities whose group rows show the sum
 * of the tariffs below them. Each test opens the window on building A of an organization, with
 * five known tariffs stored for it, and drives it through the model, the grid, the keyboard and
 * its actions. It then checks the displayed text, the bold and background marks, the unsaved flag
 * and the Rates rows read back by SQL. Queued answers in MessageSeam stand in for the message
 * boxes, and FailInserts makes chosen inserts fail so that failure paths can be exercised.
 */
#include "Format.h"
#include "MessageSeam.h"
#include "RateRec.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "dBuildRates.h"

#include <QLocale>

namespace {

// Index of the tariff column in the tree model; column 0 holds code and name, column 1 the unit.
constexpr int ColTariff = 2;

// Finds the tree node whose record has the given facility id, by searching through the model.
TreeNode* Facility(TreeModel* m, int id) {
    return FindNode<TRateRec>(m, [id](const TRateRec& r) { return r.AFacID == id; });
}

} // namespace

class TestBuildRates : public QObject {
    Q_OBJECT
private:
    // Recreated for the whole test case, so every test shares one database; init resets the Rates
    // rows of both buildings before each test.
    std::unique_ptr<TestDb> db;
    QString inn;
    QString guidA;
    QString guidB;

    // Reads the tariff stored for this organization, building and facility as text. MAX over no
    // rows gives NULL, so COALESCE turns an absent row into "none"; a present one comes back in
    // the server's four-decimal form, e.g. "1.5000".
    QString Stored(const QString& guid, int facility) {
        return GetSQLStrFmt("SELECT COALESCE(MAX(R1), 'none') FROM Rates WHERE org_UO_inn = %s AND "
                            "HOUSEGUID = %s AND facility_id = %d",
                            {StrToSQL(inn), StrToSQL(guid), facility});
    }
    // A fresh session per test, opened on building A; tests that switch building set its pick
    // field and read current back.
    TestSession Session() {
        TestSession s;
        s.inn = inn;
        s.current = LoadBuilding(guidA);
        return s;
    }

private slots:
    void initTestCase() {
        // Russian locale makes the model show comma decimals ("3,75") and accept them when typed,
        // which the expected strings rely on.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        ServedPair pair;
        // ServedPair supplies an organization and two of its buildings; the tests need B to have
        // no tariffs once init has cleared it.
        QVERIFY(pair.Load());
        inn = pair.inn;
        guidA = pair.guidA;
        guidB = pair.guidB;
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        // Clears the recorded message boxes and queued answers so that history() and
        // pendingAnswers() only see this test.
        MessageSeam::reset();
        ExecSQLScript(
            Format("DELETE FROM Rates WHERE HOUSEGUID IN (%s, %s)", {StrToSQL(guidA), StrToSQL(guidB)}));
        // Tariffs under group 1 (3, 4, 5), under group 10 through 12 (13) and of facility 19.
        ExecSQLScript(
            Format("INSERT INTO Rates (org_UO_inn, HOUSEGUID, facility_id, R1) VALUES "
                   "(%s, %s, 3, 1.5), (%s, %s, 4, 2.25), (%s, %s, 5, 4.47), (%s, %s, 13, 10), "
                   "(%s, %s, 19, 0.1234)",
                   {StrToSQL(inn), StrToSQL(guidA), StrToSQL(inn), StrToSQL(guidA), StrToSQL(inn),
                    StrToSQL(guidA), StrToSQL(inn), StrToSQL(guidA), StrToSQL(inn), StrToSQL(guidA)}));
    }
    void cleanup() {
        // Removes the insert trap even if a test failed before removing it itself, so that later
        // tests can write.
        StopFailingInserts(*db, "Rates");
        // Every answer a test queued must have been consumed by a message box, otherwise an
        // expected prompt never appeared.
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // The tree follows the levels of the catalogue; groups sum exactly the tariffs below them
    // (facility 1 is not counted into paths such as ",10,12,13," that merely contain its digit).
    void loadsTreeWithGroupSums() {
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        // Sums from init: facility 2 holds 3 and 4, so 1.5 + 2.25 = 3.75; facility 1 also holds 5,
        // so 3.75 + 4.47 = 8.22; facility 10 holds only 13's 10.
        QCOMPARE(m->RootNodeCount(), 5);
        QCOMPARE(m->OnGetText(*m->RootNode(0), 0),
                 QStringLiteral("1 Содержание помещений общего пользования"));
        TreeNode* f3 = Facility(m, 3);
        QCOMPARE(f3->Parent(), Facility(m, 2));
        QCOMPARE(Facility(m, 5)->Parent(), Facility(m, 1));
        QCOMPARE(Facility(m, 24)->Parent(), nullptr);
        QCOMPARE(m->OnGetText(*Facility(m, 2), ColTariff), QStringLiteral("3,75"));
        QCOMPARE(m->OnGetText(*Facility(m, 1), ColTariff), QStringLiteral("8,22"));
        QCOMPARE(m->OnGetText(*Facility(m, 10), ColTariff), QStringLiteral("10"));
        QCOMPARE(m->OnGetText(*Facility(m, 19), ColTariff), QStringLiteral("0,1234"));
        QCOMPARE(m->OnGetText(*Facility(m, 7), ColTariff), QString()); // no tariff: empty
        QCOMPARE(m->OnGetText(*Facility(m, 7), 1), QStringLiteral("руб./кв.м"));
        // Group rows have a background in column 1 and leaf rows have none.
        QVERIFY(m->OnGetBackground(*Facility(m, 2), 1).isValid());
        QVERIFY(!m->OnGetBackground(*f3, 1).isValid());
        // Group 2 starts expanded.
        QVERIFY(w.form.VST1()->isExpanded(m->IndexOf(Facility(m, 2))));
        QVERIFY(!w.Enabled(w.form.actSave()));
        // The building button is labelled with the address of the current building.
        QCOMPARE(w.form.actGetBuild()->text(), BuildAddrText(LoadBuilding(guidA)));
    }

    // A tariff typed in the Russian form; the sums of every ancestor follow at once; Save writes
    // the row as DELETE and INSERT with a point; Cancel brings the sums back.
    void editInCommaLocaleAndSave() {
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        QVERIFY(TypeIntoCell(w.form.VST1(), Facility(m, 3), ColTariff, "12,5"));
        QCOMPARE(Facility(m, 3)->Rec<TRateRec>().AR1, Currency::fromDouble(12.5));
        // Facility 2 becomes 12.5 + 2.25 = 14.75, and facility 1 becomes 14.75 + 4.47 = 19.22,
        // without a save.
        QCOMPARE(m->OnGetText(*Facility(m, 2), ColTariff), QStringLiteral("14,75"));
        QCOMPARE(m->OnGetText(*Facility(m, 1), ColTariff), QStringLiteral("19,22"));
        QVERIFY(m->OnIsBold(*Facility(m, 3), 0));
        QVERIFY(m->OnIsBold(*Facility(m, 1), ColTariff)); // a changed sum is bold
        QVERIFY(!m->OnIsBold(*Facility(m, 1), 0));
        QVERIFY(w.form.UnSaved());

        // sectionCount counts the statements sent through the monitor, so the difference shows how
        // many the save issued.
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actSave());
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1); // one row: one statement
        QCOMPARE(Stored(guidA, 3), QStringLiteral("12.5000"));
        QVERIFY(!w.form.UnSaved());
        QVERIFY(!m->OnIsBold(*Facility(m, 1), ColTariff));

        // Typing a tariff and cancelling restores the row and the sums above it.
        QVERIFY(TypeIntoCell(w.form.VST1(), Facility(m, 4), ColTariff, "0"));
        // With facility 4 at 0: 12.5 + 0 + 4.47 = 16.97.
        QCOMPARE(m->OnGetText(*Facility(m, 1), ColTariff), QStringLiteral("16,97"));
        // Cancel asks for confirmation first; yes lets it restore the loaded values.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        QCOMPARE(m->OnGetText(*Facility(m, 4), ColTariff), QStringLiteral("2,25"));
        QCOMPARE(m->OnGetText(*Facility(m, 1), ColTariff), QStringLiteral("19,22"));
        QVERIFY(!w.form.UnSaved());
    }

    // The keyboard: Tab goes on to the next editable cell (past the groups, which have none); Ctrl+S
    // saves as "Сохранить" does.
    void keyboard() {
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        TVSTree* grid = w.form.VST1();
        grid->SetFocusedCell(Facility(m, 3), ColTariff);
        QVERIFY(grid->IsEditing());
        TreeNode* next = grid->GetNextVisible(Facility(m, 3));
        // Walks the visible rows to the first one whose tariff cell is editable, which is where
        // Tab should land, so the test does not depend on which groups lie between.
        while (next && !m->flags(m->IndexOf(next, ColTariff)).testFlag(Qt::ItemIsEditable))
            next = grid->GetNextVisible(next);
        QVERIFY(next);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(grid->IsEditing());
        QCOMPARE(grid->EditNodeAt(), next);
        QCOMPARE(grid->EditColumn(), ColTariff);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(grid->EditNodeAt(), Facility(m, 3));

        QVERIFY(TypeIntoCell(grid, Facility(m, 3), ColTariff, "8,5"));
        QVERIFY(w.form.UnSaved());
        w.Press(grid, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(Stored(guidA, 3), QStringLiteral("8.5000"));
        QVERIFY(!w.form.UnSaved());
        QVERIFY(MessageSeam::history().isEmpty());
    }

    // A zero tariff is written as a row with 0, not deleted; a cell passed through unchanged
    // writes nothing; groups never get an editor.
    void zeroIsStoredAndUntouchedCellsWriteNothing() {
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        TVSTree* grid = w.form.VST1();
        grid->SetFocusedCell(Facility(m, 19), ColTariff);
        QVERIFY(grid->IsEditing());
        // Up in the open editor must leave the value alone: the window stays saved and 0.1234
        // keeps its raw value 1234.
        QTest::keyClick(grid->ActiveEditor()->Control(), Qt::Key_Up);
        QVERIFY(!w.form.UnSaved());
        QCOMPARE(Facility(m, 19)->Rec<TRateRec>().AR1, Currency::fromRaw(1234));
        // EditNode refuses to open an editor on facility 18.
        QVERIFY(!grid->EditNode(Facility(m, 18), ColTariff));

        QVERIFY(TypeIntoCell(grid, Facility(m, 5), ColTariff, "0"));
        w.Trigger(w.form.actSave());
        QCOMPARE(Stored(guidA, 5), QStringLiteral("0.0000"));
        QCOMPARE(Stored(guidA, 19), QStringLiteral("0.1234"));
    }

    // A statement failing midway: rows before it keep their saved state, the failing row keeps its
    // stored tariff and, like the rows after it, its change; the window stays unsaved.
    void saveStopsAtTheFailingRow_data() {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("storedBefore");
        // Facility 7 has no row in init, so a refused insert leaves "none"; facility 4 has 2.25,
        // which must survive the failed row.
        QTest::newRow("no stored tariff") << 7 << "none";
        QTest::newRow("a stored tariff") << 4 << "2.2500";
    }
    void saveStopsAtTheFailingRow() {
        QFETCH(int, failing);
        QFETCH(QString, storedBefore);
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        // Rows are changed in the order 3, failing, 19, so the save reaches the failing row
        // between two others.
        for (int id : {3, failing, 19})
            QVERIFY(TypeIntoCell(w.form.VST1(), Facility(m, id), ColTariff, "5"));
        // Every insert into Rates for that facility now fails with the message "refused by test".
        FailInserts(*db, "Rates", QStringLiteral("NEW.facility_id = %1").arg(failing));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        QCOMPARE(MessageSeam::history().size(), 1); // the error box of the command
        QVERIFY(MessageSeam::history().first().text.contains("refused by test"));
        QCOMPARE(Stored(guidA, 3), QStringLiteral("5.0000"));
        // The stored value is unchanged, so the failing row's delete did not remain in effect.
        QCOMPARE(Stored(guidA, failing), storedBefore);
        // Facility 19 was never written, since the save stopped at the failing row.
        QCOMPARE(Stored(guidA, 19), QStringLiteral("0.1234"));
        QVERIFY(!Facility(m, 3)->Rec<TRateRec>().AChanged);
        QVERIFY(Facility(m, failing)->Rec<TRateRec>().AChanged);
        QVERIFY(Facility(m, 19)->Rec<TRateRec>().AChanged);
        QVERIFY(w.form.UnSaved());
        // Once the trap is gone, a second save writes the rows still marked changed.
        StopFailingInserts(*db, "Rates");
        w.Trigger(w.form.actSave());
        QCOMPARE(Stored(guidA, failing), QStringLiteral("5.0000"));
        QCOMPARE(Stored(guidA, 19), QStringLiteral("5.0000"));
        QVERIFY(!w.form.UnSaved());
    }

    // A save refused part way, then "Отмена": the groups show the sums of what is stored (the saved
    // tariff counts, the refused one does not), and no group stays marked changed.
    void cancelAfterAPartialSaveShowsWhatIsStored() {
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        TreeModel* m = w.model();
        // From init, total is 8.22 and old3 is 1.5, so after cancelling, facility 1 should read
        // 8.22 − 1.5 + 5 = 11.72.
        const Currency total = Facility(m, 1)->Rec<TRateRec>().AR1;
        const Currency old3 = Facility(m, 3)->Rec<TRateRec>().AR1;
        QVERIFY(TypeIntoCell(w.form.VST1(), Facility(m, 3), ColTariff, "5"));
        QVERIFY(TypeIntoCell(w.form.VST1(), Facility(m, 4), ColTariff, "7"));
        FailInserts(*db, "Rates", QStringLiteral("NEW.facility_id = 4"));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        StopFailingInserts(*db, "Rates");
        QCOMPARE(Stored(guidA, 3), QStringLiteral("5.0000"));
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        // Facility 4's refused 7 is replaced by its loaded 2.25.
        QCOMPARE(Facility(m, 4)->Rec<TRateRec>().AR1, Currency::fromDouble(2.25));
        QCOMPARE(Facility(m, 1)->Rec<TRateRec>().AR1, total - old3 + Currency::fromDouble(5));
        QVERIFY(!m->OnIsBold(*Facility(m, 1), ColTariff));
        QVERIFY(!m->OnIsBold(*Facility(m, 2), ColTariff));
    }

    // Each answer to the save prompt sets whether the window moves to B and what stays stored for
    // A's facility 3.
    void switchBuildingWithUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes saves first") << int(mrYes) << true << "7.0000";
        QTest::newRow("no drops the changes") << int(mrNo) << true << "1.5000";
        QTest::newRow("cancel stays") << int(mrCancel) << false << "1.5000";
    }
    void switchBuildingWithUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(QString, stored);
        TestSession s = Session();
        RegisterWindow<TdBuildRatesForm> w(s);
        QVERIFY(TypeIntoCell(w.form.VST1(), Facility(w.model(), 3), ColTariff, "7"));
        // The answer is queued before the trigger, since the prompt comes up inside the action.
        MessageSeam::setNextAnswer(answer);
        // The building that the pick dialog of actGetBuild returns.
        s.pick = LoadBuilding(guidB);
        w.Trigger(w.form.actGetBuild());
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(MessageSeam::history().first().text.startsWith("Сохранить изменения \r\n"));
        QCOMPARE(Stored(guidA, 3), stored);
        QCOMPARE(w.form.CurrBuild().AHOUSEGUID, switched ? guidB : guidA);
        // The session's current building follows the window, so it changes only when the switch
        // happens.
        QCOMPARE(s.current.AHOUSEGUID, switched ? guidB : guidA);
        QCOMPARE(w.form.UnSaved(), !switched);
        if (switched) // the other building has no tariffs
            QCOMPARE(w.model()->OnGetText(*Facility(w.model(), 1), ColTariff), QString());
    }
};

// QTEST_MAIN supplies main(), which runs every private slot of the class as a test with
// initTestCase, init, cleanup and cleanupTestCase around them.
QTEST_MAIN(TestBuildRates)
#include "TestBuildRates.moc"
