/*
 * Tests the planned-works register window: a tree of facilities with their measures, where each
 * measure row carries a unit, a recommended periodicity, a planned periodicity (PP) and a planned
 * volume (PV) for one year, organization and building. initTestCase sets a Russian default locale
 * so cell texts use a decimal comma, and init rewrites Plan_works of both buildings to known rows
 * before each case. Cases open TdBuildPWorksForm on building A through the harness, edit cells
 * with TypeIntoCell or the model, and compare the tree records with the rows Stored reads back.
 * Statement counts from the SQL monitor show how many statements a load or save sends.
 */
#include "Errors.h"
#include "Format.h"
#include "MessageSeam.h"
#include "PlanWorkRec.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "WorkTexts.h"
#include "dBuildPWorks.h"

#include <QComboBox>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

namespace {

// Measure rows show the name in column 0 and the unit in column 1, then these three columns.
constexpr int ColVolume = 2;
constexpr int ColOptPP = 3;
constexpr int ColPP = 4;

// Facility and measure nodes share TPlanWorkRec, so IsMeasure keeps an id from matching a node of
// the other kind; Measure below does the same the other way round.
TreeNode* Facility(TreeModel* m, int id) {
    return FindNode<TPlanWorkRec>(m,
                                  [id](const TPlanWorkRec& r) { return !r.IsMeasure() && r.AFacID == id; });
}

TreeNode* Measure(TreeModel* m, int id) {
    return FindNode<TPlanWorkRec>(m,
                                  [id](const TPlanWorkRec& r) { return r.IsMeasure() && r.AMeasID == id; });
}

const TPlanWorkRec& Rec(TreeNode* n) {
    return n->Rec<TPlanWorkRec>();
}

} // namespace

class TestBuildPWorks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString inn;
    QString guidA;
    QString guidB;
    int year = 0;

    // "PP|PV" of the stored plan row, "none" without one.
    QString Stored(const QString& guid, int measure, int y = 0) {
        // A y of 0 selects the year set in initTestCase.
        return GetSQLStrFmt(
            "SELECT COALESCE(MAX(CONCAT(PP, '|', PV)), 'none') FROM Plan_works WHERE year = %d AND "
            "org_UO_inn = %s AND HOUSEGUID = %s AND measure_id = %d",
            {y ? y : year, StrToSQL(inn), StrToSQL(guid), measure});
    }
    TestSession Session() {
        TestSession s;
        s.inn = inn;
        s.current = LoadBuilding(guidA);
        return s;
    }

private slots:
    void initTestCase() {
        // Set before anything loads, so every text the form formats uses the Russian decimal
        // comma.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // The case fails at once when no organization with two served buildings can be loaded.
        ServedPair pair;
        QVERIFY(pair.Load());
        inn = pair.inn;
        guidA = pair.guidA;
        guidB = pair.guidB;
        // The current year; the row init writes for year - 1 therefore belongs to a year the
        // window does not show on opening.
        year = QDate::currentDate().year();
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        ExecSQLScript(
            Format("DELETE FROM Plan_works WHERE HOUSEGUID IN (%s, %s)", {StrToSQL(guidA), StrToSQL(guidB)}));
        // Measure 1 (recommended 104) planned as recommended with a volume, 3 (recommended 12) as
        // needed, 16 (no recommendation) planned 5 times, 17 (no recommendation) not planned; one row
        // of the year before.
        const QString a = StrToSQL(guidA);
        const QString o = StrToSQL(inn);
        ExecSQLScript(
            Format("INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES "
                   "(%d, %s, %s, 1, 104, 12.5), (%d, %s, %s, 3, 0, -1), (%d, %s, %s, 16, 5, 0), "
                   "(%d, %s, %s, 2, 52, 7)",
                   {year, o, a, year, o, a, year, o, a, year - 1, o, a}));
    }
    void cleanup() {
        StopFailingInserts(*db, "Plan_works");
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    void texts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // 0 shows empty for both kinds; some periodicities such as 104 and 182 get a wording
        // appended, others such as 52 and 365 show only the number.
        QTest::newRow("periodicity 0") << "pp" << 0.0 << "";
        QTest::newRow("periodicity 104") << "pp" << 104.0 << "104 (2 раза в неделю)";
        QTest::newRow("periodicity 182") << "pp" << 182.0 << "182 (1 раз в 2 дня)";
        QTest::newRow("periodicity 52") << "pp" << 52.0 << "52";
        QTest::newRow("periodicity 365") << "pp" << 365.0 << "365";
        QTest::newRow("volume 0") << "pv" << 0.0 << "";
        // -1 is the "as needed" marker; other negatives such as -2.5 are printed as plain numbers.
        QTest::newRow("volume as needed") << "pv" << -1.0 << "по мере необходимости";
        QTest::newRow("volume decimal comma") << "pv" << 12.5 << "12,5";
        QTest::newRow("volume four decimals") << "pv" << 0.1234 << "0,1234";
        // No group separator even though the Russian locale has one.
        QTest::newRow("volume whole, no group separator") << "pv" << 1250000.0 << "1250000";
        QTest::newRow("volume below -1") << "pv" << -2.5 << "-2,5";
    }
    // Cell texts of periodicities and volumes in a Russian locale.
    void texts() {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The value is cast to int for periodicities and turned into Currency for volumes, so one
        // data table serves both text functions.
        QCOMPARE(kind == "pp" ? PeriodicityText(int(value)) : PlanVolumeText(Currency::fromDouble(value)),
                 text);
    }

    // One statement loads the catalogue with the plan; the tree holds exactly the rows that one
    // query per facility gives, in the same order, and shows the plan's texts.
    void loadsTheWholeCatalogueWithOneStatement() {
        TestSession s = Session();
        s.year = year;
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdBuildPWorksForm> w(s);
        // The whole tree, plan values included, comes from one statement.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        TreeModel* m = w.model();
        QCOMPARE(m->RootNodeCount(), 5);
        QVERIFY(!Facility(m, 17)); // hidden
        QCOMPARE(Facility(m, 13)->Parent(), Facility(m, 12));
        QCOMPARE(Facility(m, 15)->Parent(), Facility(m, 10));

        int facilities = 0;
        // For each facility node an independent query of its measures joined to this year's plan
        // builds the expected list, so order (measure_ord, then name) and every value are compared
        // row for row.
        for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n)) {
            const auto& f = Rec(n);
            if (f.IsMeasure())
                continue;
            ++facilities;
            QStringList expected, shown;
            QSqlQuery q = db->dm().query(Format(
                "SELECT MS.measure_id, MS.measure_name, MS.measure_ed, MS.PP_opt, IFNULL(T1.PP,0), "
                "IFNULL(T1.PV,0.0) "
                "FROM Measures MS LEFT OUTER JOIN (SELECT PW.PP, PW.PV, PW.measure_id FROM Plan_works PW "
                "WHERE PW.year = %d AND PW.org_UO_inn = %s AND PW.HOUSEGUID = %s) T1 ON (MS.measure_id = "
                "T1.measure_id) WHERE MS.facility_id = %d ORDER BY MS.measure_ord, MS.measure_name",
                {year, StrToSQL(inn), StrToSQL(guidA), f.AFacID}));
            while (q.next())
                expected << Format("%s|%s|%s|%s|%s|%s",
                                   {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(),
                                    Currency::fromDouble(q.value(5).toDouble()).toString()});
            for (int i = 0; i < n->ChildCount(); ++i) {
                const auto& r = Rec(n->Child(i));
                if (!r.IsMeasure())
                    continue;
                // Each measure carries its facility's work group, which decides its text colour
                // below.
                QCOMPARE(r.AWGroup, f.AWGroup);
                shown << Format("%d|%s|%s|%d|%d|%s",
                                {r.AMeasID, r.AMeasName, r.AMeasED1, r.APPOpt, r.APP, r.APV.toString()});
            }
            QCOMPARE(shown, expected);
        }
        // The number of facility nodes the demo catalogue gives.
        QCOMPARE(facilities, 23);
        QCOMPARE(Rec(Facility(m, 24)->Child(0)).AMeasName,
                 QStringLiteral("Ведение технической документации"));

        TreeNode* m1 = Measure(m, 1);
        QCOMPARE(m->OnGetText(*Facility(m, 3), 0),
                 QStringLiteral("1.1.1 Влажное подметание лестничных площадок и маршей"));
        QCOMPARE(m->OnGetText(*Facility(m, 3), ColVolume), QString());
        QCOMPARE(m->OnGetText(*m1, 1), QStringLiteral("кв.м"));
        QCOMPARE(m->OnGetText(*m1, ColVolume), QStringLiteral("12,5"));
        QCOMPARE(m->OnGetText(*m1, ColOptPP), QStringLiteral("104 (2 раза в неделю)"));
        QCOMPARE(m->OnGetText(*m1, ColPP), QStringLiteral("104 (2 раза в неделю)"));
        QCOMPARE(m->OnGetText(*Measure(m, 3), ColVolume), QStringLiteral("по мере необходимости"));
        QCOMPARE(m->OnGetText(*Measure(m, 2), ColPP), QString()); // the plan of another year
        // Facility rows and measure 17, which has neither a recommendation nor a plan, each get
        // their own background; the colours are compared by value.
        QCOMPARE(m->OnGetBackground(*Facility(m, 3), 0), QColor(234, 243, 251));
        QCOMPARE(m->OnGetBackground(*Measure(m, 17), 0), QColor(248, 248, 248));
        QCOMPARE(m->OnGetTextColor(*Measure(m, 17), 0), QColor(128, 128, 128));
        QCOMPARE(m->OnGetTextColor(*Measure(m, 16), 0), QColor(128, 0, 0)); // group 1
        QCOMPARE(m->OnGetTextColor(*m1, 0), QColor(0, 0, 128));             // group 2
        // Nothing is edited on opening, so Save is disabled.
        QVERIFY(!w.Enabled(w.form.actSave()));
    }

    void editableCells_data() {
        QTest::addColumn<int>("measure");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("editable");
        // The planned periodicity is editable only when a recommendation (2) or a plan (16)
        // exists, not for 17 with neither; the volume is editable even then.
        QTest::newRow("volume") << 17 << ColVolume << true;
        QTest::newRow("periodicity without recommendation or plan") << 17 << ColPP << false;
        QTest::newRow("periodicity planned without recommendation") << 16 << ColPP << true;
        QTest::newRow("periodicity recommended") << 2 << ColPP << true;
        QTest::newRow("recommended periodicity") << 2 << ColOptPP << false;
        QTest::newRow("unit") << 2 << 1 << false;
        QTest::newRow("name") << 2 << 0 << false;
    }
    void editableCells() {
        QFETCH(int, measure);
        QFETCH(int, column);
        QFETCH(bool, editable);
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        TreeNode* n = Measure(w.model(), measure);
        QCOMPARE(TdBuildPWorksForm::IsCellEditable(*n, column), editable);
        // EditNode must agree with IsCellEditable, so the grid refuses exactly what the rule
        // refuses.
        QCOMPARE(w.form.VST1()->EditNode(n, column), editable);
        // Facility rows have no editable volume.
        QVERIFY(!TdBuildPWorksForm::IsCellEditable(*Facility(w.model(), 3), ColVolume));
    }

    // Volume and periodicity typed in the Russian form; text that is no number is refused and the
    // value kept; an edit back to the loaded value leaves the row unchanged.
    void editInCommaLocale() {
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        TreeModel* m = w.model();
        TVSTree* grid = w.form.VST1();
        // The comma form is parsed: "1234,56" becomes 1234.56.
        QVERIFY(TypeIntoCell(grid, Measure(m, 17), ColVolume, "1234,56"));
        QCOMPARE(Rec(Measure(m, 17)).APV, Currency::fromDouble(1234.56));
        QCOMPARE(m->OnGetText(*Measure(m, 17), ColVolume), QStringLiteral("1234,56"));
        // The edited cell and the row's name column turn bold, the untouched periodicity cell does
        // not.
        QVERIFY(m->OnIsBold(*Measure(m, 17), ColVolume));
        QVERIFY(m->OnIsBold(*Measure(m, 17), 0));
        QVERIFY(!m->OnIsBold(*Measure(m, 17), ColPP));
        QVERIFY(w.form.UnSaved());
        QVERIFY(TypeIntoCell(grid, Measure(m, 16), ColPP, "24"));
        QCOMPARE(Rec(Measure(m, 16)).APP, 24);
        QVERIFY(m->OnIsBold(*Measure(m, 16), ColPP));

        const QModelIndex cell = m->IndexOf(Measure(m, 1), ColVolume);
        // setData throws on text that is no number, and APV stays 12.5 with the row unchanged.
        QVERIFY_THROWS_EXCEPTION(EDomarixError, m->setData(cell, QStringLiteral("12,5x")));
        QCOMPARE(Rec(Measure(m, 1)).APV, Currency::fromDouble(12.5));
        QVERIFY(!Rec(Measure(m, 1)).AChanged);

        // Typing back the loaded 5 clears the row's change mark, since the value equals what was
        // loaded.
        QVERIFY(TypeIntoCell(grid, Measure(m, 16), ColPP, "5"));
        QVERIFY(!Rec(Measure(m, 16)).AChanged);
        QVERIFY(w.form.UnSaved()); // stays set until save, cancel or reload

        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actSave());
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1); // only measure 17
        // The stored form has a point and four decimals; measure 17 had no plan row, so its
        // periodicity is written as 0.
        QCOMPARE(Stored(guidA, 17), QStringLiteral("0|1234.5600"));
        // Measure 16 was not written; its row is still the one from init.
        QCOMPARE(Stored(guidA, 16), QStringLiteral("5|0.0000"));
        QVERIFY(!w.form.UnSaved());

        // -1 typed is "as needed"; Cancel brings the saved value back.
        QVERIFY(TypeIntoCell(grid, Measure(m, 17), ColVolume, "-1"));
        QCOMPARE(m->OnGetText(*Measure(m, 17), ColVolume), QStringLiteral("по мере необходимости"));
        // Confirms the Cancel question.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        QCOMPARE(m->OnGetText(*Measure(m, 17), ColVolume), QStringLiteral("1234,56"));
        QVERIFY(!w.form.UnSaved());
    }

    // The recommended periodicity replaces the plan on every measure: rows whose plan differs become
    // changed (also a plan cleared for want of a recommendation), the others stay as they are.
    void recommendedPeriodicity() {
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        TreeModel* m = w.model();
        // Looked up by object name; the command must be reachable both from the pmPlanWorks menu
        // and from the menu of the "Действия" tool button.
        QAction* a = w.form.Action("actSetOptPP");
        QVERIFY(a);
        QCOMPARE(a->text(), QStringLiteral("Установить рекомендуемую периодичность"));
        QVERIFY(w.form.pmPlanWorks()->actions().contains(a));
        auto* menuButton = w.form.findChild<QToolButton*>("btActions");
        QVERIFY(menuButton && menuButton->menu()->actions().contains(a));
        QCOMPARE(menuButton->text(), QStringLiteral("Действия"));
        QVERIFY(w.Enabled(a));

        w.Trigger(a);
        QVERIFY(w.form.UnSaved());
        QCOMPARE(Rec(Measure(m, 2)).APP, 52); // recommended, not planned
        QVERIFY(Rec(Measure(m, 2)).AChanged);
        QCOMPARE(Rec(Measure(m, 1)).APP, 104); // planned as recommended
        QVERIFY(!Rec(Measure(m, 1)).AChanged);
        QCOMPARE(Rec(Measure(m, 16)).APP, 0); // no recommendation: the plan is cleared
        QVERIFY(Rec(Measure(m, 16)).AChanged);
        QVERIFY(!Rec(Measure(m, 17)).AChanged); // neither
        QVERIFY(Rec(Measure(m, 3)).AChanged);   // recommended 12, planned as needed without periodicity
        int changed = 0;
        // AChanged adds as 0 or 1, counting the changed rows that the save must write.
        for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n))
            changed += Rec(n).AChanged;
        QCOMPARE(Stored(guidA, 2), QStringLiteral("none")); // nothing written before saving

        // A changed row with both values 0 is written with zeros.
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actSave());
        QCOMPARE(db->dm().monitor().sectionCount() - before, changed); // one statement a row
        // Measure 16 is written with zeros rather than skipped.
        QCOMPARE(Stored(guidA, 16), QStringLiteral("0|0.0000"));
        QCOMPARE(Stored(guidA, 2), QStringLiteral("52|0.0000"));

        // Without a building there is nothing to set.
        TestSession empty;
        empty.inn = inn;
        RegisterWindow<TdBuildPWorksForm> none(empty);
        QVERIFY(!none.Enabled(none.form.Action("actSetOptPP")));
    }

    // A statement failing midway: rows before it keep their saved state, the failing row keeps its
    // stored plan and, like the rows after it, its change; the window stays unsaved.
    void saveStopsAtTheFailingRow_data() {
        // The failing measure has either no stored row (20) or the row init wrote (3, stored as
        // "0|-1.0000").
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("no stored plan") << 20 << "none"
                                        << "0|9.0000";
        QTest::newRow("a stored plan") << 3 << "0|-1.0000"
                                       << "0|9.0000";
    }
    void saveStopsAtTheFailingRow() {
        QFETCH(int, failing);
        QFETCH(QString, storedBefore);
        QFETCH(QString, storedAfter);
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        TreeModel* m = w.model();
        // Measure 1 is expected to be saved before the failing row and 37 after it, so the checks
        // cover both sides of the failure.
        for (int id : {1, failing, 37})
            QVERIFY(TypeIntoCell(w.form.VST1(), Measure(m, id), ColVolume, "9"));
        // Only the failing measure's insert is refused by the server.
        FailInserts(*db, "Plan_works", QStringLiteral("NEW.measure_id = %1").arg(failing));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        // Exactly one message is shown, the error answered by mrOk.
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(MessageSeam::history().first().text.contains("refused by test"));
        // Measure 1 kept its periodicity 104 and was written with volume 9.
        QCOMPARE(Stored(guidA, 1), QStringLiteral("104|9.0000"));
        QCOMPARE(Stored(guidA, failing), storedBefore);
        QVERIFY(!Rec(Measure(m, 1)).AChanged);
        QVERIFY(Rec(Measure(m, failing)).AChanged);
        QVERIFY(Rec(Measure(m, 37)).AChanged);
        QCOMPARE(Stored(guidA, 37), QStringLiteral("none"));
        QVERIFY(w.form.UnSaved());
        // With the failure lifted, a second save writes the rows still marked changed.
        StopFailingInserts(*db, "Plan_works");
        w.Trigger(w.form.actSave());
        // Both measures had periodicity 0 or none before, so each is written as "0|9.0000".
        QCOMPARE(Stored(guidA, failing), storedAfter);
        QCOMPARE(Stored(guidA, 37), QStringLiteral("0|9.0000"));
        QVERIFY(!w.form.UnSaved());
    }

    void switchWithUnsavedChanges_data() {
        QTest::addColumn<bool>("byYear");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("stored");
        // Each answer runs twice, once switching by the year list and once by picking building B.
        for (bool byYear : {false, true}) {
            const char* what = byYear ? "year: " : "building: ";
            QTest::addRow("%syes saves first", what) << byYear << int(mrYes) << true << "0|3.0000";
            QTest::addRow("%sno drops the changes", what) << byYear << int(mrNo) << true << "none";
            QTest::addRow("%scancel stays", what) << byYear << int(mrCancel) << false << "none";
        }
    }
    void switchWithUnsavedChanges() {
        QFETCH(bool, byYear);
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(QString, stored);
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(w.model(), 17), ColVolume, "3"));
        MessageSeam::setNextAnswer(answer);
        if (byYear) {
            QComboBox* list = w.form.edYear();
            list->setCurrentIndex(list->findText(QString::number(year - 1)));
            // setCurrentIndex does not emit activated, so the signal the form reacts to is emitted
            // by hand.
            emit list->activated(list->currentIndex());
        } else {
            s.pick = LoadBuilding(guidB);
            w.Trigger(w.form.actGetBuild());
        }
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(MessageSeam::history().first().text.startsWith("Сохранить изменения \r\n"));
        QCOMPARE(Stored(guidA, 17), stored);
        QCOMPARE(w.form.UnSaved(), !switched);
        TreeModel* m = w.model();
        if (byYear) {
            QCOMPARE(w.form.CurrYear(), switched ? year - 1 : year);
            QCOMPARE(w.form.edYear()->currentText(), QString::number(switched ? year - 1 : year));
            // The session's year stays 0 when the switch is cancelled and takes the new year after
            // a switch.
            QCOMPARE(s.year, switched ? year - 1 : 0);
            // Last year's plan of measure 2 is shown after the switch.
            QCOMPARE(Rec(Measure(m, 2)).APP, switched ? 52 : 0);
        } else {
            QCOMPARE(w.form.CurrBuild().AHOUSEGUID, switched ? guidB : guidA);
            QCOMPARE(s.current.AHOUSEGUID, switched ? guidB : guidA);
            // Building B has no plan, so measure 1 shows periodicity 0 there.
            QCOMPARE(Rec(Measure(m, 1)).APP, switched ? 0 : 104);
        }
        // After any switch measure 17 is reloaded without a row, so its volume is empty.
        QCOMPARE(Rec(Measure(m, 17)).APV, switched ? Currency() : Currency::fromDouble(3));
    }

    // A facility that takes measures has its expand button even without any measure.
    void facilityWithoutMeasuresCanBeExpanded() {
        // facility_path places facility 900 under facility 1; type 1 is the type the expand check
        // below needs.
        ExecSQLScript(
            "INSERT INTO Facilities (facility_id, facility_code, facility_name, facility_type, "
            "facility_level, facility_path) VALUES (900, '1.9', 'Без мероприятий', 1, 2, ',1,900,')");
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        TreeModel* m = w.model();
        TreeNode* empty = FindNode<TPlanWorkRec>(m, [](const TPlanWorkRec& r) { return r.AFacID == 900; });
        // The row is deleted right after loading and before any check, so a failing check does not
        // leave it for other cases.
        ExecSQLScript("DELETE FROM Facilities WHERE facility_id = 900");
        QVERIFY(empty);
        QCOMPARE(empty->ChildCount(), 0);
        // The node reports children while having none, so the expand button shows; expanding adds
        // none.
        QVERIFY(m->hasChildren(m->IndexOf(empty)));
        w.form.VST1()->expand(m->IndexOf(empty));
        QCOMPARE(empty->ChildCount(), 0);
        // A group without measures of its own shows none.
        TreeNode* group = FindNode<TPlanWorkRec>(m, [](const TPlanWorkRec& r) { return r.AFacID == 1; });
        // Facility 1 has type 0 and, as a group, shows no measures of its own.
        QVERIFY(group && group->Rec<TPlanWorkRec>().AFacType == 0);
    }

    // "Да" on a year switch whose save the server refuses: the window stays on the year it shows,
    // with the year list, the edits and the unsaved state as they were.
    void failedSaveOnYearSwitch() {
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(w.model(), 17), ColVolume, "3"));
        // "1 = 1" makes every insert into Plan_works fail.
        FailInserts(*db, "Plan_works", "1 = 1");
        // mrYes answers the save question, mrOk the error box that follows.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        QComboBox* list = w.form.edYear();
        list->setCurrentIndex(list->findText(QString::number(year - 1)));
        emit list->activated(list->currentIndex());
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        QCOMPARE(w.form.CurrYear(), year);
        QCOMPARE(list->currentText(), QString::number(year));
        QVERIFY(w.form.UnSaved());
        QCOMPARE(Rec(Measure(w.model(), 17)).APV, Currency::fromDouble(3));
        QCOMPARE(Stored(guidA, 17), QStringLiteral("none"));
    }

    // Choosing the building shown neither asks nor reloads.
    void sameBuildingDoesNothing() {
        TestSession s = Session();
        RegisterWindow<TdBuildPWorksForm> w(s);
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(w.model(), 17), ColVolume, "3"));
        s.pick = LoadBuilding(guidA);
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actGetBuild());
        // Not even a statement is sent.
        QCOMPARE(db->dm().monitor().sectionCount(), before);
        QVERIFY(MessageSeam::history().isEmpty());
        QVERIFY(w.form.UnSaved());
    }
};

QTEST_MAIN(TestBuildPWorks)
#include "TestBuildPWorks.moc"
