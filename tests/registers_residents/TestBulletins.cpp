/*
 * Tests the announcements register window and its announcement editor against a demo test
 * database. initTestCase adds portal users of two organizations, signs in as the first and picks
 * two buildings; init refills the announcements before each test, and cleanup checks that every
 * scripted message answer was used. Each test opens the window through RegisterWindow with a
 * TestSession naming the organization it acts for, and runs commands with Trigger. Message boxes
 * are answered in advance through MessageSeam, and a modal editor is scripted with WhenModal
 * before the command that opens it. Results are read from the tree models and, with SQL, from the
 * database.
 */
#include "BullRec.h"
#include "BulletinRows.h"
#include "CommandDispatcher.h"
#include "CommandRules.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "RegisterHarness.h"
#include "ResidentsFixture.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "VSTDateBox.h"
#include "dBulletins.h"
#include "eBull.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Org is the organization of the signed-in user and of the default session; OtherOrg is the
// stranger's, used to cross the organization boundary.
const QString Org = QStringLiteral("3543424424");
const QString OtherOrg = QStringLiteral("3570504213");

// The editor with its OK command's work reachable, for the checks behind a disabled OK.
class TestBullForm : public TeBullForm {
public:
    // editorMessages depends on this: its blank-title and blank-text rows keep actOK disabled (see
    // okNeedsTitleAndText), so clicking OK could not reach the checks.
    void RunOK() {
        RunCommand([this] { actOKExecute(); });
    }
};

} // namespace

// Users and buildings are set up once for the run; the announcement ids are reassigned by init,
// because the table is emptied and refilled before each test.
class TestBulletins : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and reset in cleanupTestCase, so one database serves every test.
    std::unique_ptr<TestDb> db;
    // Both ids come from AddPortalUser, which gives 0 if the insert fails.
    int me = 0;
    int stranger = 0; // a user of another organization
    // These are the first two buildings with a street, ordered by town, street and number; the
    // tests expect guidA ahead of guidB in the building list's ascending address order.
    QString guidA, guidB;
    int bAll = 0;    // in force, for the whole stock
    int bChosen = 0; // in force, for guidA and guidB
    int bOther = 0;  // another organization's, in force

    // The creation date is always ten days back and the end date is counted from today. For
    // example, endInDays 5 stores CURDATE() + 5 days, which the list shows in column 4 as today
    // plus five in dd.MM.yyyy; allBuild is stored as 1 or 0. The new id comes from ExecSQLInsert.
    int AddBull(int user, const QString& note, int endInDays, bool allBuild) {
        return static_cast<int>(ExecSQLInsert(Format(
            QStringLiteral(
                "INSERT INTO Bulletins (user_id, bull_note, bull_text, bull_cdate, bull_edate, all_build) "
                "VALUES (%d, %s, 'Текст', NOW() - INTERVAL 10 DAY, CURDATE() + INTERVAL %d DAY, %d)"),
            {user, StrToSQL(note), endInDays, allBuild ? 1 : 0})));
    }
    // A fresh session acting for Org; tests change inn, user or pick on it afterwards.
    TestSession Session() {
        TestSession s;
        s.inn = Org;
        return s;
    }
    // Reads the column for every root node in model order, so a comparison checks the order as
    // well as the texts.
    QStringList Shown(TreeModel* m, int column) {
        QStringList texts;
        for (int i = 0; i < m->RootNodeCount(); ++i)
            texts << m->OnGetText(*m->RootNode(i), column);
        return texts;
    }
    // A null result is how the tests show that a row has left the list.
    TreeNode* Bull(TreeModel* m, int id) {
        return FindNode<TBullRec>(m, [id](const TBullRec& r) { return r.ABullID == id; });
    }
    // The flag as text, "1" for the whole stock and "0" for chosen buildings.
    QString AllBuild(int id) {
        return Value(Format(QStringLiteral("SELECT all_build FROM Bulletins WHERE bull_id = %d"), {id}));
    }
    // Sorted by GUID, so comparisons do not depend on the order the links were written.
    QStringList Builds(int id) {
        return Rows(Format(
            QStringLiteral("SELECT HOUSEGUID FROM Build_bulletins WHERE bull_id = %d ORDER BY 1"), {id}));
    }

private slots:
    // The demo content must hold at least two buildings with a street; otherwise the QCOMPARE
    // below ends the run here.
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        me = AddPortalUser(*db, QStringLiteral("tsj.staff"), Org, QStringLiteral("Иванова"),
                           QStringLiteral("Анна"), QStringLiteral("Сергеевна"));
        stranger = AddPortalUser(*db, QStringLiteral("uyut.staff"), OtherOrg, QStringLiteral("Сидоров"),
                                 QStringLiteral("Пётр"), QStringLiteral("Ильич"));
        SignInAs(me, QStringLiteral("tsj.staff"), QStringLiteral("Иванова"), QStringLiteral("Анна"),
                 QStringLiteral("Сергеевна"), Org);
        const QStringList guids =
            Rows(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE addr_street <> '' ORDER BY addr_town, "
                                "addr_street, addr_ord LIMIT 2"));
        QCOMPARE(guids.size(), 2);
        guidA = guids[0];
        guidB = guids[1];
    }
    void cleanupTestCase() { db.reset(); }
    // Five announcements per test: bAll and bChosen in force, one that ended yesterday, one ending
    // today, and bOther by the stranger.
    void init() {
        MessageSeam::reset();
        ExecSQLScript(QStringLiteral("DELETE FROM Bulletins"));
        bAll = AddBull(me, QStringLiteral("Отключение воды"), 5, true);
        bChosen = AddBull(me, QStringLiteral("Собрание"), 10, false);
        // guidB is linked before guidA, so guidA coming first in the building list shows that the
        // list is sorted rather than kept in insertion order.
        ExecSQLScript(Format(
            QStringLiteral("INSERT INTO Build_bulletins (HOUSEGUID, bull_id) VALUES (%s, %d), (%s, %d)"),
            {StrToSQL(guidB), bChosen, StrToSQL(guidA), bChosen}));
        // This one and the next exist only to be filtered out: an end of yesterday (-1) and of
        // today (0) are both left out of the list.
        AddBull(me, QStringLiteral("Вчерашнее"), -1, true);
        AddBull(me, QStringLiteral("Сегодняшнее"), 0, true);
        bOther = AddBull(stranger, QStringLiteral("Чужое"), 5, true);
    }
    // pendingAnswers must be 0, so a test fails if it queued an answer for a message that never
    // appeared. StopFailingUpdates lifts what FailUpdates arms in failingFlagUpdateLeavesTheFlag.
    void cleanup() {
        StopFailingUpdates(*db, "Bulletins");
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // Only the organization's announcements in force, newest first: one ending today is gone
    // once the day began, another organization's is not listed.
    void listsOwnAnnouncementsInForce() {
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        TreeModel* m = w.model();
        // Columns as checked here: 0 id, 1 creation date, 2 title, 3 text, 4 end date, 5 scope.
        // bChosen, added after bAll, comes first, and only these two of the five rows are listed.
        QCOMPARE(Shown(m, 2), (QStringList{QStringLiteral("Собрание"), QStringLiteral("Отключение воды")}));
        QCOMPARE(Shown(m, 0), (QStringList{QString::number(bChosen), QString::number(bAll)}));
        QCOMPARE(Shown(m, 5), (QStringList{QStringLiteral("Выборочно"), QStringLiteral("Весь жилфонд УК")}));
        // End date is AddBull's endInDays of 5; the creation date below is its fixed ten days
        // back.
        QCOMPARE(m->OnGetText(*Bull(m, bAll), 4),
                 QDate::currentDate().addDays(5).toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(m->OnGetText(*Bull(m, bAll), 1),
                 QDate::currentDate().addDays(-10).toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(m->OnGetText(*Bull(m, bAll), 3), QStringLiteral("Текст"));
    }

    // Statements on an announcement reach only those of the organization.
    void anotherOrganizationsAnnouncementUntouched() {
        // The condition built for bOther under Org matches nothing, so bOther survives. The same
        // call for bAll deletes it, which shows the condition is not simply always false.
        ExecSQLScript(QStringLiteral("DELETE FROM Bulletins WHERE ") + OwnBulletinCondition(bOther, Org));
        QCOMPARE(Value(Format(QStringLiteral("SELECT COUNT(*) FROM Bulletins WHERE bull_id = %d"), {bOther})),
                 QStringLiteral("1"));
        ExecSQLScript(QStringLiteral("DELETE FROM Bulletins WHERE ") + OwnBulletinCondition(bAll, Org));
        QCOMPARE(Value(Format(QStringLiteral("SELECT COUNT(*) FROM Bulletins WHERE bull_id = %d"), {bAll})),
                 QStringLiteral("0"));
    }

    // The building list follows the selection, one statement for an announcement with buildings,
    // none for one of the whole stock.
    void buildingListFollowsSelection() {
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        TreeModel* m = w.model();
        const QString addressA = BuildAddrText(LoadBuilding(guidA));
        // Counts monitor sections before the selection. Choosing bChosen must cost exactly one,
        // the load of its buildings; choosing bAll afterwards clears the list without another.
        const int before = db->dm().monitor().sectionCount();
        w.form.VST1()->SetFocusedCell(Bull(m, bChosen), 2);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        TreeModel* builds = w.form.VST2()->Model();
        QCOMPARE(builds->RootNodeCount(), 2);
        // guidA leads although it was linked second, and its text is the building's address from
        // BuildAddrText.
        QCOMPARE(builds->RootNode(0)->Rec<TBuildRec>().AHOUSEGUID, guidA);
        QCOMPARE(builds->OnGetText(*builds->RootNode(0), 0), addressA);
        w.form.VST1()->SetFocusedCell(Bull(m, bAll), 2);
        QCOMPARE(builds->RootNodeCount(), 0);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
    }

    // The editor's checks, each pointing at its box; nothing is written.
    void editorMessages_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("endInDays"); // −1000: empty date box
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("anchor");
        // A single space counts as no title: whitespace-only input is blank.
        QTest::newRow("title") << " "
                               << "Текст" << 3 << "Не введен заголовок"
                               << "edNote";
        QTest::newRow("text") << "Тема"
                              << "  " << 3 << "Не введен текст"
                              << "edText";
        QTest::newRow("no date") << "Тема"
                                 << "Текст" << -1000 << "Не введена дата окончания действия объявления"
                                 << "edEDate";
        // An end date equal to today, the day of creation, is refused with the "less than creation
        // date" message, so the end must fall on a later day.
        QTest::newRow("today") << "Тема"
                               << "Текст" << 0
                               << "Дата окончания действия объявления не может быть меньше даты его создания"
                               << "edEDate";
    }
    void editorMessages() {
        QFETCH(QString, note);
        QFETCH(QString, text);
        QFETCH(int, endInDays);
        QFETCH(QString, message);
        QFETCH(QString, anchor);
        // The editor is built on its own, with no register window, over an empty record in insert
        // mode.
        TestBullForm form;
        TBullRec rec;
        form.SetData(rec, amIns);
        form.SetOrgINN(Org);
        form.edNote()->setText(note);
        form.edText()->setPlainText(text);
        form.edEDate()->SetDateTime(
            endInDays == -1000 ? QDateTime() : QDateTime(QDate::currentDate().addDays(endInDays), QTime()));
        const QString count = Value(QStringLiteral("SELECT COUNT(*) FROM Bulletins"));
        // One answer for the one message expected; cleanup fails if it stays unused.
        MessageSeam::setNextAnswer(mrOk);
        form.RunOK();
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text, message);
        QCOMPARE(MessageSeam::history().last().anchorName, anchor);
        // Rejected and an unchanged row count show that a failed check neither closes the dialog
        // as accepted nor writes a row.
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Bulletins")), count);
    }

    // A blank title or text keeps OK disabled.
    void okNeedsTitleAndText() {
        TestBullForm form;
        form.SetData(TBullRec(), amIns);
        form.edNote()->setText(QStringLiteral("  "));
        form.edText()->setPlainText(QStringLiteral("Текст"));
        // The rules are reevaluated after each change, before isEnabled is read.
        CommandRules::instance().evaluate();
        QVERIFY(!form.actOK()->isEnabled());
        form.edNote()->setText(QStringLiteral("Тема"));
        CommandRules::instance().evaluate();
        QVERIFY(form.actOK()->isEnabled());
        // A text of spaces and a newline counts as blank too.
        form.edText()->setPlainText(QStringLiteral(" \n "));
        CommandRules::instance().evaluate();
        QVERIFY(!form.actOK()->isEnabled());
    }

    // A new announcement ending tomorrow: written by the signed-in user for the whole stock, first
    // in the list and selected, with an empty building list.
    void addAnnouncement() {
        // bChosen is selected first, so the empty building list at the end shows the list followed
        // the new row rather than staying empty.
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        w.form.VST1()->SetFocusedCell(Bull(w.model(), bChosen), 2);
        QDate proposed;
        // The handler is registered before Trigger opens the editor; it also records the end date
        // the editor proposes.
        WhenModal<TeBullForm>([&proposed](TeBullForm* f) {
            proposed = f->edEDate()->DateTime().date();
            // The apostrophe checks quoting on the way in; the query below doubles it to find the
            // row.
            TypeText(f->edNote(), QStringLiteral("Субботник O'Neil"));
            TypeText(f->edText(), QStringLiteral("В субботу в 10:00"));
            // Replaces the proposed date, which the check below expects to be today plus eight,
            // with tomorrow.
            f->edEDate()->SetDateTime(QDateTime(QDate::currentDate().addDays(1), QTime()));
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
        w.Trigger(w.form.actBullIns());
        QCOMPARE(proposed, QDate::currentDate().addDays(8));
        const QStringList stored =
            Rows(QStringLiteral("SELECT bull_id, user_id, bull_text, DATE(bull_cdate) = CURDATE(), "
                                "bull_edate = CURDATE() + INTERVAL 1 "
                                "DAY, all_build FROM Bulletins WHERE bull_note = 'Субботник O''Neil'"));
        QCOMPARE(stored.size(), 1);
        const QStringList values = stored[0].split(u'|');
        QCOMPARE(values.mid(1), (QStringList{QString::number(me), QStringLiteral("В субботу в 10:00"),
                                             QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
        TreeModel* m = w.model();
        // Three rows: bAll, bChosen and the new one, which is listed first and selected.
        QCOMPARE(m->RootNodeCount(), 3);
        QCOMPARE(m->OnGetText(*m->RootNode(0), 0), values[0]);
        QCOMPARE(m->OnGetText(*m->RootNode(0), 5), QStringLiteral("Весь жилфонд УК"));
        QCOMPARE(w.form.VST1()->GetFirstSelected(), m->RootNode(0));
        QCOMPARE(w.form.VST2()->Model()->RootNodeCount(), 0);
    }

    // Editing writes the values and moves "Дата создания" to the time of the save.
    void editAnnouncement() {
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        TreeNode* node = Bull(w.model(), bAll);
        w.form.VST1()->SetFocusedCell(node, 2);
        WhenModal<TeBullForm>([](TeBullForm* f) {
            // selectAll makes TypeText replace the title rather than append to it.
            f->edNote()->selectAll();
            TypeText(f->edNote(), QStringLiteral("Отключение горячей воды"));
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
        w.Trigger(w.form.actBullEdt());
        // The end date (today plus five) and the whole-stock flag keep their values; only the
        // title changes, and the creation date moves from ten days back to today.
        QCOMPARE(Value(Format(
                     QStringLiteral("SELECT bull_note, DATE(bull_cdate) = CURDATE(), bull_edate = CURDATE() "
                                    "+ INTERVAL 5 DAY, all_build FROM Bulletins WHERE bull_id = %d"),
                     {bAll})),
                 QStringLiteral("Отключение горячей воды|1|1|1"));
        // The node taken before the edit shows the new values, so the row is updated in place.
        QCOMPARE(w.model()->OnGetText(*node, 2), QStringLiteral("Отключение горячей воды"));
        QCOMPARE(w.model()->OnGetText(*node, 1), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    }

    // An administrator acting for another organization: the announcements of that organization are
    // listed, edited and deleted under it; a new one cannot be written under it (the portal keeps an
    // announcement under its author's organization), and the user is told so. An announcement that
    // another user deleted meanwhile is reported, and the list reloads without it.
    void actingForAnotherOrganization() {
        TestSession s = Session();
        // The session acts for OtherOrg while the sign-in stays Org's user.
        s.inn = OtherOrg;
        RegisterWindow<TdBulletinsForm> w(s);
        QVERIFY(Bull(w.model(), bOther));
        const int before = Value(QStringLiteral("SELECT COUNT(*) FROM Bulletins")).toInt();
        // No editor is scripted for this insert: the refusal message comes instead, answered with
        // OK, and the row count stays the same.
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actBullIns());
        QVERIFY(MessageSeam::history().last().text.startsWith(
            QStringLiteral("Объявление публикуется от имени организации пользователя")));
        QCOMPARE(Value(QStringLiteral("SELECT COUNT(*) FROM Bulletins")).toInt(), before);

        w.form.VST1()->SetFocusedCell(Bull(w.model(), bOther), 2);
        WhenModal<TeBullForm>([](TeBullForm* f) {
            f->edNote()->selectAll();
            // The title "null" must be stored as that text, as the check below reads it back.
            TypeText(f->edNote(), QStringLiteral("null"));
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
        w.Trigger(w.form.actBullEdt());
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT bull_note FROM Bulletins WHERE bull_id = %d"), {bOther})),
            QStringLiteral("null"));

        // The row is deleted behind the window's back; its node is still listed, so the edit
        // command still opens the editor.
        ExecSQLScript(Format(QStringLiteral("DELETE FROM Bulletins WHERE bull_id = %d"), {bOther}));
        WhenModal<TeBullForm>([](TeBullForm* f) {
            // No selectAll here, so " 2" is appended to the current title.
            TypeText(f->edNote(), QStringLiteral(" 2"));
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actBullEdt());
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Запись не найдена в базе данных (возможно, она удалена)."));
        // QTRY_VERIFY retries until the reloaded list no longer holds bOther.
        QTRY_VERIFY(!Bull(w.model(), bOther));
    }

    // "Удалить" on the toolbar and the Delete key in the grid do the same, with the same question.
    void deleteAnnouncement_data() {
        QTest::addColumn<bool>("key");
        QTest::newRow("toolbar") << false;
        QTest::newRow("Delete key") << true;
    }
    void deleteAnnouncement() {
        QFETCH(bool, key);
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        w.form.VST1()->SetFocusedCell(Bull(w.model(), bChosen), 2);
        // Both ways of deleting are driven with the same answers and checks.
        const auto remove = [&] {
            if (key)
                w.Press(w.form.VST1(), Qt::Key_Delete);
            else
                w.Trigger(w.form.actBullDel());
        };
        // Answering No keeps the row and shows exactly one question, naming the title in quotes.
        MessageSeam::setNextAnswer(mrNo);
        remove();
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Удалить объявление \"Собрание\"?"));
        QVERIFY(Bull(w.model(), bChosen));
        MessageSeam::setNextAnswer(mrYes);
        remove();
        QVERIFY(!Bull(w.model(), bChosen));
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT COUNT(*) FROM Bulletins WHERE bull_id = %d"), {bChosen})),
            QStringLiteral("0"));
        // Only bAll is left of the two listed announcements.
        QCOMPARE(w.model()->RootNodeCount(), 1);
    }

    // The first building turns the announcement to chosen buildings, a building already listed is
    // only selected, removing the last one turns it back to the whole stock.
    void buildingsKeepTheFlag() {
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        TreeNode* node = Bull(w.model(), bAll);
        w.form.VST1()->SetFocusedCell(node, 2);
        TreeModel* builds = w.form.VST2()->Model();
        // The window reads s.pick when the command runs, so the building to add is set before each
        // Trigger.
        s.pick = LoadBuilding(guidA);
        w.Trigger(w.form.actBuildIns());
        QCOMPARE(Builds(bAll), QStringList{guidA});
        QCOMPARE(AllBuild(bAll), QStringLiteral("0"));
        QCOMPARE(w.model()->OnGetText(*node, 5), QStringLiteral("Выборочно"));
        QCOMPARE(builds->RootNodeCount(), 1);
        QCOMPARE(w.form.VST2()->GetFirstSelected(), builds->RootNode(0));

        s.pick = LoadBuilding(guidB);
        w.Trigger(w.form.actBuildIns());
        s.pick = LoadBuilding(guidA);
        // Clearing the selection first means the selection checked below is made by the repeated
        // add.
        w.form.VST2()->ClearSelected();
        // Adding a building already listed runs no SQL section and only selects its row.
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actBuildIns());
        QCOMPARE(db->dm().monitor().sectionCount(), before);
        QCOMPARE(builds->RootNodeCount(), 2);
        QCOMPARE(w.form.VST2()->GetFirstSelected()->Rec<TBuildRec>().AHOUSEGUID, guidA);

        // Removes the selected guidA; with guidB still linked the flag stays 0.
        w.Trigger(w.form.actBuildDel());
        QCOMPARE(AllBuild(bAll), QStringLiteral("0"));
        QCOMPARE(Builds(bAll), QStringList{guidB});
        // Focus moves to the one remaining row, and deleting it turns the announcement back to the
        // whole stock.
        w.form.VST2()->SetFocusedCell(builds->RootNode(0), 0);
        w.Trigger(w.form.actBuildDel());
        QCOMPARE(Builds(bAll), QStringList());
        QCOMPARE(AllBuild(bAll), QStringLiteral("1"));
        QCOMPARE(w.model()->OnGetText(*node, 5), QStringLiteral("Весь жилфонд УК"));
        // With the list empty, the delete command is disabled.
        QVERIFY(!w.Enabled(w.form.actBuildDel()));
    }

    // A failing flag update leaves the flag as it was, in the row and in the database.
    void failingFlagUpdateLeavesTheFlag() {
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        TreeNode* node = Bull(w.model(), bAll);
        w.form.VST1()->SetFocusedCell(node, 2);
        // Updates of Bulletins fail from here until cleanup lifts them.
        FailUpdates(*db, "Bulletins", "1");
        s.pick = LoadBuilding(guidA);
        MessageSeam::setNextAnswer(mrOk);
        // Adding the first building tries to clear the flag; the update fails, an error box is
        // shown and answered with OK.
        w.Trigger(w.form.actBuildIns());
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        // The flag stays true in the record, in the row text and in the database.
        QVERIFY(node->Rec<TBullRec>().AAllBuild);
        QCOMPARE(w.model()->OnGetText(*node, 5), QStringLiteral("Весь жилфонд УК"));
        QCOMPARE(AllBuild(bAll), QStringLiteral("1"));
    }

    // Sorting the building list by address.
    void buildingListSorts() {
        TestSession s = Session();
        RegisterWindow<TdBulletinsForm> w(s);
        w.form.VST1()->SetFocusedCell(Bull(w.model(), bChosen), 2);
        TreeModel* builds = w.form.VST2()->Model();
        // Before any click, guidA leads the list.
        QCOMPARE(builds->RootNode(0)->Rec<TBuildRec>().AHOUSEGUID, guidA);
        emit w.form.VST2()->headerClicked(0, Qt::LeftButton);
        emit w.form.VST2()->headerClicked(0, Qt::LeftButton);
        // After two clicks on the address header the order is descending, and guidB leads.
        QCOMPARE(w.form.VST2()->SortDirection(), Qt::DescendingOrder);
        QCOMPARE(builds->RootNode(0)->Rec<TBuildRec>().AHOUSEGUID, guidB);
    }

    // A new announcement is written by the window's session user and may be written only for his
    // own organization, whoever the sign-in names (here the user of the other organization).
    void announcementOfTheSessionsUser_data() {
        QTest::addColumn<bool>("ours"); // the session's user: tsj.staff of Org, or uyut.staff of OtherOrg
        QTest::newRow("tsj.staff") << true;
        QTest::newRow("uyut.staff") << false;
    }
    void announcementOfTheSessionsUser() {
        QFETCH(bool, ours);
        // The guard signs me back in when the test leaves, even when a failing QCOMPARE returns
        // early, so later tests find the usual sign-in.
        const auto signBackIn = qScopeGuard([this] {
            SignInAs(me, QStringLiteral("tsj.staff"), QStringLiteral("Иванова"), QStringLiteral("Анна"),
                     QStringLiteral("Сергеевна"), Org);
        });
        // In both rows the sign-in and the session user differ: for ours the sign-in becomes the
        // stranger's, otherwise it stays mine while the session is the stranger's.
        if (ours)
            SignInAs(stranger, QStringLiteral("uyut.staff"), QStringLiteral("Сидоров"),
                     QStringLiteral("Пётр"), QStringLiteral("Ильич"), OtherOrg);
        TestSession s = Session();
        // Each session acts for its own user's organization, which is the case where a new
        // announcement is allowed.
        s.inn = ours ? Org : OtherOrg;
        s.user = ours ? TSessionUser{me, QStringLiteral("tsj.staff"), {}, {}, {}, Org}
                      : TSessionUser{stranger, QStringLiteral("uyut.staff"), {}, {}, {}, OtherOrg};
        RegisterWindow<TdBulletinsForm> w(s);
        WhenModal<TeBullForm>([](TeBullForm* f) {
            TypeText(f->edNote(), QStringLiteral("Покос травы"));
            TypeText(f->edText(), QStringLiteral("Во вторник"));
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
        MessageSeam::setNextAnswer(mrOk); // a refusal is answered instead of waiting
        w.Trigger(w.form.actBullIns());
        // No message was shown, so the queued answer is still pending; reset drops it so cleanup's
        // check passes.
        QVERIFY(MessageSeam::history().isEmpty());
        MessageSeam::reset();
        // The author is the session's user, not whoever is signed in.
        QCOMPARE(Rows(QStringLiteral("SELECT user_id FROM Bulletins WHERE bull_note = 'Покос травы'")),
                 QStringList{QString::number(s.user->AUserID)});
        // Listed under the organization by its author: a window opened again shows it.
        RegisterWindow<TdBulletinsForm> again(s);
        // Column 2 holds the title.
        QVERIFY(FindRow(again.model(), 2, QStringLiteral("Покос травы")));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestBulletins)
#include "TestBulletins.moc"
