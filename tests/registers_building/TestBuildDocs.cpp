// The document registers (building and organization documents) against the real portal server and
// a fresh demo database: groups and filtering, upload and deletion with their portal files, attaching
// to buildings, and the consistency of rows and files when the database or the portal fails.
#include "FileDialogSeam.h"
#include "Format.h"
#include "MessageSeam.h"
#include "PortalFilesFixture.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "dBuildDocs.h"
#include "dOrgDocs.h"

#include <QLabel>
#include <QMenu>
#include <QToolBar>

namespace {

// Tests drive the building and organization document forms through RegisterWindow and check every
// step against direct SQL counts and the portal's file area. initTestCase opens the demo database,
// starts the portal fixture and picks two buildings once. init and cleanup wrap each test, and
// cleanup fails any test that leaves a queued message answer or file name unused. Because of that,
// each test queues exactly the answers its dialogs will take. The SQL monitor's section count is
// used to assert how many statements a form issues.
constexpr int ColStatus = 4;
const QString Org = PortalFilesFixture::DemoOrg;

// Finds a document node in the model by its doc GUID, or returns null when the model holds none.
TreeNode* FindDoc(TreeModel* model, const QString& guid) {
    return FindNode<TDocRec>(model, [&guid](const TDocRec& r) { return r.ADocGUID == guid; });
}

} // namespace

class TestBuildDocs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    PortalFilesFixture portal;
    // Taken once when the object is built, so every test compares against the same current year.
    int year = QDate::currentDate().year();
    QString guidA; // two buildings of the organization
    QString guidB;

    TestSession Session(bool withBuilding = true) {
        TestSession s;
        s.inn = Org;
        s.year = year;
        if (withBuilding)
            s.current = LoadBuilding(guidA);
        return s;
    }
    // Reads the first column of the first row as an int; used for COUNT(*) queries.
    int Count(const QString& sql) { return db->value(sql).toInt(); }
    // Counts plain files in the organization's docs area on the portal, so a test can prove an
    // upload left no file behind.
    int DocFiles(const QString& org = Org) {
        return QDir(portal.areaPath(org + "/docs")).entryList(QDir::Files).size();
    }
    // Uploads a file into the selected group through the add command, answering the offer to attach
    // it to the current building with `attach` (NoAnswer: no offer expected).
    static constexpr int NoAnswer = -1;
    // Queues the file name and, unless NoAnswer, the reply to the attach offer before triggering
    // actDocAdd. If an answer was queued but the last message is not the attach offer, it returns
    // null. On success it clears the message history so later history checks start empty. NoAnswer
    // queues nothing, which keeps cleanup's pending-answer check at zero where no question comes.
    TreeNode* Add(RegisterWindow<TdBuildDocsForm>& w, const QString& name, qint64 size, int attach = mrNo) {
        FileDialogSeam::setNextFileName(portal.localFile(name, size));
        if (attach != NoAnswer)
            MessageSeam::setNextAnswer(attach);
        w.Trigger(w.form.Action("actDocAdd"));
        if (attach != NoAnswer) {
            if (MessageSeam::history().isEmpty() ||
                !MessageSeam::history().last().text.startsWith(QStringLiteral("Прикрепить документ ")))
                return nullptr;
            MessageSeam::reset();
        }
        return w.form.CurrDocNode();
    }

private slots:
    void initTestCase() {
        // The expected size and group-separator texts, such as "1,5 КБ", depend on this default
        // locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        QString error;
        QVERIFY2(portal.start(*db, &error), qPrintable(error));
        // Ordering by HOUSEGUID keeps guidA and guidB the same on every run; the two
        // QVERIFY(q.next()) calls require at least two buildings.
        QSqlQuery q = db->dm().query(
            "SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = '3519796527' ORDER BY HOUSEGUID LIMIT 2");
        QVERIFY(q.next());
        guidA = q.value(0).toString();
        QVERIFY(q.next());
        guidB = q.value(0).toString();
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        FileDialogSeam::reset();
        PortalFilesFixture::signIn("user", "user");
        portal.inn = Org;
    }
    void cleanup() {
        // Removes the failure hooks even when a test stopped before removing them itself; IF
        // EXISTS lets this run after tests that never created the trigger.
        StopFailingInserts(*db, "Documents");
        TestDb::adminExec(QStringLiteral("DROP TRIGGER IF EXISTS `%1`.`fail_doc_delete`").arg(db->name()));
        // A leftover queued answer or file name means a dialog the test expected never appeared.
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QCOMPARE(FileDialogSeam::pendingFileNames(), 0);
    }

    // Opening: one statement; the groups of type 1 in sections that stay open; no document is shown
    // until a group is selected, then exactly the group's documents of the year.
    void opensWithGroupsAndFilters() {
        TestSession s = Session(false);
        // The monitor counts statement sections, so the difference across construction is the
        // number of statements the form ran on opening.
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdBuildDocsForm> w(s);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        TreeModel* groups = w.form.VST2()->Model();
        QCOMPARE(groups->RootNodeCount(), 2);
        QCOMPARE(groups->RootNode(0)->ChildCount(), 2);
        QVERIFY(w.form.VST2()->isExpanded(groups->IndexOf(groups->RootNode(1))));
        QCOMPARE(VisibleRows(w.form.VST1()), 0);
        QVERIFY(!w.Enabled(w.form.Action("actDocAdd")));

        // Group 1 is a section node, so the add command stays disabled and the group label stays
        // empty.
        w.form.SelectDocGroup(1); // a section: nothing to add to
        QVERIFY(!w.Enabled(w.form.Action("actDocAdd")));
        QCOMPARE(w.form.LBDocGroup()->text(), QString());
        w.form.SelectDocGroup(2);
        QVERIFY(w.Enabled(w.form.Action("actDocAdd")));
        QCOMPARE(w.form.LBDocGroup()->text(), QStringLiteral("Годовой отчёт управляющей организации"));
        // The grid must show exactly the group's rows for the session's year, counted directly in
        // the table.
        QCOMPARE(VisibleRows(w.form.VST1()),
                 Count(Format("SELECT COUNT(*) FROM Documents WHERE org_inn = '3519796527' AND year = %d AND "
                              "dgroup_id = 2",
                              {year})));
        QVERIFY(VisibleRows(w.form.VST1()) > 0);
        // Without a building: no status, no attaching to it, attaching to all still offered.
        TreeNode* first = w.form.VST1()->GetFirstVisible();
        w.form.VST1()->SetFocusedCell(first, 0);
        // The session has no building, so the status column is empty and only the attach-to-all
        // commands are enabled.
        QCOMPARE(w.model()->OnGetText(*first, ColStatus), QString());
        QVERIFY(!w.Enabled(w.form.actDocAddDel()));
        QVERIFY(w.Enabled(w.form.actDocAddAll()));
        QVERIFY(w.Enabled(w.form.Action("actDocDel")));
        QStringList menu;
        for (QAction* a : w.form.pmBuildDoc()->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, (QStringList{"Добавить", "Удалить", "-", "Прикрепить/открепить к текущему дому", "-",
                                    "Прикрепить ко всем домам", "Открепить от всех домов"}));

        // Another year keeps the group and shows its documents of that year.
        w.form.SetCurrYear(year - 1);
        // The form writes the chosen year back into the session it was given.
        QCOMPARE(s.year, year - 1);
        QCOMPARE(VisibleRows(w.form.VST1()),
                 Count(Format("SELECT COUNT(*) FROM Documents WHERE org_inn = '3519796527' AND year = %d AND "
                              "dgroup_id = 2",
                              {year - 1})));
        QCOMPARE(w.form.CurrDocGroupRec()->ADGrID, 2);
    }

    // With a building the marks come with the documents: one statement on opening and on a year
    // switch, only the marks on a building switch; documents of another organization, year or kind
    // of group are not read.
    void marksComeWithTheDocuments() {
        // Takes two current-year documents from type 1 groups, ordered so the choice is stable.
        QSqlQuery q =
            db->dm().query(Format("SELECT DC.doc_guid FROM Documents DC INNER JOIN Doc_groups DG ON "
                                  "(DC.dgroup_id = DG.dgroup_id) WHERE DC.org_inn = %s AND DC.year = %d "
                                  "AND DG.dgroup_type = 1 ORDER BY DC.doc_guid LIMIT 2",
                                  {StrToSQL(Org), year}));
        QVERIFY(q.next());
        const QString marked = q.value(0).toString();
        QVERIFY(q.next());
        const QString unmarked = q.value(0).toString();
        // Clears any marks of both documents on both buildings, then marks only `marked` on guidA,
        // so the expected marks do not depend on the demo data.
        ExecSQLScript(Format("DELETE FROM Build_docs WHERE HOUSEGUID IN (%s, %s) AND doc_guid IN (%s, %s); "
                             "INSERT INTO Build_docs (HOUSEGUID, doc_guid) VALUES (%s, %s)",
                             {StrToSQL(guidA), StrToSQL(guidB), StrToSQL(marked), StrToSQL(unmarked),
                              StrToSQL(guidA), StrToSQL(marked)}));
        const int expected =
            Count(Format("SELECT COUNT(*) FROM Documents DC INNER JOIN Doc_groups DG ON "
                         "(DC.dgroup_id = DG.dgroup_id) WHERE DC.org_inn = %s AND DC.year = %d "
                         "AND DG.dgroup_type = 1",
                         {StrToSQL(Org), year}));
        TestSession s = Session();
        int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdBuildDocsForm> w(s);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        // TotalCount covers all type 1 groups of the year, not just a selected group, because the
        // marks are loaded with every document.
        QCOMPARE(w.model()->TotalCount(), expected);
        QVERIFY(FindDoc(w.model(), marked)->Rec<TDocRec>().ADocUsed);
        QVERIFY(!FindDoc(w.model(), unmarked)->Rec<TDocRec>().ADocUsed);

        before = db->dm().monitor().sectionCount();
        w.form.SetCurrYear(year - 1);
        w.form.SetCurrYear(year);
        // Two year switches cost one statement each, and the group tree is not rebuilt.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 2);
        QCOMPARE(w.model()->TotalCount(), expected);
        QVERIFY(FindDoc(w.model(), marked)->Rec<TDocRec>().ADocUsed);
        QCOMPARE(w.form.VST2()->Model()->RootNodeCount(), 2); // the catalogue is not read again

        const TBuildRec other = LoadBuilding(guidB);
        before = db->dm().monitor().sectionCount();
        w.form.SetCurrBuild(other);
        // Switching the building rereads only the marks; guidB has no mark for `marked`.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        QVERIFY(!FindDoc(w.model(), marked)->Rec<TDocRec>().ADocUsed);
        // Removes the mark inserted above.
        ExecSQLScript(Format("DELETE FROM Build_docs WHERE HOUSEGUID = %s AND doc_guid = %s",
                             {StrToSQL(guidA), StrToSQL(marked)}));
    }

    void sizeTexts_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes are shown in KiB with one decimal: 1536 / 1024 = 1.5 gives "1,5 КБ", and 1048576 /
        // 1024 = 1024 gives "1 024,0 КБ" with the Russian locale's non-breaking group separator.
        QTest::newRow("1536") << 1536 << QStringLiteral("1,5 КБ");
        QTest::newRow("0") << 0 << QStringLiteral("0,0 КБ");
        QTest::newRow("1 MiB") << 1048576 << QStringLiteral("1\u00a0024,0 КБ");
    }
    void sizeTexts() {
        QFETCH(int, bytes);
        QFETCH(QString, text);
        QCOMPARE(TdBuildDocsForm::FileSizeText(bytes), text);
    }

    // Upload into a group, attach to all buildings, detach the current one, detach from all.
    void uploadThenAttachAndDetach() {
        TestSession s = Session();
        RegisterWindow<TdBuildDocsForm> w(s);
        w.form.SelectDocGroup(3);
        const int shown = VisibleRows(w.form.VST1());
        // The default mrNo answer leaves the new document unattached, so its status reads as not
        // shown on the building's page.
        TreeNode* node = Add(w, QStringLiteral("Акт осмотра кровли.PDF"), 1536);
        QVERIFY(node);
        const TDocRec r = node->Rec<TDocRec>();
        QCOMPARE(VisibleRows(w.form.VST1()), shown + 1);
        QCOMPARE(w.model()->OnGetText(*node, 0), QStringLiteral("Акт осмотра кровли"));
        // The extension is split off the file name and lower-cased: ".PDF" becomes "pdf".
        QCOMPARE(w.model()->OnGetText(*node, 1), QStringLiteral("pdf"));
        QCOMPARE(w.model()->OnGetText(*node, 2), QStringLiteral("1,5 КБ"));
        QCOMPARE(w.model()->OnGetText(*node, ColStatus),
                 QStringLiteral("Документ не отображается на странице дома"));
        // Checks the stored row field by field; DATE(dtreg) = CURDATE() confirms the registration
        // date is today.
        QSqlQuery q =
            db->dm().query(Format("SELECT year, org_inn, dgroup_id, file_name, file_ext, file_size, "
                                  "DATE(dtreg) = CURDATE() FROM Documents WHERE doc_guid = %s",
                                  {StrToSQL(r.ADocGUID)}));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), year);
        QCOMPARE(q.value(1).toString(), Org);
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toString(), QStringLiteral("Акт осмотра кровли"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("pdf"));
        QCOMPARE(q.value(5).toInt(), 1536);
        QVERIFY(q.value(6).toBool());
        // The portal copy must have the uploaded size.
        QCOMPARE(QFileInfo(portal.docPath(r.ServerName())).size(), 1536);

        const QString attached =
            Format("SELECT COUNT(*) FROM Build_docs WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)});
        w.Trigger(w.form.actDocAddAll());
        // Attach-to-all writes one Build_docs row per building of the organization.
        QCOMPARE(Count(attached), Count("SELECT COUNT(*) FROM Buildings WHERE org_UO_inn = '3519796527'"));
        QCOMPARE(w.model()->OnGetText(*node, ColStatus),
                 QStringLiteral("Документ отображается на странице дома"));
        QCOMPARE(w.model()->OnGetTextColor(*node, ColStatus), QColor(0, 128, 128));

        const int all = Count(attached);
        w.Trigger(w.form.actDocAddDel()); // detach the current building only
        QCOMPARE(Count(attached), all - 1);
        QVERIFY(!node->Rec<TDocRec>().ADocUsed);
        // A double click toggles it too.
        const QRect rect = w.form.VST1()->visualRect(w.model()->IndexOf(node, 1));
        // A single click first focuses the row, so the double click lands on the document whose
        // attachment to the current building it toggles back on.
        QTest::mouseClick(w.form.VST1()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(w.form.VST1()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(Count(attached), all);
        QVERIFY(node->Rec<TDocRec>().ADocUsed);

        // Another building: marks read again with one statement.
        w.form.SetCurrBuild(LoadBuilding(guidB));
        // Still marked for guidB, because attach-to-all covered it and only guidA was detached and
        // re-attached.
        QVERIFY(node->Rec<TDocRec>().ADocUsed);
        w.Trigger(w.form.actDocDelAll());
        QCOMPARE(Count(attached), 0);
        QVERIFY(!node->Rec<TDocRec>().ADocUsed);
        // None of the attach or detach commands asked anything; the history was cleared by Add
        // after the upload.
        QVERIFY(MessageSeam::history().isEmpty());
    }

    // A new document of a building section is offered for the current building: Yes attaches it
    // (one statement more), No leaves it unattached; without a building nothing is asked. The
    // attach command is on the toolbar too.
    void newDocumentOfferedForTheCurrentBuilding() {
        TestSession s = Session();
        RegisterWindow<TdBuildDocsForm> w(s);
        w.form.SelectDocGroup(3);
        const auto attachedHere = [&](const TreeNode* node) {
            return Count(Format("SELECT COUNT(*) FROM Build_docs WHERE HOUSEGUID = %s AND doc_guid = %s",
                                {StrToSQL(guidA), StrToSQL(node->Rec<TDocRec>().ADocGUID)}));
        };
        FileDialogSeam::setNextFileName(portal.localFile(QStringLiteral("Предложен.pdf"), 30));
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actDocAdd"));
        TreeNode* yes = w.form.CurrDocNode();
        QVERIFY(yes);
        QCOMPARE(MessageSeam::history().size(), 1);
        // The offer names the file and the current building's address text, ends with '?', and is
        // the only question asked.
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Прикрепить документ Предложен.pdf к текущему дому\r\n") +
                     BuildAddrText(LoadBuilding(guidA)) + u'?');
        // Answering Yes writes the Build_docs row for guidA at once.
        QCOMPARE(attachedHere(yes), 1);
        QCOMPARE(w.model()->OnGetText(*yes, ColStatus),
                 QStringLiteral("Документ отображается на странице дома"));

        TreeNode* no = Add(w, QStringLiteral("Не прикреплен.pdf"), 30, mrNo);
        QVERIFY(no);
        QCOMPARE(attachedHere(no), 0);
        QCOMPARE(w.model()->OnGetText(*no, ColStatus),
                 QStringLiteral("Документ не отображается на странице дома"));

        const auto* bar = w.form.findChild<QToolBar*>(QStringLiteral("tbCommands"));
        QVERIFY(bar && bar->actions().contains(w.form.actDocAddDel()));

        TestSession without = Session(false);
        RegisterWindow<TdBuildDocsForm> other(without);
        other.form.SelectDocGroup(3);
        // The second window has no building, so no answer is queued and the history, cleared by
        // the previous Add, must stay empty.
        QVERIFY(Add(other, QStringLiteral("Без дома.pdf"), 30, NoAnswer));
        QVERIFY(MessageSeam::history().isEmpty());
    }

    // The row cannot be written: the uploaded file is deleted again.
    void uploadWithFailingRowLeavesNoFile() {
        TestSession s = Session();
        RegisterWindow<TdBuildDocsForm> w(s);
        w.form.SelectDocGroup(3);
        const int shown = VisibleRows(w.form.VST1());
        const int files = DocFiles();
        const int rows = Count("SELECT COUNT(*) FROM Documents");
        // From here inserts into Documents fail, so the row write is refused after the file is
        // chosen.
        FailInserts(*db, "Documents", "1");
        // Only the error box is answered; no attach offer is expected because no row was written.
        MessageSeam::setNextAnswer(mrOk); // the error box
        Add(w, QStringLiteral("refused.txt"), 100, NoAnswer);
        QVERIFY(MessageSeam::history().last().text.contains("refused by test"));
        QCOMPARE(Count("SELECT COUNT(*) FROM Documents"), rows);
        // The file count on the portal is back to its value before the upload, so the uploaded
        // file was removed again.
        QCOMPARE(DocFiles(), files);
        QCOMPARE(VisibleRows(w.form.VST1()), shown);
    }

    // An attached document: two questions, then the row (with its attachments) and the file go.
    void deleteAttachedDocument() {
        TestSession s = Session();
        RegisterWindow<TdBuildDocsForm> w(s);
        w.form.SelectDocGroup(3);
        // The file is uploaded unattached, then attached to the current building, so deletion asks
        // both questions.
        TreeNode* node = Add(w, QStringLiteral("Удаляемый.doc"), 10);
        const TDocRec r = node->Rec<TDocRec>();
        w.Trigger(w.form.actDocAddDel());
        MessageSeam::setNextAnswers({mrYes, mrYes});
        w.Trigger(w.form.Action("actDocDel"));
        QCOMPARE(MessageSeam::history().size(), 2);
        QCOMPARE(MessageSeam::history()[0].text, QStringLiteral("Удалить файл Удаляемый.doc с сервера?"));
        QCOMPARE(MessageSeam::history()[1].text,
                 QStringLiteral(
                     "Файл Удаляемый.doc используется в подомовых отчетах.\r\nВсе равно удалить этот файл?"));
        QCOMPARE(Count(Format("SELECT COUNT(*) FROM Documents WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)})),
                 0);
        QCOMPARE(Count(Format("SELECT COUNT(*) FROM Build_docs WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)})),
                 0);
        // The row, its attachments and the portal file are all gone, and the node left the model.
        QVERIFY(!QFile::exists(portal.docPath(r.ServerName())));
        QVERIFY(!FindDoc(w.model(), r.ADocGUID));

        // A demo document whose file the portal does not hold: its row still goes.
        w.form.SelectDocGroup(2);
        TreeNode* demo = w.form.VST1()->GetFirstVisible();
        const QString demoGuid = demo->Rec<TDocRec>().ADocGUID;
        w.form.VST1()->SetFocusedCell(demo, 0);
        const bool used =
            Count(Format("SELECT COUNT(*) FROM Build_docs WHERE doc_guid = %s", {StrToSQL(demoGuid)})) > 0;
        // The second question only comes for a document with attachments, so exactly as many
        // answers are queued as questions will be asked.
        MessageSeam::setNextAnswers(used ? QList<int>{mrYes, mrYes} : QList<int>{mrYes});
        w.Trigger(w.form.Action("actDocDel"));
        QCOMPARE(Count(Format("SELECT COUNT(*) FROM Documents WHERE doc_guid = %s", {StrToSQL(demoGuid)})),
                 0);
    }

    // The database refuses the deletion: the file stays with its row. The portal refuses it: the
    // row stays with its attachments.
    void failedDeletionKeepsRowAndFile() {
        TestSession s = Session();
        RegisterWindow<TdBuildDocsForm> w(s);
        w.form.SelectDocGroup(3);
        TreeNode* node = Add(w, QStringLiteral("Остаётся.txt"), 20);
        const TDocRec r = node->Rec<TDocRec>();
        const QString rowSql =
            Format("SELECT COUNT(*) FROM Documents WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)});
        // The trigger makes every delete on Documents fail with "refused by test".
        TestDb::adminExec(
            QStringLiteral("CREATE TRIGGER `%1`.`fail_doc_delete` BEFORE DELETE ON `%1`.`Documents` "
                           "FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by test'")
                .arg(db->name()));
        // The document is not attached yet: one question, then the error box.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        w.Trigger(w.form.Action("actDocDel"));
        QVERIFY(MessageSeam::history().last().text.contains("refused by test"));
        QCOMPARE(Count(rowSql), 1);
        QVERIFY(QFile::exists(portal.docPath(r.ServerName())));
        QVERIFY(FindDoc(w.model(), r.ADocGUID));
        // Dropped here so the next deletion reaches the portal; cleanup's DROP IF EXISTS covers a
        // run that stops earlier.
        TestDb::adminExec(QStringLiteral("DROP TRIGGER `%1`.`fail_doc_delete`").arg(db->name()));

        // Attaching first means the portal failure must also keep the Build_docs row; three
        // answers cover two questions and the error box.
        w.Trigger(w.form.actDocAddDel());
        PortalFilesFixture::signIn("user", "not the password"); // the portal refuses the user
        MessageSeam::setNextAnswers({mrYes, mrYes, mrOk});
        w.Trigger(w.form.Action("actDocDel"));
        QVERIFY(
            MessageSeam::history().last().text.startsWith("Удаление файла заверщилась неудачей:\r\n\r\n"));
        QCOMPARE(Count(rowSql), 1);
        QCOMPARE(Count(Format("SELECT COUNT(*) FROM Build_docs WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)})),
                 1);
        QVERIFY(QFile::exists(portal.docPath(r.ServerName())));
        QVERIFY(FindDoc(w.model(), r.ADocGUID));
    }

    // The organization's documents: groups of type 2, no building; an INN with a leading zero is
    // stored as it is.
    void organizationDocuments() {
        // Switches the portal user and the fixture's organization, so uploads land in that
        // organization's area.
        PortalFilesFixture::signIn("admin", "admin");
        portal.inn = PortalFilesFixture::AdminOrg;
        TestSession s = Session(false);
        s.inn = PortalFilesFixture::AdminOrg;
        RegisterWindow<TdOrgDocsForm> w(s);
        // The organization form has no building command.
        QVERIFY(!w.form.actGetBuild());
        TreeModel* groups = w.form.VST2()->Model();
        QCOMPARE(groups->RootNodeCount(), 3);
        QCOMPARE(groups->OnGetText(*groups->RootNode(0), 0), QStringLiteral("Учредительные документы"));
        QCOMPARE(w.form.VST1()->ColumnCount(), 4);
        w.form.SelectDocGroup(8);
        FileDialogSeam::setNextFileName(portal.localFile("Устав.pdf", 300));
        // The organization form's actions use different names from the building form's.
        w.Trigger(w.form.Action("actBuildDocAdd"));
        TreeNode* node = w.form.CurrDocNode();
        QVERIFY(node);
        const TDocRec r = node->Rec<TDocRec>();
        // Compared as a string, so a leading zero in the INN must survive storage.
        QCOMPARE(
            db->value(Format("SELECT org_inn FROM Documents WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)}))
                .toString(),
            PortalFilesFixture::AdminOrg);
        QVERIFY(QFile::exists(portal.docPath(r.ServerName(), PortalFilesFixture::AdminOrg)));
        // The document has no building attachments, so one confirmation is enough.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actBuildDocDel"));
        QVERIFY(!QFile::exists(portal.docPath(r.ServerName(), PortalFilesFixture::AdminOrg)));
        QCOMPARE(
            db->value(Format("SELECT COUNT(*) FROM Documents WHERE doc_guid = %s", {StrToSQL(r.ADocGUID)}))
                .toInt(),
            0);
    }

    // Cancelling the file dialog changes nothing.
    void cancelledDialog() {
        TestSession s = Session();
        RegisterWindow<TdBuildDocsForm> w(s);
        w.form.SelectDocGroup(3);
        const int rows = Count("SELECT COUNT(*) FROM Documents");
        // An empty file name is treated as a cancelled dialog.
        FileDialogSeam::setNextFileName(QString());
        w.Trigger(w.form.Action("actDocAdd"));
        QCOMPARE(Count("SELECT COUNT(*) FROM Documents"), rows);
        // The dialog was still shown exactly once.
        QCOMPARE(FileDialogSeam::history().size(), 1);
    }
};

// Builds the application and runs each private slot in declaration order, with init and cleanup
// around every test.
QTEST_MAIN(TestBuildDocs)
#include "TestBuildDocs.moc"
