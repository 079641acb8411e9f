/*
 * Drives the building-organizations register window through the test harness against a demo
 * database. Each case opens a TdBuildOrgsForm on the first building, edits the organization cell
 * of functions through the lookup box, and checks both the tree model and the Serv_PD rows.
 * initTestCase picks two buildings and two catalogue organizations. It also installs an
 * organization picker that returns whatever pickInn holds, so Choose sets pickInn just before
 * clicking. init resets Serv_PD of both buildings to a fixed start before every case, and cleanup
 * lifts any injected insert failure and checks that every scripted message answer was used.
 */
#include "Format.h"
#include "MessageSeam.h"
#include "RegisterHarness.h"
#include "ServOrgRec.h"
#include "SqlMonitor.h"
#include "VSTLookupBox.h"
#include "dBuildOrgs.h"

#include <QToolButton>

namespace {

// Tree column holding the assigned organization; column 0 is the function name, which the tests
// expect to be read-only.
constexpr int ColOrg = 1;

// Searches the model for the node whose TServOrgRec has AServID equal to id; several checks use
// its result directly as a presence test.
TreeNode* Function(TreeModel* m, int id) {
    return FindNode<TServOrgRec>(m, [id](const TServOrgRec& r) { return r.AServID == id; });
}

} // namespace

class TestBuildOrgs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString guidA;
    QString guidB;
    QString orgX; // two organizations of the catalogue
    QString orgY;
    QString nameX;
    QString nameY;
    // What the organization picker returns next; empty: cancelled.
    QString pickInn;

    // MAX over no rows gives NULL, so COALESCE turns a building and function without an assignment
    // into the text "none" that the cases compare against.
    QString Stored(const QString& guid, int function) {
        return GetSQLStrFmt("SELECT COALESCE(MAX(org_PD_INN), 'none') FROM Serv_PD WHERE HOUSEGUID = %s AND "
                            "function_id = %d",
                            {StrToSQL(guid), function});
    }
    // Every case starts with building A as the session's current building, so the window opens on
    // it.
    TestSession Session() {
        TestSession s;
        s.current = LoadBuilding(guidA);
        return s;
    }
    // Opens the organization cell of a function, picks `inn` with the ellipsis button (or clears
    // with the minus button when empty) and presses Enter.
    void Choose(TVSTree* grid, TreeNode* node, const QString& inn) {
        // Focusing the cell may already start the editor, so EditNode is called only when it did
        // not.
        grid->SetFocusedCell(node, ColOrg);
        if (!grid->IsEditing())
            grid->EditNode(node, ColOrg);
        QVERIFY(grid->IsEditing());
        auto* box = qobject_cast<TVSTLookupBox*>(grid->ActiveEditor()->Control());
        QVERIFY(box);
        // Must be set before the click: the ellipsis button calls the picker installed in
        // initTestCase, which reads pickInn.
        pickInn = inn;
        (inn.isEmpty() ? box->ClearButton() : box->EllipsisButton())->click();
        // Enter has to end editing; the QVERIFY below fails the case otherwise.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!grid->IsEditing());
    }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // Ordering by GUID makes the two picked buildings the same on every run; both have a
        // management organization.
        QSqlQuery q = db->dm().query("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn IS NOT NULL "
                                     "ORDER BY HOUSEGUID LIMIT 2");
        QVERIFY(q.next());
        guidA = q.value(0).toString();
        QVERIFY(q.next());
        guidB = q.value(0).toString();
        // The two lowest INNs of the catalogue; orgX is also the organization init assigns to
        // function 11.
        q = db->dm().query("SELECT org_inn, org_name FROM Organizations ORDER BY org_inn LIMIT 2");
        QVERIFY(q.next());
        orgX = q.value(0).toString();
        nameX = q.value(1).toString();
        QVERIFY(q.next());
        orgY = q.value(0).toString();
        nameY = q.value(1).toString();
        // An empty pickInn makes the picker report a cancel (false); otherwise it returns the INN
        // and its catalogue name, so a picked name always equals nameX or nameY.
        SetVSTOrgPicker([this](const QString&, QString& inn, QString& name) {
            if (pickInn.isEmpty())
                return false;
            inn = pickInn;
            name = GetSQLStrFmt("SELECT org_name FROM Organizations WHERE org_inn = %s", {StrToSQL(inn)});
            return true;
        });
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        // Removes assignments of both buildings, so a save made in one case cannot leak into the
        // next.
        ExecSQLScript(
            Format("DELETE FROM Serv_PD WHERE HOUSEGUID IN (%s, %s)", {StrToSQL(guidA), StrToSQL(guidB)}));
        // Function 11 assigned to X; function 12 to an organization missing from the catalogue.
        ExecSQLScript(Format("INSERT INTO Serv_PD (HOUSEGUID, function_id, org_PD_INN) VALUES (%s, 11, %s), "
                             "(%s, 12, '0000000000')",
                             {StrToSQL(guidA), StrToSQL(orgX), StrToSQL(guidA)}));
    }
    void cleanup() {
        // Runs even when a case failed before removing its injected failure.
        StopFailingInserts(*db, "Serv_PD");
        // Every answer scripted with setNextAnswer must have been consumed by a message box.
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // Every level of the catalogue with the building's assignments in one statement; sections open;
    // assignments through the catalogue of organizations (one whose organization is missing shows
    // empty).
    void loadsCatalogueAndAssignments() {
        TestSession s = Session();
        // sectionCount counts statements sent; a difference of 1 proves the catalogue and the
        // assignments arrive in a single statement.
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdBuildOrgsForm> w(s);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        TreeModel* m = w.model();
        QCOMPARE(m->RootNodeCount(), 3);
        // Every row of Serv_functions appears in the tree, group nodes included.
        QCOMPARE(m->TotalCount(), GetSQLInt("SELECT COUNT(*) FROM Serv_functions"));
        QCOMPARE(m->OnGetText(*m->RootNode(0), 0), QStringLiteral("Управление многоквартирным домом"));
        // Function 31 hangs under function 3, so the tree follows the catalogue's hierarchy rather
        // than listing functions flat.
        QCOMPARE(Function(m, 31)->Parent(), Function(m, 3));
        QVERIFY(Function(m, 30));
        QVERIFY(w.form.VST1()->isExpanded(m->IndexOf(Function(m, 2))));
        QCOMPARE(m->OnGetText(*Function(m, 11), ColOrg), nameX);
        QCOMPARE(m->OnGetText(*Function(m, 12), ColOrg), QString());
        QVERIFY(TdBuildOrgsForm::IsCellEditable(*Function(m, 11), ColOrg));
        // The organization column is editable only for some functions: 30 is refused, column 0 of
        // 11 is refused, and EditNode agrees for function 1.
        QVERIFY(!TdBuildOrgsForm::IsCellEditable(*Function(m, 30), ColOrg));
        QVERIFY(!TdBuildOrgsForm::IsCellEditable(*Function(m, 11), 0));
        QVERIFY(!w.form.VST1()->EditNode(Function(m, 1), ColOrg));
    }

    // Assigning writes DELETE and INSERT; clearing only the DELETE; a function whose organization
    // was missing from the catalogue gets the new one.
    void assignClearAndSave() {
        TestSession s = Session();
        RegisterWindow<TdBuildOrgsForm> w(s);
        TreeModel* m = w.model();
        Choose(w.form.VST1(), Function(m, 21), orgY);
        Choose(w.form.VST1(), Function(m, 11), QString());
        Choose(w.form.VST1(), Function(m, 12), orgX);
        // A changed row is drawn bold in its name column.
        QVERIFY(m->OnIsBold(*Function(m, 21), 0));
        QCOMPARE(m->OnGetText(*Function(m, 21), ColOrg), nameY);
        QVERIFY(w.form.UnSaved());
        // Three rows are changed here: 21 newly assigned, 11 cleared and 12 reassigned.
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actSave());
        QCOMPARE(db->dm().monitor().sectionCount() - before, 3); // one statement a row
        QCOMPARE(Stored(guidA, 21), orgY);
        // A cleared function keeps no row, so Stored falls back to "none".
        QCOMPARE(Stored(guidA, 11), QStringLiteral("none"));
        QCOMPARE(Stored(guidA, 12), orgX);
        QVERIFY(!w.form.UnSaved());
        QVERIFY(!m->OnIsBold(*Function(m, 21), 0));
    }

    // Choosing the saved organization again: the row is no longer changed, the window stays
    // unsaved; Cancel brings the loaded organization back.
    void sameOrganizationAgainAndCancel() {
        TestSession s = Session();
        RegisterWindow<TdBuildOrgsForm> w(s);
        TreeModel* m = w.model();
        Choose(w.form.VST1(), Function(m, 11), orgY);
        QVERIFY(m->OnIsBold(*Function(m, 11), 0));
        // Choosing the loaded organization again clears the row's change mark, yet Save stays
        // enabled because the window's unsaved state is not reset by that.
        Choose(w.form.VST1(), Function(m, 11), orgX);
        QVERIFY(!m->OnIsBold(*Function(m, 11), 0));
        QVERIFY(w.Enabled(w.form.actSave()));
        Choose(w.form.VST1(), Function(m, 11), orgY);
        // Cancel asks for confirmation; mrYes accepts it.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        QCOMPARE(m->OnGetText(*Function(m, 11), ColOrg), nameX);
        QVERIFY(!w.form.UnSaved());
        QCOMPARE(Stored(guidA, 11), orgX);
    }

    // A refused insert for function 12 midway through a save: the earlier row is written and loses
    // its change mark, the refused row and the later one keep theirs, and the window stays
    // unsaved.
    void saveStopsAtTheFailingRow() {
        TestSession s = Session();
        RegisterWindow<TdBuildOrgsForm> w(s);
        TreeModel* m = w.model();
        // Function 12 has a stored organization, which a refused write keeps.
        for (int id : {11, 12, 22})
            Choose(w.form.VST1(), Function(m, id), orgY);
        // Only inserts of function 12 are refused by the server.
        FailInserts(*db, "Serv_PD", "NEW.function_id = 12");
        // Answers the error box shown for the failed save.
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        QCOMPARE(Stored(guidA, 11), orgY);
        // Function 12 still holds its value from init, so the refused write removed nothing
        // stored.
        QCOMPARE(Stored(guidA, 12), QStringLiteral("0000000000"));
        // Function 22 comes after the failing row and was never written.
        QCOMPARE(Stored(guidA, 22), QStringLiteral("none"));
        QVERIFY(!Function(m, 11)->Rec<TServOrgRec>().AChanged);
        QVERIFY(Function(m, 12)->Rec<TServOrgRec>().AChanged);
        QVERIFY(Function(m, 22)->Rec<TServOrgRec>().AChanged);
        QVERIFY(w.form.UnSaved());
    }

    // Switching the building reloads only the assignments, after the save question.
    void switchBuilding() {
        TestSession s = Session();
        RegisterWindow<TdBuildOrgsForm> w(s);
        Choose(w.form.VST1(), Function(w.model(), 21), orgY);
        // mrNo to the save question drops the edit of function 21 before the switch.
        MessageSeam::setNextAnswer(mrNo);
        s.pick = LoadBuilding(guidB);
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actGetBuild());
        // One statement: the assignments of building B are reloaded, the catalogue is not.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        QCOMPARE(w.form.CurrBuild().AHOUSEGUID, guidB);
        // Building B has no assignments after init, so function 21 shows empty.
        QCOMPARE(w.model()->OnGetText(*Function(w.model(), 21), ColOrg), QString());
        QCOMPARE(Stored(guidA, 21), QStringLiteral("none"));
        QVERIFY(!w.form.UnSaved());
    }
};

QTEST_MAIN(TestBuildOrgs)
#include "TestBuildOrgs.moc"
