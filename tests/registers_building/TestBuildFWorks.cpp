/*
 * Qt Test cases for the building works register window, run against a demo database: the
 * contractor list (VST2), the works tree of facilities and measures (VST1), the month tabs, cell
 * edits, saving and "Отмена". initTestCase picks one managing organization, two of its buildings
 * and two contractor organizations. init clears the first building's contractors and works and
 * seeds three own measures. Each test builds a RegisterWindow over a TestSession, drives actions,
 * clicks and typed cells, and then checks tree texts, record fields, statement counts from the SQL
 * monitor, and stored rows read back with helper queries. cleanup removes injected insert failures
 * and checks that every queued message answer was used.
 */
#include "CommandRules.h"
#include "Errors.h"
#include "FactWorkRec.h"
#include "Format.h"
#include "GetOrg.h"
#include "LazyTreeModel.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "OtherUser.h"
#include "PickOrg.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "dBuildFWorks.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Column numbers of the works tree as these tests read them; column 3 is not used here.
constexpr int ColVolume1 = 2;
constexpr int ColVolume2 = 4;
constexpr int ColCosts = 5;
constexpr int ColPrice = 6;
constexpr int ColPlanned = 7;
constexpr int ColDone = 8;
constexpr int ColLeft = 9;

// First node holding a facility record (not a measure) with this facility id. The tests treat a
// null result as "not listed".
TreeNode* Facility(TreeModel* m, int id) {
    return FindNode<TFactWorkRec>(m,
                                  [id](const TFactWorkRec& r) { return !r.IsMeasure() && r.AFacID == id; });
}

// First node holding a measure record with this measure id. A null result means the measure is not
// loaded or not listed, as in `!Measure(m, 1)` before any expansion.
TreeNode* Measure(TreeModel* m, int id) {
    return FindNode<TFactWorkRec>(m,
                                  [id](const TFactWorkRec& r) { return r.IsMeasure() && r.AMeasID == id; });
}

// Shorthand for a works tree node's record, used to compare money fields directly instead of
// formatted text.
const TFactWorkRec& Rec(TreeNode* n) {
    return n->Rec<TFactWorkRec>();
}

// Column-0 texts of the list's root rows, in row order. For the contractor list the last entry is
// the add row.
QStringList ListTexts(TVSTree* list) {
    QStringList texts;
    TreeModel* m = list->Model();
    for (int i = 0; i < m->RootNodeCount(); ++i)
        texts << m->OnGetText(*m->RootNode(i), 0);
    return texts;
}

} // namespace

// Each private slot is one QtTest case. init and cleanup run around every case, so each case
// starts with building A reset to the seeded works and no contractors.
class TestBuildFWorks : public QObject {
    Q_OBJECT
private:
    // Owns the test database for the whole run; released in cleanupTestCase.
    std::unique_ptr<TestDb> db;
    // INN of the managing organization; it also serves as the own contractor's org_PD_inn.
    QString inn;
    QString orgName;
    // guidA is the building every case works on; guidB is only the target of the building switch.
    QString guidA;
    QString guidB;
    // First contractor candidate (an organization of type 5 other than the managing one), with its
    // name as the list shows it.
    QString pdInn;
    QString pdName;
    // Second contractor candidate, used where a contractor must stay unlisted or marked deleted.
    QString pd2Inn;
    // Current year; every seeded and checked row uses it.
    int year = 0;

    // A new session on building A for each window. Cases may still set fields such as pick before
    // triggering actions.
    TestSession Session() {
        TestSession s;
        s.inn = inn;
        s.orgName = orgName;
        s.current = LoadBuilding(guidA);
        return s;
    }
    // Running count of statements seen by the monitor; cases compare it before and after an
    // action.
    int Statements() { return db->dm().monitor().sectionCount(); }
    // "deleted" of the contractor's row, or "none".
    QString FactOrg(const QString& pd) {
        // MAX over the matching rows yields NULL when there is none, which COALESCE turns into
        // 'none'.
        return GetSQLStrFmt(
            "SELECT COALESCE(MAX(deleted), 'none') FROM Fact_orgs WHERE year = %d AND org_UO_inn "
            "= %s AND HOUSEGUID = %s AND org_PD_inn = %s",
            {year, StrToSQL(inn), StrToSQL(guidA), StrToSQL(pd)});
    }
    // The 36 stored values of a measure, joined by "|".
    QString Stored(int measure) {
        // Column names in the order FV1_01..FV1_12, FV2_01..FV2_12, FS_01..FS_12; "%.2d" pads 3 to
        // "03". Section k of the result is column k, so FS_01 is section 24 and FS_05 is section
        // 28.
        QStringList columns;
        for (const char* part : {"FV1", "FV2", "FS"})
            for (int m = 1; m <= 12; ++m)
                columns << Format("%s_%.2d", {QString::fromLatin1(part), m});
        // org_PD_inn is compared with the organization's own INN, so only the own contractor's
        // works are read. A missing row gives 'none'.
        return GetSQLStrFmt(
            "SELECT COALESCE(MAX(CONCAT_WS('|', " + columns.join(", ") +
                ")), 'none') FROM Fact_works WHERE year = %d AND org_UO_inn = %s AND org_PD_inn = %s "
                "AND HOUSEGUID = %s AND measure_id = %d",
            {year, StrToSQL(inn), StrToSQL(inn), StrToSQL(guidA), measure});
    }
    // Opens the works of the organization itself.
    void OpenOwn(RegisterWindow<TdBuildFWorksForm>& w) { w.form.SetCurrFactOrg({0, inn, orgName}); }
    // Expands the row and the rows above it, as the user clicks down to it.
    void Expand(RegisterWindow<TdBuildFWorksForm>& w, TreeNode* n) {
        // Collects the node and its ancestors root first by prepending each parent.
        QList<TreeNode*> path;
        for (TreeNode* p = n; p; p = p->Parent())
            path.prepend(p);
        // Expands from the top down; processEvents after each step lets the expansion's work
        // finish before the next, deeper index is asked for.
        for (TreeNode* p : path) {
            w.form.VST1()->expand(w.model()->IndexOf(p));
            QApplication::processEvents();
        }
    }

private slots:
    void initTestCase() {
        // The Russian locale makes the window format "1 000,00" with a non-breaking space as the
        // group separator and a decimal comma, and makes typed text such as "20,25" parse.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // The first two buildings, ordered by GUID, that have a managing organization. inn and
        // orgName come from the first row only.
        QSqlQuery q =
            db->dm().query("SELECT B.org_UO_inn, B.HOUSEGUID, OG.org_name FROM Buildings B INNER JOIN "
                           "Organizations OG ON (OG.org_inn = B.org_UO_inn) WHERE B.org_UO_inn IS NOT "
                           "NULL ORDER BY B.HOUSEGUID LIMIT 2");
        QVERIFY(q.next());
        inn = q.value(0).toString();
        guidA = q.value(1).toString();
        orgName = q.value(2).toString();
        QVERIFY(q.next());
        guidB = q.value(1).toString();
        // The first two type-5 organizations by name, other than the managing one, become the
        // contractor candidates.
        QSqlQuery c =
            db->dm().query(Format("SELECT org_inn, org_name FROM Organizations WHERE org_inn <> %s AND "
                                  "otype_id = 5 ORDER BY org_name LIMIT 2",
                                  {StrToSQL(inn)}));
        QVERIFY(c.next());
        pdInn = c.value(0).toString();
        pdName = c.value(1).toString();
        QVERIFY(c.next());
        pd2Inn = c.value(0).toString();
        // Taken from the clock, so the seeded rows fall in the current year.
        year = QDate::currentDate().year();
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        // Clears queued answers and the history of shown messages, so history checks only see this
        // case's messages.
        MessageSeam::reset();
        const QString a = StrToSQL(guidA);
        // Removes every year's contractor and works rows of building A, so the first opening in a
        // case registers the organization anew.
        ExecSQLScript(Format("DELETE FROM Fact_orgs WHERE HOUSEGUID = %s", {a}));
        ExecSQLScript(Format("DELETE FROM Fact_works WHERE HOUSEGUID = %s", {a}));
        // Own works: measure 1 (facility 3) in months 3 and 4, measure 3 (facility 4) in month 3,
        // measure 17 (facility 13, below 12 and 10) in month 3.
        const QString head = Format("(%d, %s, %s, %s, ", {year, StrToSQL(inn), StrToSQL(inn), a});
        // Builds one VALUES tuple: year, UO inn, PD inn (both the own INN), guid, measure, 12 FV1
        // values, 12 zero FV2 values, then 12 FS values. For example, row(1, "0, 0, 4, 2, " +
        // zeros8, ...) stores FV1_03 = 4, FV1_04 = 2.
        auto row = [&](int measure, const QString& v1, const QString& fs) {
            return head + QString::number(measure) + ", " + v1 + ", " + QStringList(12, "0").join(", ") +
                   ", " + fs + ")";
        };
        // Pads a four-month prefix up to 12 values.
        const QString zeros8 = QStringList(8, "0").join(", ");
        ExecSQLScript(
            "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FV1_01, FV1_02, "
            "FV1_03, FV1_04, FV1_05, FV1_06, FV1_07, FV1_08, FV1_09, FV1_10, FV1_11, FV1_12, FV2_01, "
            "FV2_02, FV2_03, FV2_04, FV2_05, FV2_06, FV2_07, FV2_08, FV2_09, FV2_10, FV2_11, FV2_12, "
            "FS_01, FS_02, FS_03, FS_04, FS_05, FS_06, FS_07, FS_08, FS_09, FS_10, FS_11, FS_12) VALUES " +
            row(1, "0, 0, 4, 2, " + zeros8, "0, 0, 1000, 500, " + zeros8) + ", " +
            row(3, "0, 0, 10, 0, " + zeros8, "0, 0, 250.5, 0, " + zeros8) + ", " +
            row(17, "0, 0, 0, 0, " + zeros8, "0, 0, 7000, 0, " + zeros8));
    }
    void cleanup() {
        // Drops any insert failures a case installed, even when the case failed before removing
        // them.
        StopFailingInserts(*db, "Fact_orgs");
        StopFailingInserts(*db, "Fact_works");
        // Each answer a case queued must have been taken by a question; a leftover answer means an
        // expected question never came.
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // A building and year without contractors: the organization becomes its own contractor, listed
    // first; the add row is last. Opening again inserts nothing more.
    void firstOpeningRegistersTheOrganization() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        // The own row shows "name  [inn]" with two spaces, followed by the add row.
        QCOMPARE(ListTexts(w.form.VST2()),
                 (QStringList{orgName + "  [" + inn + "]", QStringLiteral("Добавить исполнителя")}));
        // The own row is written with deleted = 0.
        QCOMPARE(FactOrg(inn), QStringLiteral("0"));
        QCOMPARE(w.form.LBFactOrg()->text(), QStringLiteral("Исполнитель не выбран"));
        // No contractor is open yet, so the works tree is empty.
        QCOMPARE(w.model()->RootNodeCount(), 0);
        const int before = Statements();
        RegisterWindow<TdBuildFWorksForm> again(s);
        // A second window runs exactly one statement, so no second insert of the own row happens.
        QCOMPARE(Statements() - before, 1);
        QCOMPARE(ListTexts(again.form.VST2()).size(), 2);
    }

    // The organization's own row cannot be removed; a row of it marked deleted in stored data comes
    // back when the window opens, without a colliding insert, and again on a later opening.
    void ownRowStays() {
        // Seeds the own row already marked deleted, before any window opens.
        ExecSQLFmt("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn, deleted) VALUES (%d, %s, "
                   "%s, %s, 1)",
                   {year, StrToSQL(inn), StrToSQL(guidA), StrToSQL(inn)});
        TestSession s = Session();
        // Two openings: the first reactivates the row, the second must find it active and not
        // insert again.
        for (int opening = 0; opening < 2; ++opening) {
            RegisterWindow<TdBuildFWorksForm> w(s);
            // No message appears, so no duplicate-key error from an insert.
            QCOMPARE(MessageSeam::history().size(), 0);
            QCOMPARE(ListTexts(w.form.VST2()),
                     (QStringList{orgName + "  [" + inn + "]", QStringLiteral("Добавить исполнителя")}));
            QCOMPARE(FactOrg(inn), QStringLiteral("0"));
            TVSTree* list = w.form.VST2();
            // Focusing the own row must leave the delete action disabled.
            list->SetFocusedCell(list->Model()->RootNode(0), 0);
            QVERIFY(!w.Enabled(w.form.findChild<QAction*>("actFactOrgDel")));
        }
    }

    // Adding through the organization picker, removing with the question, adding the removed one
    // again (its row is reactivated), adding one already listed (only selected), and an add whose
    // statement fails (the list stays as it was).
    void addAndRemoveContractors() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        TVSTree* list = w.form.VST2();
        QAction* ins = w.form.findChild<QAction*>("actFactOrgIns");
        QAction* del = w.form.findChild<QAction*>("actFactOrgDel");
        // Both actions must also be reachable from the list's popup menu.
        QVERIFY(w.form.pmOrgs()->actions().contains(ins) && w.form.pmOrgs()->actions().contains(del));

        // Queues the organization the picker returns when the add action asks for one.
        PickOrgWhenAsked(pdInn);
        w.Trigger(ins);
        QCOMPARE(ListTexts(list), (QStringList{orgName + "  [" + inn + "]", pdName + "  [" + pdInn + "]",
                                               QStringLiteral("Добавить исполнителя")}));
        QCOMPARE(w.form.CurrFactOrgRec()->AOrgPDINN, pdInn);
        // The added contractor becomes the list's current record, at level 1.
        QCOMPARE(w.form.CurrFactOrgRec()->ALevel, quint16(1));
        QCOMPARE(FactOrg(pdInn), QStringLiteral("0"));

        // Answers Yes to the removal question that the delete action asks.
        MessageSeam::setNextAnswer(mrYes);
        QVERIFY(w.Enabled(del));
        w.Trigger(del);
        QCOMPARE(MessageSeam::history().last().text, "Удалить исполнителя " + pdName + "\r\nиз перечня?");
        QCOMPARE(ListTexts(list).size(), 2);
        // Removal sets deleted = 1 rather than deleting the row; the count of 2 below confirms the
        // row stayed.
        QCOMPARE(FactOrg(pdInn), QStringLiteral("1"));

        PickOrgWhenAsked(pdInn);
        w.Trigger(ins);
        // Adding the removed contractor again flips deleted back to 0. The count stays 2, so no
        // new row is inserted.
        QCOMPARE(FactOrg(pdInn), QStringLiteral("0"));
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM Fact_orgs WHERE HOUSEGUID = %s", {StrToSQL(guidA)}), 2);
        QCOMPARE(ListTexts(list).size(), 3);

        // Already listed: its row is selected, nothing is written.
        list->SetFocusedCell(list->Model()->RootNode(2), 0);
        PickOrgWhenAsked(inn);
        int before = Statements();
        w.Trigger(ins);
        QCOMPARE(w.form.CurrFactOrgRec()->AOrgPDINN, inn);
        QCOMPARE(ListTexts(list).size(), 3);
        // Up to three statements are allowed for the picker's own queries; the unchanged row count
        // shows nothing was written.
        QVERIFY(Statements() - before <= 3); // only the picker's own queries
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM Fact_orgs WHERE HOUSEGUID = %s", {StrToSQL(guidA)}), 2);

        // A failing add.
        const QStringList shown = ListTexts(list);
        // The condition "1 = 1" makes every insert into Fact_orgs fail.
        FailInserts(*db, "Fact_orgs", "1 = 1");
        PickOrgWhenAsked(pd2Inn);
        // OK answers the error message the failed add shows.
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(ins);
        // The error text comes from the injected failure, so the failure reached the user.
        QVERIFY(MessageSeam::history().last().text.contains("refused by test"));
        QCOMPARE(ListTexts(list), shown);
        // No row exists for the second contractor after the refused insert.
        QCOMPARE(FactOrg(pd2Inn), QStringLiteral("none"));

        // The add row cannot be removed.
        list->SetFocusedCell(list->Model()->RootNode(2), 0);
        QVERIFY(!w.Enabled(del));
    }

    // Opening a contractor runs one query for all totals; a group's total is exactly the works
    // below it (facility 1 does not count ",10,12,13,"); measures are read on first expansion only.
    void totalsAndMeasuresOnDemand() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        TreeModel* m = w.model();
        int before = Statements();
        // Opening the contractor loads all group totals with a single statement.
        OpenOwn(w);
        QCOMPARE(Statements() - before, 1);
        QCOMPARE(w.form.LBFactOrg()->text(), orgName);
        // Five top-level facilities in the demo data for this building.
        QCOMPARE(m->RootNodeCount(), 5);
        // Measures are not read until their facility is expanded.
        QVERIFY(!Measure(m, 1));
        // Tab index is month minus one, as index 3 giving Month() == 4 below confirms.
        w.form.TS1()->setCurrentIndex(2); // March
        // Facility 3 holds measure 1 with 1000 in March.
        QCOMPARE(m->OnGetText(*Facility(m, 3), ColCosts),
                 QStringLiteral("1 000,00").replace(' ', QChar(0xA0)));
        // Facility 2 sums 1000 from measure 1 and 250.50 from measure 3: 1000 + 250.50 = 1250.50.
        QCOMPARE(m->OnGetText(*Facility(m, 2), ColCosts),
                 QStringLiteral("1 250,50").replace(' ', QChar(0xA0)));
        // Facility 1 shows the same 1250.50, so the 7000 of measure 17 (under 13, 12 and 10) is
        // not counted.
        QCOMPARE(m->OnGetText(*Facility(m, 1), ColCosts),
                 QStringLiteral("1 250,50").replace(' ', QChar(0xA0)));
        QCOMPARE(m->OnGetText(*Facility(m, 10), ColCosts),
                 QStringLiteral("7 000,00").replace(' ', QChar(0xA0)));
        QCOMPARE(m->OnGetText(*Facility(m, 12), ColCosts),
                 QStringLiteral("7 000,00").replace(' ', QChar(0xA0)));
        // A facility with no works shows an empty cell, not zero.
        QCOMPARE(m->OnGetText(*Facility(m, 6), ColCosts), QString());
        // Facility rows show no volume.
        QCOMPARE(m->OnGetText(*Facility(m, 3), ColVolume1), QString());

        before = Statements();
        Expand(w, Facility(m, 3));
        // The first expansion reads the facility's measures with exactly one statement.
        QCOMPARE(Statements() - before, 1);
        QCOMPARE(Facility(m, 3)->ChildCount(), 2);
        TreeNode* m1 = Measure(m, 1);
        QCOMPARE(m->OnGetText(*m1, ColVolume1), QStringLiteral("4"));
        // Price is costs divided by volume: 1000 / 4 = 250,00.
        QCOMPARE(m->OnGetText(*m1, ColPrice), QStringLiteral("250,00"));
        // Measure 1 has no second volume shown.
        QCOMPARE(m->OnGetText(*m1, ColVolume2), QString());
        // Measure rows are drawn in navy.
        QCOMPARE(m->OnGetTextColor(*m1, 0), QColor(0, 0, 128));
        w.form.VST1()->collapse(m->IndexOf(Facility(m, 3)));
        Expand(w, Facility(m, 3));
        // Collapsing and expanding again runs no further statement, and the child count shows no
        // measures were added twice.
        QCOMPARE(Statements() - before, 1);
        QCOMPARE(Facility(m, 3)->ChildCount(), 2);

        // Month tabs run no query.
        before = Statements();
        w.form.TS1()->setCurrentIndex(3);
        QCOMPARE(w.form.Month(), 4);
        // April: volume 2 and costs 500 from the seeded FV1_04 and FS_04.
        QCOMPARE(m->OnGetText(*m1, ColVolume1), QStringLiteral("2"));
        QCOMPARE(m->OnGetText(*Facility(m, 1), ColCosts), QStringLiteral("500,00"));
        w.form.TS1()->setCurrentIndex(0);
        // January has no works, so costs show empty.
        QCOMPARE(m->OnGetText(*m1, ColCosts), QString());
        // All month switching is served from loaded data.
        QCOMPARE(Statements(), before);
    }

    // Each row gives a measure, a column and whether that cell may be edited. The measures 1, 14
    // and 39 become reachable by expanding facilities 3, 9 and 24 in the case.
    void editableCells_data() {
        QTest::addColumn<int>("measure");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("editable");
        QTest::newRow("costs") << 1 << ColCosts << true;
        QTest::newRow("volume 1 with a unit") << 1 << ColVolume1 << true;
        QTest::newRow("volume 2 without a unit") << 1 << ColVolume2 << false;
        QTest::newRow("volume 2 with a unit") << 14 << ColVolume2 << true;
        QTest::newRow("price") << 1 << ColPrice << false;
        QTest::newRow("volume 1 without a unit") << 39 << ColVolume1 << false;
        QTest::newRow("costs without units") << 39 << ColCosts << true;
    }
    void editableCells() {
        QFETCH(int, measure);
        QFETCH(int, column);
        QFETCH(bool, editable);
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        for (int f : {3, 9, 24})
            Expand(w, Facility(m, f));
        // Asked through the form's static check, not by starting an editor.
        QCOMPARE(TdBuildFWorksForm::IsCellEditable(*Measure(m, measure), column), editable);
        // Facility rows are never editable, even in the costs column.
        QVERIFY(!TdBuildFWorksForm::IsCellEditable(*Facility(m, 3), ColCosts));
    }

    // Costs and volumes typed in the Russian form: the price follows, the month's totals of every
    // group above follow and equal the sum of their children, other months stay; text that is no
    // number is refused; Cancel brings everything back.
    // Beside the months: the plan of the building and year, what every contractor still listed
    // completed over the year (a removed one does not count), and what is left; facilities sum them
    // and follow the edits; "Отмена" puts them back.
    void planBesideCompletion() {
        const QString org = StrToSQL(inn);
        const QString a = StrToSQL(guidA);
        // Plan_works is not cleared by init, so this case clears it before and after itself.
        ExecSQLFmt("DELETE FROM Plan_works WHERE HOUSEGUID = %s", {a});
        // Plan volumes: measure 1 = 10, measure 2 = -1, measure 3 = 25, plus 99 for measure 1 in
        // the previous year, which must not count.
        ExecSQLFmt(
            "INSERT INTO Plan_works (year, org_UO_inn, HOUSEGUID, measure_id, PP, PV) VALUES (%d, %s, %s, "
            "1, 1, 10), (%d, %s, %s, 2, 1, -1), (%d, %s, %s, 3, 1, 25), (%d, %s, %s, 1, 1, 99)",
            {year, org, a, year, org, a, year, org, a, year - 1, org, a});
        // The first contractor is listed; the second is marked deleted, so its works must not
        // count.
        ExecSQLFmt(
            "INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn, deleted) VALUES (%d, %s, %s, "
            "%s, 0), (%d, %s, %s, %s, 1)",
            {year, org, a, StrToSQL(pdInn), year, org, a, StrToSQL(pd2Inn)});
        // In May the first contractor did 3 of measure 1, and the deleted one did 100.
        ExecSQLFmt(
            "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FV1_05) VALUES "
            "(%d, %s, %s, %s, 1, 3), (%d, %s, %s, %s, 1, 100)",
            {year, org, StrToSQL(pdInn), a, year, org, StrToSQL(pd2Inn), a});
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        auto texts = [&](TreeNode* n) {
            return QStringList{m->OnGetText(*n, ColPlanned), m->OnGetText(*n, ColDone),
                               m->OnGetText(*n, ColLeft)};
        };
        // Facility 3: planned 10 (measure 2's -1 adds nothing); done 4 + 2 own + 3 = 9; left 10 -
        // 9 = 1.
        QCOMPARE(texts(Facility(m, 3)), (QStringList{"10", "9", "1"}));
        // Facility 1: planned 10 + 25 = 35; done 9 + 10 (measure 3) = 19; left 35 - 19 = 16.
        QCOMPARE(texts(Facility(m, 1)), (QStringList{"35", "19", "16"}));
        Expand(w, Facility(m, 3));
        QCOMPARE(texts(Measure(m, 1)), (QStringList{"10", "9", "1"}));
        // A plan of -1 reads "по мере необходимости", with done and left empty.
        QCOMPARE(texts(Measure(m, 2)), (QStringList{"по мере необходимости", "", ""}));

        w.form.TS1()->setCurrentIndex(4); // May
        // Typing 3 into May's own volume gives done 9 + 3 = 12 and left 10 - 12 = -2.
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(m, 1), ColVolume1, "3"));
        QCOMPARE(texts(Measure(m, 1)), (QStringList{"10", "12", "-2"}));
        QCOMPARE(texts(Facility(m, 3)), (QStringList{"10", "12", "-2"}));
        // Facility 1 follows: done 19 + 3 = 22, left 35 - 22 = 13.
        QCOMPARE(texts(Facility(m, 1)), (QStringList{"35", "22", "13"}));

        // Yes confirms the cancel question; the plan columns return to their loaded values.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        QCOMPARE(texts(Measure(m, 1)), (QStringList{"10", "9", "1"}));
        QCOMPARE(texts(Facility(m, 1)), (QStringList{"35", "19", "16"}));
        ExecSQLFmt("DELETE FROM Plan_works WHERE HOUSEGUID = %s", {a});
    }

    void editsAndTotals() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        TVSTree* grid = w.form.VST1();
        Expand(w, Facility(m, 3));
        Expand(w, Facility(m, 4));
        // May has no seeded works, so every value there starts from the edits below.
        w.form.TS1()->setCurrentIndex(4); // May: nothing yet
        TreeNode* m2 = Measure(m, 2);
        QVERIFY(TypeIntoCell(grid, m2, ColCosts, "100"));
        // With costs but no volume, the May price stays empty.
        QCOMPARE(Rec(m2).AFC[5], Currency()); // no volume: no price
        QVERIFY(TypeIntoCell(grid, m2, ColVolume1, "3"));
        // 100 / 3 rounds to 33,33.
        QCOMPARE(m->OnGetText(*m2, ColPrice), QStringLiteral("33,33"));
        // Uses the Russian decimal comma.
        QVERIFY(TypeIntoCell(grid, Measure(m, 3), ColCosts, "20,25"));
        QVERIFY(w.form.UnSaved());
        // For each of facilities 3, 2 and 1 and every month, the group's costs equal the sum of
        // its direct children.
        for (int f : {3, 2, 1}) {
            TreeNode* g = Facility(m, f);
            for (int month = 1; month <= 12; ++month) {
                Currency sum;
                for (int i = 0; i < g->ChildCount(); ++i)
                    sum = sum + Rec(g->Child(i)).AFS[month];
                QCOMPARE(Rec(g).AFS[month], sum);
            }
        }
        // May: 100 + 20.25 = 120.25.
        QCOMPARE(Rec(Facility(m, 1)).AFS[5], Currency::fromDouble(120.25));
        // March is untouched at 1250.50.
        QCOMPARE(Rec(Facility(m, 1)).AFS[3], Currency::fromDouble(1250.5));
        // A changed total is bold in the costs column only.
        QVERIFY(m->OnIsBold(*Facility(m, 1), ColCosts));
        QVERIFY(!m->OnIsBold(*Facility(m, 1), 0));
        // Facility 10 has no edited works below it, so it is not bold.
        QVERIFY(!m->OnIsBold(*Facility(m, 10), ColCosts));
        w.form.TS1()->setCurrentIndex(2);
        // On the March tab the same total is not bold.
        QVERIFY(!m->OnIsBold(*Facility(m, 1), ColCosts)); // March did not change

        const QModelIndex cell = m->IndexOf(Measure(m, 1), ColCosts);
        // "1O00" contains a letter O, so setData throws and the stored March costs stay at 1000.
        QVERIFY_THROWS_EXCEPTION(EDomarixError, m->setData(cell, QStringLiteral("1O00")));
        QCOMPARE(Rec(Measure(m, 1)).AFS[3], Currency::fromDouble(1000));

        // Yes confirms the cancel; every May value, price included, returns to empty.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        QVERIFY(!w.form.UnSaved());
        QCOMPARE(Rec(Facility(m, 1)).AFS[5], Currency());
        QCOMPARE(Rec(m2).AFS[5], Currency());
        QCOMPARE(Rec(m2).AFC[5], Currency());
    }

    // Works of a facility the window does not list (facility 17, hidden, under group 10) count in the
    // group's totals; an edit in May changes May's totals by its difference and leaves March as
    // loaded, not bold.
    void totalsKeepHiddenFacilities() {
        // Measure 25 belongs to facility 17, which the window does not list, with 300 in March and
        // 40 in May.
        ExecSQLFmt(
            "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FS_03, FS_05) "
            "VALUES (%d, %s, %s, %s, 25, 300, 40)",
            {year, StrToSQL(inn), StrToSQL(inn), StrToSQL(guidA)});
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        QVERIFY(!Facility(m, 17));
        // Switches the tab, then reads the facility's costs with non-breaking spaces turned into
        // plain ones.
        const auto costs = [&](int facility, int monthTab) {
            w.form.TS1()->setCurrentIndex(monthTab);
            return m->OnGetText(*Facility(m, facility), ColCosts).replace(QChar(0xA0), u' ');
        };
        // March: 7000 + 300 = 7300.
        QCOMPARE(costs(10, 2), QStringLiteral("7 300,00"));
        QCOMPARE(costs(10, 4), QStringLiteral("40,00"));
        Expand(w, Facility(m, 10));
        Expand(w, Facility(m, 12));
        Expand(w, Facility(m, 13));
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(m, 17), ColCosts, "5"));
        // Facility 12 shows only the 5 just typed, so measure 25 lies outside it.
        QCOMPARE(costs(12, 4), QStringLiteral("5,00"));
        // Facility 10 in May: 40 from the hidden facility + 5 = 45.
        QCOMPARE(costs(10, 4), QStringLiteral("45,00"));
        QCOMPARE(costs(10, 2), QStringLiteral("7 300,00"));
        // The last costs call left the March tab selected, so this checks March.
        QVERIFY(!m->OnIsBold(*Facility(m, 10), ColCosts));
    }

    // Saving writes all 36 values of each changed measure, one statement a measure, and nothing for
    // the others; a statement failing midway keeps the failing measure's stored works, and the
    // failing measure and those after it stay changed.
    void savePerMeasure() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        TVSTree* grid = w.form.VST1();
        // Expands the facilities holding measures 1, 17 and 37 so their cells can be typed into.
        Expand(w, Facility(m, 3));
        Expand(w, Facility(m, 13));
        Expand(w, Facility(m, 23));
        w.form.TS1()->setCurrentIndex(4);
        QVERIFY(TypeIntoCell(grid, Measure(m, 1), ColCosts, "12,5"));
        QVERIFY(TypeIntoCell(grid, Measure(m, 17), ColVolume1, "2"));
        QVERIFY(TypeIntoCell(grid, Measure(m, 37), ColCosts, "99"));
        // Refuses inserts for measure 17 only.
        FailInserts(*db, "Fact_works", "NEW.measure_id = 17");
        MessageSeam::setNextAnswer(mrOk);
        // Taken before the save, to show later that the refused write changed nothing.
        const QString stored17 = Stored(17);
        int before = Statements();
        w.Trigger(w.form.actSave());
        // One statement for measure 1 and one refused for 17; none follows for 37.
        QCOMPARE(Statements() - before, 2); // measure 1 written, 17 refused
        QVERIFY(MessageSeam::history().last().text.contains("refused by test"));
        // Stored values come back with four decimals.
        const QString zeros8 = QStringList(8, "0.0000").join("|");
        const QString zeros12 = QStringList(12, "0.0000").join("|");
        // Measure 1 keeps its seeded FV1 and March/April FS, plus 12.5 in FS_05.
        QCOMPARE(Stored(1), "0.0000|0.0000|4.0000|2.0000|" + zeros8 + "|" + zeros12 +
                                "|0.0000|0.0000|1000.0000|500.0000|12.5000|" +
                                QStringList(7, "0.0000").join("|"));
        // Only the measure written successfully loses its changed flag.
        QVERIFY(!Rec(Measure(m, 1)).AChanged);
        QVERIFY(Rec(Measure(m, 17)).AChanged);
        QVERIFY(Rec(Measure(m, 37)).AChanged);
        QCOMPARE(Stored(17), stored17); // the refused write left the stored works
        // Measure 37 was never written.
        QCOMPARE(Stored(37), QStringLiteral("none"));
        QVERIFY(w.form.UnSaved());

        StopFailingInserts(*db, "Fact_works");
        before = Statements();
        w.Trigger(w.form.actSave());
        // The retry writes 17 and 37 only; measure 1 is not written again.
        QCOMPARE(Statements() - before, 2);
        // FV1_05 (section 4) holds the 2 typed for May.
        QVERIFY(Stored(17).startsWith("0.0000|0.0000|0.0000|0.0000|2.0000|"));
        // The March costs of 7000 seeded for measure 17 are kept in the rewrite.
        QVERIFY(Stored(17).contains("|7000.0000|"));
        QVERIFY(!w.form.UnSaved());
        QVERIFY(!m->OnIsBold(*Facility(m, 10), ColCosts));
    }

    // A save the server refuses part of, then "Отмена": the rows written keep their stored values,
    // and so do the facilities above them (costs and the year's completed volume); only the refused
    // change is undone.
    void cancelAfterAPartialSaveShowsWhatIsStored() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        TVSTree* grid = w.form.VST1();
        Expand(w, Facility(m, 3));
        Expand(w, Facility(m, 4));
        w.form.TS1()->setCurrentIndex(4); // May
        // The facility's completed volume before the edits, for the comparison after cancel.
        const Currency done1 = Rec(Facility(m, 1)).ADone;
        QVERIFY(TypeIntoCell(grid, Measure(m, 1), ColCosts, "12,5"));
        QVERIFY(TypeIntoCell(grid, Measure(m, 1), ColVolume1, "2,5"));
        QVERIFY(TypeIntoCell(grid, Measure(m, 3), ColCosts, "40"));
        // Refuses inserts for measure 3, so only measure 1 is stored.
        FailInserts(*db, "Fact_works", "NEW.measure_id = 3");
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        StopFailingInserts(*db, "Fact_works");
        QVERIFY(Stored(1).contains("|2.5000|")); // measure 1 written, 3 refused
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        // Facility 3 keeps the 12.5 that was written.
        QCOMPARE(Rec(Facility(m, 3)).AFS[5], Currency::fromDouble(12.5));
        // Facility 4's refused 40 is undone.
        QCOMPARE(Rec(Facility(m, 4)).AFS[5], Currency());
        // Facility 1 shows 12.5, not 12.5 + 40.
        QCOMPARE(Rec(Facility(m, 1)).AFS[5], Currency::fromDouble(12.5));
        QCOMPARE(Rec(Facility(m, 1)).ADone, done1 + Currency::fromDouble(2.5));
        // Measure 1's done: 4 + 2 seeded + 2.5 typed = 8,5.
        QCOMPARE(m->OnGetText(*Measure(m, 1), ColDone), QStringLiteral("8,5"));
        QVERIFY(!m->OnIsBold(*Facility(m, 1), ColCosts));
    }

    void switchContractorWithUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("costs");
        // Each row gives the answer to the save question, whether the switch happens, and the
        // FS_01 value stored afterwards.
        QTest::newRow("yes saves first") << int(mrYes) << true << "55.0000";
        QTest::newRow("no drops the changes") << int(mrNo) << true << "0.0000";
        QTest::newRow("cancel stays") << int(mrCancel) << false << "0.0000";
    }
    void switchContractorWithUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, switched);
        QFETCH(QString, costs);
        // Lists the first contractor so the window can switch to it.
        ExecSQLScript(
            Format("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES (%d, %s, %s, %s)",
                   {year, StrToSQL(inn), StrToSQL(guidA), StrToSQL(pdInn)}));
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        Expand(w, Facility(w.model(), 3));
        // No tab is chosen, so the edit lands in FS_01 (section 24 below), the month of tab index
        // 0.
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(w.model(), 1), ColCosts, "55"));
        MessageSeam::setNextAnswer(answer);
        // Switching directly, not through the list, still asks about unsaved changes.
        w.form.SetCurrFactOrg({1, pdInn, pdName});
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().first().text,
                 "Сохранить изменения в отчете о выполненных работах?\r\n" + BuildAddrText(s.current) + "?");
        // Only Yes writes 55; No and Cancel leave the seeded 0.
        QCOMPARE(Stored(1).section('|', 24, 24), costs);
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, switched ? pdInn : inn);
        QCOMPARE(w.form.LBFactOrg()->text(), switched ? pdName : orgName);
        QCOMPARE(w.form.UnSaved(), !switched);
        // Measure nodes stay only when the window keeps the old contractor.
        QCOMPARE(bool(Measure(w.model(), 1)), !switched);
    }

    // Removing a contractor that another user removed meanwhile: the user is told and its row goes;
    // the works typed for the open contractor and not saved stay (no reload throws them away) and
    // are stored by the next save.
    void goneContractorKeepsUnsavedWorks() {
        // Lists both the own row and the first contractor.
        ExecSQLScript(
            Format("INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES (%d, %s, %s, "
                   "%s), (%d, %s, %s, %s)",
                   {year, StrToSQL(inn), StrToSQL(guidA), StrToSQL(inn), year, StrToSQL(inn), StrToSQL(guidA),
                    StrToSQL(pdInn)}));
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        TreeModel* m = w.model();
        Expand(w, Facility(m, 3));
        w.form.TS1()->setCurrentIndex(4); // May
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(m, 1), ColCosts, "55"));
        // A second connection removes the first contractor's row behind the window.
        OtherUser other(*db);
        QVERIFY2(
            other.exec(Format("DELETE FROM Fact_orgs WHERE year = %d AND HOUSEGUID = %s AND org_PD_inn = %s",
                              {year, StrToSQL(guidA), StrToSQL(pdInn)})),
            qPrintable(other.error()));
        TVSTree* list = w.form.VST2();
        // Focuses the first contractor's row in the list.
        list->SetFocusedCell(
            FindNode<TFactOrgRec>(list->Model(), [&](const TFactOrgRec& r) { return r.AOrgPDINN == pdInn; }),
            0);
        // Yes to the removal question, then OK to the not-found message.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        w.Trigger(w.form.findChild<QAction*>("actFactOrgDel"));
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Запись не найдена в базе данных (возможно, она удалена)."));
        // What the window does once the command has ended.
        QCoreApplication::processEvents();
        // A second pass also handles events posted during the first.
        QCoreApplication::processEvents();
        QCOMPARE(ListTexts(list),
                 (QStringList{orgName + "  [" + inn + "]", QStringLiteral("Добавить исполнителя")}));
        QVERIFY(w.form.UnSaved());
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, inn);
        QVERIFY(Measure(m, 1));
        QCOMPARE(Rec(Measure(m, 1)).AFS[5], Currency::fromDouble(55));
        w.Trigger(w.form.actSave());
        // Section 28 is FS_05, so the May costs were saved by the next save.
        QCOMPARE(Stored(1).section('|', 28, 28), QStringLiteral("55.0000"));
    }

    // One click on a contractor opens it; one on the add row adds nothing. A click that the user
    // cancels at the unsaved-changes question leaves the open contractor highlighted.
    void singleClickOpensAContractor() {
        // Lists the own organization and the first contractor, so with the add row the list has
        // three rows.
        for (const QString& contractor : {inn, pdInn})
            ExecSQLScript(Format(
                "INSERT INTO Fact_orgs (year, org_UO_inn, HOUSEGUID, org_PD_inn) VALUES (%d, %s, %s, %s)",
                {year, StrToSQL(inn), StrToSQL(guidA), StrToSQL(contractor)}));
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        TVSTree* list = w.form.VST2();
        // Clicks the centre of the row's rectangle in the list viewport.
        const auto click = [list](int row) {
            const QModelIndex index = list->Model()->IndexOf(list->Model()->RootNode(row), 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        };
        QCOMPARE(ListTexts(list).size(), 3);
        click(0);
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, inn);
        QCOMPARE(w.form.LBFactOrg()->text(), orgName);
        QVERIFY(w.model()->RootNodeCount() > 0);
        // Nothing is queued for the picker, and cleanup would catch an answer that was left
        // unused.
        click(2); // the add row
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, inn);
        QCOMPARE(ListTexts(list).size(), 3);

        Expand(w, Facility(w.model(), 3));
        QVERIFY(TypeIntoCell(w.form.VST1(), Measure(w.model(), 1), ColCosts, "55"));
        // Cancel at the unsaved-changes question keeps the own contractor open.
        MessageSeam::setNextAnswer(mrCancel);
        click(1);
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, inn);
        // The list's current record also stays on the own row.
        QCOMPARE(w.form.CurrFactOrgRec()->AOrgPDINN, inn);
        // No drops the changes and switches to the contractor.
        MessageSeam::setNextAnswer(mrNo);
        click(1);
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, pdInn);
        QCOMPARE(w.form.LBFactOrg()->text(), pdName);
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // A building switch closes the contractor and lists the contractors of the other building.
    void buildingSwitchResetsContractor() {
        TestSession s = Session();
        RegisterWindow<TdBuildFWorksForm> w(s);
        OpenOwn(w);
        // The building returned when actGetBuild asks for one.
        s.pick = LoadBuilding(guidB);
        w.Trigger(w.form.actGetBuild());
        // No question appears, because nothing was edited.
        QVERIFY(MessageSeam::history().isEmpty());
        QCOMPARE(w.form.CurrFactOrg().AOrgPDINN, QString());
        QCOMPARE(w.form.LBFactOrg()->text(), QStringLiteral("Исполнитель не выбран"));
        QCOMPARE(w.model()->RootNodeCount(), 0);
        // The last list row, at level 2, is the add row for the new building.
        QCOMPARE(w.form.VST2()
                     ->Model()
                     ->RootNode(w.form.VST2()->Model()->RootNodeCount() - 1)
                     ->Rec<TFactOrgRec>()
                     .ALevel,
                 quint16(2));
    }
};

// Expands to a main() that runs the test class; the moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_MAIN(TestBuildFWorks)
#include "TestBuildFWorks.moc"
