/*
 * A Qt Test suite that drives the bad-works register form against a demo test database and checks
 * the tree model, the database rows, the message history and the scan-transfer calls after each
 * command. The suite loads the database and three building GUIDs once. Before each test, init
 * resets the message and scan seams and reseeds three findings for one INN: two in 2024 and one in
 * 2023, linked to buildings. Each test opens a RegisterWindow for a TestSession, queues message
 * answers or modal handlers, and then triggers form actions. Tests that use the portal replace the
 * scan transfer with callbacks or with the real upload and delete functions.
 */
#include "BadWorkRec.h"
#include "FileDialogSeam.h"
#include "FormOnce.h"
#include "Format.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "OtherUser.h"
#include "PortalFilesFixture.h"
#include "RegisterHarness.h"
#include "ScanTransfer.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "VSTDateBox.h"
#include "VSTMemoBox.h"
#include "dBadWorks.h"
#include "eBadWork.h"
#include "eStrPrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

class TestBadWorks : public QObject {
    Q_OBJECT
private:
    // Owns the test database for the whole run; cleanupTestCase releases it.
    std::unique_ptr<TestDb> db;
    // Every seeded row and every cleanup DELETE uses this INN, so the tests touch only this
    // organisation's findings and notes.
    QString inn = QStringLiteral("0456789012");
    // Filled once by initTestCase from the same address ordering the tree uses for building rows.
    QStringList guids; // three buildings in address order
    // Both ids are reassigned by init before every test, because the rows are deleted and inserted
    // again.
    int idWithFile = 0;
    int idPlain = 0;

    // The session opens the register on 2024 for the seeded INN; tests change the year or INN on
    // the copy before building the window.
    TestSession Session() {
        TestSession s;
        s.inn = inn;
        s.year = 2024;
        return s;
    }
    // Inserts a finding with the fixed name 'Акт', number '12', size 100 and adm_case 1, and
    // returns its new id. With a file name it also sets a fixed GUID and the 'pdf' extension, so
    // the portal name expected later is "11111111-2222-3333-4444-555555555555.pdf". Without one
    // those fields get StrToSQL of an empty string.
    int AddFinding(const QString& date, const QString& note, const QString& fileName = {}) {
        return int(ExecSQLInsert(Format(
            "INSERT INTO Bad_works (org_INN, doc_name, doc_num, doc_date, doc_note, doc_guid, file_name, "
            "file_ext, file_size, adm_case) VALUES (%s, 'Акт', '12', %s, %s, %s, %s, %s, 100, 1)",
            {StrToSQL(inn), StrToSQL(date), StrToSQL(note),
             StrToSQL(fileName.isEmpty() ? QString()
                                         : QStringLiteral("11111111-2222-3333-4444-555555555555")),
             StrToSQL(fileName), StrToSQL(fileName.isEmpty() ? QString() : QStringLiteral("pdf"))})));
    }
    // Writes a row straight into the join table, bypassing the form, to seed the links the form
    // must load.
    void Link(int id, const QString& guid) {
        ExecSQLFmt("INSERT INTO Bworks_builds (bwork_id, HOUSEGUID) VALUES (%d, %s)", {id, StrToSQL(guid)});
    }
    // Counts link rows in the database, so tests can check what was written independently of the
    // tree.
    int Links(int id) { return GetSQLIntFmt("SELECT COUNT(*) FROM Bworks_builds WHERE bwork_id = %d", {id}); }
    // Building rows carry their finding's ABWorkID too, as checked in loadsFindingsWithBuildings,
    // so the ALevel == 0 test picks the finding row. Tests treat a null result as "not in the
    // tree".
    TreeNode* Finding(TreeModel* m, int id) {
        return FindNode<TBadWorkRec>(
            m, [id](const TBadWorkRec& r) { return r.ALevel == 0 && r.ABWorkID == id; });
    }
    // Ctrl+A followed by Delete clears the field first, so the typed text replaces the old value
    // instead of being appended (for example "12" becomes "13", not "1213").
    static void SetText(QWidget* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        TypeText(box, text);
    }

private slots:
    void initTestCase() {
        // Set before any form is built; the expected captions and dates such as "10.05.2024" are
        // written for this locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // Demo content supplies the Buildings rows that the links point at.
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QSqlQuery q =
            db->dm().query("SELECT HOUSEGUID FROM Buildings ORDER BY addr_town, addr_street, addr_ord, "
                           "addr_build LIMIT 3");
        while (q.next())
            guids << q.value(0).toString();
        // Stops the run at once if the demo data has fewer than three buildings, since every test
        // indexes guids[0..2].
        QCOMPARE(guids.size(), 3);
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        // Clears queued answers and history, and removes any scan transfer a previous test
        // installed; attachedFile relies on starting with no transfer.
        MessageSeam::reset();
        SetScanTransfer({});
        ExecSQLFmt("DELETE FROM Bad_works WHERE org_INN = %s", {StrToSQL(inn)});
        ExecSQLFmt("DELETE FROM Rep_notes WHERE org_inn = %s", {StrToSQL(inn)});
        // Seeds two 2024 findings with different dates, to check newest-first order, plus one 2023
        // finding that the default year must hide. Only the first one has a file, and its name
        // contains a quote to exercise SQL quoting.
        idWithFile = AddFinding("2024-05-10", "Протечка кровли", "Акт 'кровля'");
        idPlain = AddFinding("2024-03-01", "Мусор");
        AddFinding("2023-12-31", "Прошлый год");
        // Linked in reverse address order (guids[2] before guids[0]), so the tree order checked
        // later comes from sorting and not from insertion order.
        Link(idWithFile, guids[2]);
        Link(idWithFile, guids[0]);
        Link(idPlain, guids[1]);
    }
    // Every answer queued in MessageSeam must have been used, so an expected dialog that never
    // appeared fails the test.
    void cleanup() { QCOMPARE(MessageSeam::pendingAnswers(), 0); }

    // The findings of the year, newest first, with their buildings in address order: two
    // statements for the whole tree.
    void loadsFindingsWithBuildings() {
        TestSession s = Session();
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdBadWorksForm> w(s);
        // Measured from before the window is built, so only the statements issued by its initial
        // load are counted.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 2);
        TreeModel* m = w.model();
        // Two roots: the 2023 finding is outside the session year.
        QCOMPARE(m->RootNodeCount(), 2);
        TreeNode* first = m->RootNode(0);
        QCOMPARE(m->OnGetText(*first, 0), QStringLiteral("Акт №12 от 10.05.2024"));
        QCOMPARE(m->OnGetText(*first, 1), QStringLiteral("Протечка кровли"));
        QCOMPARE(m->OnGetText(*first, 2), QStringLiteral("+"));
        QCOMPARE(m->OnGetText(*first, 3), QString());
        // Column 4 joins the stored file name and extension with a dot.
        QCOMPARE(m->OnGetText(*first, 4), QStringLiteral("Акт 'кровля'.pdf"));
        QCOMPARE(m->OnGetBackground(*first, 1), QColor(234, 244, 251));
        QCOMPARE(first->ChildCount(), 2);
        // The children come in address order: guids[0] first even though it was linked second.
        QCOMPARE(m->OnGetText(*first->Child(0), 0), BuildAddrText(LoadBuilding(guids[0])));
        QCOMPARE(m->OnGetText(*first->Child(1), 0), BuildAddrText(LoadBuilding(guids[2])));
        QCOMPARE(m->OnGetText(*first->Child(0), 1), QString());
        QCOMPARE(first->Child(0)->Rec<TBadWorkRec>().ABWorkID, idWithFile);
        QCOMPARE(m->RootNode(1)->ChildCount(), 1);
        // Changing the year reloads the tree, which now holds only the 2023 finding.
        w.form.SetCurrYear(2023);
        QCOMPARE(m->RootNodeCount(), 1);
        QCOMPARE(m->OnGetText(*m->RootNode(0), 1), QStringLiteral("Прошлый год"));
    }

    // A new finding: the editor's checks, then the building picker at once; cancelling it leaves
    // the finding without buildings.
    void addFinding() {
        TestSession s = Session();
        RegisterWindow<TdBadWorksForm> w(s);
        QStringList messages;
        QString caption;
        // The handler is registered before the action is triggered and runs when the editor opens
        // modally, so every edit below happens inside the modal loop.
        WhenModal<TeBadWorkForm>([&](TeBadWorkForm* f) {
            caption = f->windowTitle();
            QCOMPARE(f->edDocDate()->DateTime().date(), QDate::currentDate());
            // Four OK answers, one for each rejected OK below. Clearing the name, then the number,
            // then the date, and finally leaving the note empty produce the four messages in
            // order.
            MessageSeam::setNextAnswers({mrOk, mrOk, mrOk, mrOk});
            f->edDocName()->setCurrentText(QString());
            f->actOK()->trigger();
            f->edDocName()->setCurrentText(QStringLiteral("Предписание"));
            f->actOK()->trigger();
            f->edDocNum()->setText(QStringLiteral("7-П"));
            // The number is filled by now, so clearing the date makes the date check the only one
            // that fails.
            f->edDocDate()->clear();
            f->actOK()->trigger();
            f->edDocDate()->SetDateTime(QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
            f->actOK()->trigger();
            // History is read before the final OK, so the list holds just the four validation
            // messages.
            for (const auto& m : MessageSeam::history())
                messages << m.text;
            // The apostrophe checks that the note survives SQL quoting on insert.
            f->edDocNote()->setPlainText(QStringLiteral("Не убран снег у д'Арк"));
            // Checked eliminated stores 1; with adm_case 0 the CONCAT below yields the trailing
            // "10".
            f->edElim()->setChecked(true);
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actBWorkIns"));
        // The expected caption keeps its trailing space.
        QCOMPARE(caption, QStringLiteral("Факт выявления ненадлежащего качества услуг и работ "));
        QCOMPARE(messages, (QStringList{"Не введено наименование документа", "Не введен номер документа",
                                        "Не введена дата документа", "Не введено описание факта"}));
        // The picker ran exactly once, straight after saving; the session supplied no building,
        // which acts as a cancel.
        QCOMPARE(s.picks, 1);
        TreeModel* m = w.model();
        // The new 2024-06-01 finding is the newest of the year, so it becomes root 0 ahead of the
        // two seeded ones.
        QCOMPARE(m->RootNodeCount(), 3);
        const TBadWorkRec& added = m->RootNode(0)->Rec<TBadWorkRec>();
        // The form's current record is the new row itself, not a copy.
        QCOMPARE(w.form.CurrBadWorkRec(), &added);
        QCOMPARE(m->RootNode(0)->ChildCount(), 0);
        QCOMPARE(GetSQLStrFmt("SELECT doc_note FROM Bad_works WHERE bwork_id = %d", {added.ABWorkID}),
                 QStringLiteral("Не убран снег у д'Арк"));
        QCOMPARE(GetSQLStrFmt(
                     "SELECT CONCAT(org_INN, '/', doc_name, '/', doc_date, '/', eliminated, adm_case) FROM "
                     "Bad_works WHERE bwork_id = %d",
                     {added.ABWorkID}),
                 inn + QStringLiteral("/Предписание/2024-06-01/10"));
        QCOMPARE(Links(added.ABWorkID), 0);
    }

    // Linking a building: a new one is written and shown under the finding; one already linked
    // writes nothing.
    void linkBuildings() {
        TestSession s = Session();
        RegisterWindow<TdBadWorksForm> w(s);
        TreeModel* m = w.model();
        TreeNode* plain = Finding(m, idPlain);
        // Focuses the finding row, which enables linking.
        w.form.VST1()->SetFocusedCell(plain, 0);
        // guids[1] is already linked to this finding by init, so this pick is a duplicate.
        s.pick = LoadBuilding(guids[1]);
        int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.findChild<QAction*>("actBWorkBuildIns"));
        // The duplicate issues no statement, adds no child and keeps the selection on the finding.
        QCOMPARE(db->dm().monitor().sectionCount(), before);
        QCOMPARE(plain->ChildCount(), 1);
        QCOMPARE(w.form.VST1()->GetFirstSelected(), plain);

        // guids[0] is not linked yet, so this pick is written.
        s.pick = LoadBuilding(guids[0]);
        w.Trigger(w.form.findChild<QAction*>("actBWorkBuildIns"));
        QCOMPARE(Links(idPlain), 2);
        QCOMPARE(plain->ChildCount(), 2);
        // After the link the current record is the new building row, and its finding is expanded
        // to show it.
        QCOMPARE(w.form.CurrBadWorkRec()->ABuild.AHOUSEGUID, guids[0]);
        QVERIFY(w.form.VST1()->isExpanded(m->IndexOf(plain)));
        // A building row offers unlinking, not linking.
        QVERIFY(!w.Enabled(w.form.findChild<QAction*>("actBWorkBuildIns")));
        QVERIFY(w.Enabled(w.form.findChild<QAction*>("actBWorkBuildDel")));
    }

    // Unlinking a loaded building removes its link; after a reload it is gone.
    void unlinkBuilding() {
        TestSession s = Session();
        RegisterWindow<TdBadWorksForm> w(s);
        TreeNode* finding = Finding(w.model(), idWithFile);
        // Child(1) is guids[2], because children are sorted by address.
        w.form.VST1()->SetFocusedCell(finding->Child(1), 0);
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.findChild<QAction*>("actBWorkBuildDel"));
        // The confirmation text embeds the building's address between two CRLF-separated parts.
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Удалить здание %1\r\nиз списка обслуживаемых домов?")
                     .arg(BuildAddrText(LoadBuilding(guids[2]))));
        QCOMPARE(finding->ChildCount(), 1);
        QCOMPARE(Links(idWithFile), 1);
        // Switching away and back reloads from the database, so the single child left shows the
        // deletion persisted and not just the tree edit.
        w.form.SetCurrYear(2023);
        w.form.SetCurrYear(2024);
        QCOMPARE(Finding(w.model(), idWithFile)->ChildCount(), 1);
    }

    // "Изменить" and "Удалить" on a building row act on its finding; after the deletion every row
    // of the finding leaves the grid.
    void editAndDeleteFromABuildingRow() {
        TestSession s = Session();
        RegisterWindow<TdBadWorksForm> w(s);
        TreeModel* m = w.model();
        TreeNode* finding = Finding(m, idWithFile);
        // Focuses a building row, so both commands below must resolve to its parent finding.
        w.form.VST1()->SetFocusedCell(finding->Child(0), 0);
        WhenModal<TeBadWorkForm>([&](TeBadWorkForm* f) {
            QCOMPARE(f->edDocNote()->toPlainText(), QStringLiteral("Протечка кровли"));
            SetText(f->edDocNum(), QStringLiteral("13"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actBWorkEdt"));
        QCOMPARE(GetSQLStrFmt("SELECT doc_num FROM Bad_works WHERE bwork_id = %d", {idWithFile}),
                 QStringLiteral("13"));
        QCOMPARE(m->OnGetText(*finding, 0), QStringLiteral("Акт №13 от 10.05.2024"));
        // The building row's copy of the record also carries the new number.
        QCOMPARE(finding->Child(1)->Rec<TBadWorkRec>().ADocNum, QStringLiteral("13"));

        // The finding's scan goes with it.
        QStringList removed;
        // Only removal is exercised here: askFile returns nothing and upload fails, while remove
        // records the name and succeeds.
        SetScanTransfer({[] { return QString(); }, [](const QString&, TScanFile&) { return false; },
                         [&removed](const QString& name) {
                             removed << name;
                             return true;
                         }});
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actBWorkDel"));
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Удалить запись \"Протечка кровли\"?"));
        // The portal name is doc_guid plus the extension, not the user-visible file name.
        QCOMPARE(removed, QStringList{"11111111-2222-3333-4444-555555555555.pdf"});
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM Bad_works WHERE bwork_id = %d", {idWithFile}), 0);
        QCOMPARE(Links(idWithFile), 0);
        QCOMPARE(m->RootNodeCount(), 1);
        // TotalCount counts rows at every level: the remaining plain finding plus its one
        // building.
        QCOMPARE(m->TotalCount(), 2);
        QVERIFY(!Finding(m, idWithFile));
    }

    // A finding without a file offers attaching and not removing, with a file the reverse; the
    // file fields are written as the transfer reports them, quotes and all. Without a transfer
    // neither command is offered.
    void attachedFile() {
        TestSession s = Session();
        RegisterWindow<TdBadWorksForm> w(s);
        QAction* add = w.form.findChild<QAction*>("actBWorkFileAdd");
        QAction* del = w.form.findChild<QAction*>("actBWorkFileDel");
        TreeNode* plain = Finding(w.model(), idPlain);
        TreeNode* withFile = Finding(w.model(), idWithFile);
        w.form.VST1()->SetFocusedCell(plain, 0);
        // init installed no transfer, so neither file command is enabled even on a finding without
        // a file.
        QVERIFY(!w.Enabled(add) && !w.Enabled(del));

        QStringList removed;
        TScanTransfer transfer;
        // The stored fields come from the TScanFile that upload fills, not from this local path,
        // so "скан.PDF" never reaches the database.
        transfer.askFile = [] { return QStringLiteral("/tmp/скан.PDF"); };
        transfer.upload = [](const QString&, TScanFile& file) {
            file = {QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"), QStringLiteral("скан о'к"),
                    QStringLiteral("pdf"), 2048};
            return true;
        };
        transfer.remove = [&removed](const QString& name) {
            removed << name;
            return true;
        };
        SetScanTransfer(transfer);
        // A transfer is now set and the finding has no file, so only attaching is offered.
        QVERIFY(w.Enabled(add) && !w.Enabled(del));
        w.Trigger(add);
        QCOMPARE(GetSQLStrFmt(
                     "SELECT CONCAT(doc_guid, '|', file_name, '|', file_ext, '|', file_size) FROM Bad_works "
                     "WHERE bwork_id = %d",
                     {idPlain}),
                 QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee|скан о'к|pdf|2048"));
        QCOMPARE(w.model()->OnGetText(*plain, 4), QStringLiteral("скан о'к.pdf"));
        // After the upload the same row flips to offering only removal.
        QVERIFY(!w.Enabled(add) && w.Enabled(del));

        w.form.VST1()->SetFocusedCell(withFile, 0);
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(del);
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Удалить файл Акт 'кровля'.pdf с сервера?"));
        // The earlier attach never removed anything, so the list holds only this deletion's name.
        QCOMPARE(removed, QStringList{"11111111-2222-3333-4444-555555555555.pdf"});
        QCOMPARE(GetSQLStrFmt(
                     "SELECT CONCAT(doc_guid, '|', file_name, '|', file_ext, '|', file_size) FROM Bad_works "
                     "WHERE bwork_id = %d",
                     {idWithFile}),
                 QStringLiteral("|||0"));
        QCOMPARE(w.model()->OnGetText(*withFile, 4), QString());

        // A failed portal deletion leaves the database as it was.
        w.form.VST1()->SetFocusedCell(plain, 0);
        // A failing remove makes the deletion of the plain finding's new file a no-op in both the
        // database and the tree.
        transfer.remove = [](const QString&) { return false; };
        SetScanTransfer(transfer);
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(del);
        QCOMPARE(GetSQLStrFmt("SELECT file_name FROM Bad_works WHERE bwork_id = %d", {idPlain}),
                 QStringLiteral("скан о'к"));
        QCOMPARE(w.model()->OnGetText(*plain, 4), QStringLiteral("скан о'к.pdf"));

        // A finding that cannot take the uploaded file: the file is removed from the portal again.
        removed.clear();
        transfer.remove = [&removed](const QString& name) {
            removed << name;
            return true;
        };
        SetScanTransfer(transfer);
        w.form.VST1()->SetFocusedCell(withFile, 0);
        // Updates to Bad_works are made to fail only around this trigger and restored right after,
        // so the checks below can still read the table.
        FailUpdates(*db, QStringLiteral("Bad_works"), QStringLiteral("1"));
        // Answers the error box that the failed update raises.
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(add);
        StopFailingUpdates(*db, QStringLiteral("Bad_works"));
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        // The file just uploaded is removed again under the GUID that upload reported.
        QCOMPARE(removed, QStringList{"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee.pdf"});
        // This finding lost its file earlier in the test, so it stays empty after the failed
        // attach.
        QCOMPARE(GetSQLStrFmt("SELECT file_name FROM Bad_works WHERE bwork_id = %d", {idWithFile}),
                 QString());
        QCOMPARE(w.model()->OnGetText(*withFile, 4), QString());
    }

    // Each row runs the test once: two commands times three portal outcomes gives six cases.
    void scanRemovalHoldsNoTransaction_data() {
        QTest::addColumn<bool>("wholeFinding"); // "Удалить" rather than "Удалить прикрепленный файл"
        QTest::addColumn<int>("portal"); // 0 deletes the file, 1 refuses, 2 cannot be reached
        QTest::newRow("scan, deleted") << false << 0;
        QTest::newRow("scan, refused") << false << 1;
        QTest::newRow("scan, unreachable") << false << 2;
        QTest::newRow("finding, deleted") << true << 0;
        QTest::newRow("finding, refused") << true << 1;
        QTest::newRow("finding, unreachable") << true << 2;
    }
    // While the portal deletes a finding's scan, no transaction holds the finding (another user can
    // change it meanwhile) and the finding no longer points at the file, so no finding ever points
    // at a file the portal does not have. When the portal kept the file, the finding points at it
    // again and stays listed with it; when the file went, so does the finding (or its file fields).
    void scanRemovalHoldsNoTransaction() {
        QFETCH(bool, wholeFinding);
        QFETCH(int, portal);
        const QString guid = QStringLiteral("11111111-2222-3333-4444-555555555555");
        // A second database connection, standing for another user working while the portal call is
        // in progress.
        OtherUser other(*db);
        bool otherCouldWrite = false;
        QString guidDuringCall;
        QStringList asked;
        // The remove callback runs while the form waits on the portal. The other user's write and
        // read done here show whether the finding's row is locked and what it holds at that
        // moment.
        SetScanTransfer({[] { return QString(); }, [](const QString&, TScanFile&) { return false; },
                         [&](const QString& name) {
                             asked << name;
                             otherCouldWrite = other.exec(Format(
                                 "UPDATE Bad_works SET eliminated = 1 WHERE bwork_id = %d", {idWithFile}));
                             guidDuringCall = other.value(
                                 Format("SELECT doc_guid FROM Bad_works WHERE bwork_id = %d", {idWithFile}));
                             // Throwing stands for an unreachable portal; the form reports the
                             // error in a box that the second queued answer closes.
                             if (portal == 2)
                                 throw EDomarixError(QStringLiteral("Портал недоступен"));
                             return portal == 0;
                         }});
        TestSession s = Session();
        RegisterWindow<TdBadWorksForm> w(s);
        TreeNode* finding = Finding(w.model(), idWithFile);
        w.form.VST1()->SetFocusedCell(finding, 0);
        // The unreachable case needs a second answer for the error box; the other cases ask only
        // for confirmation.
        MessageSeam::setNextAnswers(portal == 2 ? QList<int>{mrYes, mrOk} : QList<int>{mrYes});
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(wholeFinding ? w.form.Action("actBWorkDel")
                               : w.form.findChild<QAction*>("actBWorkFileDel"));
        // The finding lets go of the file, then is deleted or takes the file back: one statement
        // each, no transaction around them.
        QCOMPARE(db->dm().monitor().sectionCount() - before, portal == 0 && !wholeFinding ? 1 : 2);
        QCOMPARE(asked, QStringList{guid + ".pdf"});
        QVERIFY2(otherCouldWrite, qPrintable(other.error()));
        QCOMPARE(guidDuringCall, QString());
        if (portal == 2)
            QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Портал недоступен."));

        // MAX over no rows is NULL, so COALESCE turns a deleted finding into the marker 'none'.
        const QString stored = GetSQLStrFmt(
            "SELECT COALESCE(MAX(CONCAT(doc_guid, '|', file_name, '|', file_ext, '|', file_size)), "
            "'none') FROM Bad_works WHERE bwork_id = %d",
            {idWithFile});
        if (portal != 0) {
            // The restored fields are exactly the seeded ones: GUID, name with its quote, pdf and
            // 100.
            QCOMPARE(stored, guid + "|Акт 'кровля'|pdf|100");
            QCOMPARE(Finding(w.model(), idWithFile), finding);
            QCOMPARE(w.model()->OnGetText(*finding, 4), QStringLiteral("Акт 'кровля'.pdf"));
            // The building rows get the GUID back as well, not only the finding row.
            QCOMPARE(finding->Child(0)->Rec<TBadWorkRec>().ADocGUID, guid);
        } else if (wholeFinding) {
            QCOMPARE(stored, QStringLiteral("none"));
            QVERIFY(!Finding(w.model(), idWithFile));
        } else {
            QCOMPARE(stored, QStringLiteral("|||0"));
            QCOMPARE(w.model()->OnGetText(*finding, 4), QString());
        }
        // The other user's change is kept in every case the finding is.
        if (stored != QStringLiteral("none"))
            QCOMPARE(GetSQLIntFmt("SELECT eliminated FROM Bad_works WHERE bwork_id = %d", {idWithFile}), 1);
    }

    // With the portal's file scripts: a scan named ".pdf" keeps its name, and the finding then takes
    // no second scan; deleting the finding deletes its scan on the portal, then the row; a portal
    // that keeps the scan keeps the finding with it.
    void scanOnThePortal() {
        // Starts the portal fixture; if it fails, the test stops with the fixture's error text.
        PortalFilesFixture portal;
        QString error;
        QVERIFY2(portal.start(*db, &error), qPrintable(error));
        // The real upload and delete functions are used, and the file dialog is fed through
        // FileDialogSeam before each attach.
        SetScanTransfer({[] { return AskOpenFileName(nullptr); }, UploadDocFile, DeleteDocFile});
        const QString org = PortalFilesFixture::DemoOrg;
        // A fresh finding without a file for the fixture's organisation, so attaching is enabled.
        const int id = int(ExecSQLInsert(
            Format("INSERT INTO Bad_works (org_INN, doc_name, doc_num, doc_date, doc_note, adm_case) VALUES "
                   "(%s, 'Акт', '7', '2024-06-01', 'Скан', 1)",
                   {StrToSQL(org)})));
        TestSession s = Session();
        s.inn = org;
        RegisterWindow<TdBadWorksForm> w(s);
        TreeNode* finding = Finding(w.model(), id);
        QVERIFY(finding);
        w.form.VST1()->SetFocusedCell(finding, 0);
        QAction* add = w.form.findChild<QAction*>("actBWorkFileAdd");
        QVERIFY(w.Enabled(add));
        // A 100-byte local file whose whole name is ".pdf", checking that a name that looks like a
        // bare extension is kept as the file name.
        FileDialogSeam::setNextFileName(portal.localFile(QStringLiteral(".pdf"), 100));
        w.Trigger(add);
        const TBadWorkRec& r = finding->Rec<TBadWorkRec>();
        QCOMPARE(r.AFileName, QStringLiteral(".pdf"));
        QCOMPARE(GetSQLStrFmt("SELECT file_name FROM Bad_works WHERE bwork_id = %d", {id}),
                 QStringLiteral(".pdf"));
        // Built the same way the form names the file on the portal: GUID, dot, extension.
        const QString serverName = r.ADocGUID + u'.' + r.AFileExt;
        QVERIFY(QFile::exists(portal.docPath(serverName)));
        // Once the file is stored, attaching is disabled, so the finding takes no second scan.
        QVERIFY(!w.Enabled(add));

        // A portal that refuses the deletion (another user's sign-in) or cannot be reached keeps the
        // file, and the finding keeps pointing at it.
        const QString shown = w.model()->OnGetText(*finding, 4);
        const auto keptWithItsFile = [&] {
            QVERIFY(QFile::exists(portal.docPath(serverName)));
            QCOMPARE(GetSQLStrFmt("SELECT doc_guid FROM Bad_works WHERE bwork_id = %d", {id}), r.ADocGUID);
            QCOMPARE(Finding(w.model(), id), finding);
            QCOMPARE(w.model()->OnGetText(*finding, 4), shown);
        };
        // Wrong credentials make the portal refuse the deletion; the correct sign-in is restored
        // straight after the trigger.
        PortalFilesFixture::signIn(QStringLiteral("user"), QStringLiteral("wrong"));
        MessageSeam::setNextAnswers({mrYes, mrOk});
        w.Trigger(w.form.Action("actBWorkDel"));
        PortalFilesFixture::signIn(QStringLiteral("user"), QStringLiteral("user"));
        // The prefix is compared exactly as the form spells it.
        QVERIFY(MessageSeam::history().last().text.startsWith(
            QStringLiteral("Удаление файла заверщилась неудачей")));
        keptWithItsFile();
        // Port 1 on loopback is used as an address the deletion cannot reach; the real URL is set
        // back afterwards.
        portal.link(QStringLiteral("http://127.0.0.1:1"));
        MessageSeam::setNextAnswers({mrYes, mrOk});
        w.Trigger(w.form.Action("actBWorkDel"));
        portal.link(portal.server->url());
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        keptWithItsFile();

        // A single answer: a successful deletion shows no error box, and cleanup would fail on a
        // leftover answer.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actBWorkDel"));
        QVERIFY(!QFile::exists(portal.docPath(serverName)));
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM Bad_works WHERE bwork_id = %d", {id}), 0);
        QVERIFY(!Finding(w.model(), id));
    }

    // "Примеч." right after opening edits the note of the year shown.
    void yearlyNote() {
        TestSession s = Session();
        // The register opens on 2023, so the note edited is the one for that year.
        s.year = 2023;
        RegisterWindow<TdBadWorksForm> w(s);
        QString caption, label;
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            caption = f->windowTitle();
            label = f->lbText()->text();
            f->edNote()->setText(QStringLiteral("Фактов не выявлено"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actNote"));
        QCOMPARE(caption, QStringLiteral("Примечание (на 2023 год)"));
        QCOMPARE(label, QStringLiteral("При отсутствии фактов, выводить текст:"));
        // The note is stored per organisation and year in Rep_notes under rep_id 3.
        QCOMPARE(
            GetSQLStrFmt("SELECT rep_text FROM Rep_notes WHERE year = 2023 AND org_inn = %s AND rep_id = 3",
                         {StrToSQL(inn)}),
            QStringLiteral("Фактов не выявлено"));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestBadWorks)
#include "TestBadWorks.moc"
