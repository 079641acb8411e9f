/*
 * Tests the demands register window against a demo database: the period filter, the texts of the
 * rows, replies that load when a request is expanded, writing and withdrawing replies, reply
 * templates, and which user the window acts for. Before each test, init clears this organization's
 * demands and accounts and the replies left without a demand. It then seeds two accounts, three
 * requests d1 to d3 and two replies to d1. Each test opens a new RegisterWindow and drives its
 * actions, answering dialogs through handlers queued with WhenModal and message boxes through
 * MessageSeam. It then compares rows read back with Value or Rows and the texts of the model.
 * cleanup turns off injected write failures and checks that every queued message answer was used.
 */
#include "CommandRules.h"
#include "DemRec.h"
#include "DemandRows.h"
#include "LazyTreeModel.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "RegisterHarness.h"
#include "ResidentsFixture.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "dDemands.h"
#include "eDemNote.h"

#include "ReplyTemplates.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Every demand and account the fixture writes carries this value in org_inn, and init deletes by
// it, so rows of other organizations stay as they are.
const QString Org = QStringLiteral("3543424424");

// Shorthand for reading a node's record as TDemRec, for nodes of the demands model.
const TDemRec& Rec(const TreeNode* n) {
    return n->Rec<TDemRec>();
}

} // namespace

// Test object run by QTEST_MAIN; QtTest calls init before and cleanup after each private slot, and
// calls data functions before the slot of the same name.
class TestDemands : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase with demo content and released in cleanupTestCase, before the
    // application exits.
    std::unique_ptr<TestDb> db;
    // QSettings user scope is pointed here, so the reply templates the tests save stay out of the
    // user's own settings; the directory goes away with the object.
    QTemporaryDir settingsDir;
    int me = 0;    // the signed-in user
    int other = 0; // another user of the organization
    int named = 0; // applicants
    int nameless = 0;
    // The first building with a street, taken in HOUSEGUID order so that every run picks the same
    // one; both seeded accounts use it.
    QString guid;
    // The building's address built in SQL in the form rowTexts expects in column 3.
    QString address;
    int d1 = 0; // unread, a year old, replies by the other user and then by me
    int d2 = 0; // read, 20 days old, on account 0 without a flat
    int d3 = 0; // closed by the applicant, 3 days old, no replies

    // Inserts a request of group 1 for Org, dated daysAgo days back, with date_upd set to the same
    // moment, and returns what ExecSQLInsert gives as the request's id. The status codes show as 0
    // "Не прочитано", 1 "Прочитано" and 2 "Закрыто заявителем", per rowTexts. Example:
    // AddDemand(1, 20, 0, named, …) gives a read request 20 days old on account 0.
    int AddDemand(int status, int daysAgo, qint64 account, int user, const QString& text) {
        return static_cast<int>(ExecSQLInsert(Format(
            QStringLiteral(
                "INSERT INTO Demands (dgroup_id, demand_date, org_inn, account_id, user_id, demand_text, "
                "demand_status, date_upd) VALUES (1, NOW() - INTERVAL %d DAY, %s, %s, %d, %s, %d, "
                "NOW() - INTERVAL %d DAY)"),
            {daysAgo, StrToSQL(Org), Int64ToSQL(account), user, StrToSQL(text), status, daysAgo})));
    }
    // The reply's date decides its place in the thread: d1's note from 300 days ago loads before
    // the one from 200 days ago.
    void AddNote(int demand, int user, const QString& text, int daysAgo) {
        ExecSQLInsert(
            Format(QStringLiteral("INSERT INTO Demand_notes (demand_id, user_id, dnote_text, dnote_date) "
                                  "VALUES (%d, %d, %s, NOW() - INTERVAL %d DAY)"),
                   {demand, user, StrToSQL(text), daysAgo}));
    }
    // A session of Org that leaves the user unset; only windowActsForTheSessionsUser fills s.user.
    TestSession Session() {
        TestSession s;
        s.inn = Org;
        return s;
    }
    // Looks the request up by its demand id among the model's records.
    TreeNode* Request(TreeModel* m, int id) {
        return FindNode<TDemRec>(m, [id](const TDemRec& r) { return r.ADemID == id; });
    }
    // Column 4 holds the text of a request or reply, so the focus lands on a real cell of the row.
    void Select(TVSTree* grid, TreeNode* node) { grid->SetFocusedCell(node, 4); }
    // Chooses the period's item in the drop-down list, as the user does: the list opens and closes.
    static void ChoosePeriod(TCloseUpComboBox* list, int index) {
        // The reload is tied to the list closing, as closingThePeriodListReloads shows, so only
        // changing the index would not be enough.
        list->showPopup();
        list->setCurrentIndex(index);
        list->hidePopup();
    }
    // Answers the reply dialog the next action opens: types `text` and presses OK.
    void ReplyWith(const QString& text) {
        // The handler must be queued before the action that opens the dialog. evaluate re-runs the
        // command rules so that OK reflects the typed text before it is clicked.
        WhenModal<TeDemNoteForm>([text](TeDemNoteForm* f) {
            TypeText(f->edDNoteText(), text);
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
    }

private slots:
    // The settings paths are set before anything opens QSettings; both formats are redirected so
    // the templates land in the temporary directory whichever format is used.
    void initTestCase() {
        // The reply templates live in settings of this test only.
        QVERIFY(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        guid =
            Value(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE addr_street <> '' ORDER BY HOUSEGUID "
                                 "LIMIT 1"));
        address =
            Value(Format(QStringLiteral("SELECT concat(addr_town,', ',addr_street_st,' ',addr_street,', ',"
                                        "addr_build) FROM Buildings WHERE HOUSEGUID = %s"),
                         {StrToSQL(guid)}));
        // Two staff users of Org, then two residents with no organization; the nameless one has
        // empty name parts, which rowTexts expects to see shown as a bare login.
        me = AddPortalUser(*db, QStringLiteral("tsj.staff"), Org, QStringLiteral("Иванова"),
                           QStringLiteral("Анна"), QStringLiteral("Сергеевна"));
        other = AddPortalUser(*db, QStringLiteral("tsj.chair"), Org, QStringLiteral("Петров"),
                              QStringLiteral("Олег"), QStringLiteral("Ильич"));
        named = AddPortalUser(*db, QStringLiteral("res.k"), QString(), QStringLiteral("Котов"),
                              QStringLiteral("Лев"), QStringLiteral("Ивич"));
        nameless = AddPortalUser(*db, QStringLiteral("res.anon"), QString(), QString(), QString(), QString());
        // Signs in as me, the default user every test expects; windowActsForTheSessionsUser signs
        // back in as me when it ends.
        SignInAs(me, QStringLiteral("tsj.staff"), QStringLiteral("Иванова"), QStringLiteral("Анна"),
                 QStringLiteral("Сергеевна"), Org);
    }
    void cleanupTestCase() { db.reset(); }
    // Replies are deleted after the demands, so the subquery sees the replies of this
    // organization's removed demands as orphans. Account 4401 has flat 12, while account 0 has an
    // empty flat, which is what makes d2's address show without flat or account.
    void init() {
        MessageSeam::reset();
        ExecSQLScript(Format(QStringLiteral("DELETE FROM Demands WHERE org_inn = %s"), {StrToSQL(Org)}));
        ExecSQLScript(Format(QStringLiteral("DELETE FROM Accounts WHERE org_inn = %s"), {StrToSQL(Org)}));
        ExecSQLScript(QStringLiteral("DELETE FROM Demand_notes WHERE demand_id NOT IN (SELECT demand_id FROM "
                                     "Demands)"));
        ExecSQLScript(
            Format(QStringLiteral("INSERT INTO Accounts (org_inn, account_id, HOUSEGUID, flat_num) VALUES "
                                  "(%s, 4401, %s, '12'), (%s, 0, %s, '')"),
                   {StrToSQL(Org), StrToSQL(guid), StrToSQL(Org), StrToSQL(guid)}));
        // d1 is unread and a year old, and its latest reply is mine (200 days ago, after the other
        // user's at 300), so withdrawing it is allowed.
        d1 = AddDemand(0, 365, 4401, named, QStringLiteral("Течёт крыша"));
        d2 = AddDemand(1, 20, 0, named, QStringLiteral("Нет света в подъезде"));
        d3 = AddDemand(2, 3, 4401, nameless, QStringLiteral("Сломан домофон"));
        AddNote(d1, other, QStringLiteral("Принято"), 300);
        AddNote(d1, me, QStringLiteral("Мастер назначен"), 200);
    }
    void cleanup() {
        // Runs even when a test stops at a failed check, so an injected failure never carries over
        // into the next test.
        StopFailingInserts(*db, "Demand_notes");
        StopFailingUpdates(*db, "Demands");
        // A queued answer left unused means a message box that was expected never appeared.
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // Unread requests whatever their age, the others from the cut-off on; unread first; one
    // statement per load.
    void periodFilter_data() {
        // The period, as text of the drop-down list.
        QTest::addColumn<QString>("days");
        // Index 0 of ids in periodFilter is a placeholder, so 1 to 3 pick d1 to d3. For "15", d1
        // stays because it is unread although 365 days old, d2 at 20 days drops out and d3 at 3
        // days stays, giving {1, 3}.
        QTest::addColumn<QList<int>>("expected"); // indexes into d1, d2, d3
        QTest::newRow("7") << "7" << QList<int>{1, 3};
        QTest::newRow("15") << "15" << QList<int>{1, 3};
        QTest::newRow("30") << "30" << QList<int>{1, 2, 3};
        QTest::newRow("365") << "365" << QList<int>{1, 2, 3};
    }
    void periodFilter() {
        QFETCH(QString, days);
        QFETCH(QList<int>, expected);
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        // The window opens on the 15-day period.
        QCOMPARE(w.form.cbDemDn()->currentText(), QStringLiteral("15"));
        const int index = w.form.cbDemDn()->findText(days);
        const int before = db->dm().monitor().sectionCount();
        ChoosePeriod(w.form.cbDemDn(), index);
        // Choosing the period reads the list with a single statement.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        const int ids[] = {0, d1, d2, d3};
        QList<int> shown;
        for (int i = 0; i < w.model()->RootNodeCount(); ++i)
            shown << Rec(w.model()->RootNode(i)).ADemID;
        QList<int> want;
        for (int e : expected)
            want << ids[e];
        // Unread requests come first; the order of the rest is not checked, hence the sorting
        // below.
        QCOMPARE(shown.first(), d1);
        std::sort(shown.begin(), shown.end());
        std::sort(want.begin(), want.end());
        QCOMPARE(shown, want);
    }

    // What the rows show: status, author (bare login without a name), address with flat and
    // account only when given.
    void rowTexts() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        // Item 5 must be a period long enough to include d2, which at 20 days is outside the
        // default 15.
        ChoosePeriod(w.form.cbDemDn(), 5);
        TreeModel* m = w.model();
        TreeNode* r1 = Request(m, d1);
        TreeNode* r2 = Request(m, d2);
        TreeNode* r3 = Request(m, d3);
        QVERIFY(r1 && r2 && r3);
        QCOMPARE(m->OnGetText(*r1, 0), QStringLiteral("Не прочитано"));
        QCOMPARE(m->OnGetText(*r2, 0), QStringLiteral("Прочитано"));
        QCOMPARE(m->OnGetText(*r3, 0), QStringLiteral("Закрыто заявителем"));
        QCOMPARE(m->OnGetText(*r1, 2), QStringLiteral("Котов Лев Ивич (res.k)"));
        // The applicant without a name shows as the login alone.
        QCOMPARE(m->OnGetText(*r3, 2), QStringLiteral("res.anon"));
        // A flat and an account are appended only when given: d1 on 4401 with flat 12 gets both,
        // d2 on account 0 with no flat gets the bare address.
        QCOMPARE(m->OnGetText(*r1, 3), address + QStringLiteral(", кв.12, ЛС:4401"));
        QCOMPARE(m->OnGetText(*r2, 3), address);
        QCOMPARE(m->OnGetText(*r1, 4), QStringLiteral("Течёт крыша"));
        const QDateTime arrived = Rec(r1).ADemDate;
        QCOMPARE(m->OnGetText(*r1, 1), arrived.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        // Checks the format as well, since an invalid date would give empty text on both sides of
        // the comparison above.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))
                    .match(m->OnGetText(*r1, 1))
                    .hasMatch());
        // Column 5 is the group's name; AddDemand always uses group 1.
        QCOMPARE(m->OnGetText(*r1, 5), Value(QStringLiteral("SELECT dgroup_name FROM Demand_groups WHERE "
                                                            "dgroup_id = 1")));
    }

    // Closing the period list reloads even when the period stays: a request that arrived meanwhile
    // is listed.
    void closingThePeriodListReloads() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        const int rows = w.model()->RootNodeCount();
        // Inserted after the window has loaded its list.
        const int fresh = AddDemand(0, 0, 4401, named, QStringLiteral("Новая"));
        // Closes the list on the index already chosen; the reload still happens.
        ChoosePeriod(w.form.cbDemDn(), w.form.cbDemDn()->currentIndex());
        QCOMPARE(w.model()->RootNodeCount(), rows + 1);
        QVERIFY(Request(w.model(), fresh));
    }

    // A double click on a request opens it (its replies load) and runs "Ответить"; the click does not
    // also fold the row again.
    void doubleClickReplies() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        TVSTree* grid = w.form.VST1();
        TreeModel* m = w.model();
        TreeNode* r1 = Request(m, d1);
        Select(grid, r1);
        bool asked = false;
        // Rejecting the dialog means the double click writes no reply; the count of 2 checked
        // below proves it.
        WhenModal<TeDemNoteForm>([&asked](TeDemNoteForm* f) {
            asked = true;
            f->reject();
        });
        // Emitted on column 4 of d1; the row must end up expanded, not folded back.
        emit grid->doubleClicked(m->IndexOf(r1, 4));
        QVERIFY(asked);
        QVERIFY(grid->isExpanded(m->IndexOf(r1)));
        QCOMPARE(r1->ChildCount(), 2);
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT COUNT(*) FROM Demand_notes WHERE demand_id = %d"), {d1})),
            QStringLiteral("2"));
    }

    // Replies load on the first expansion only, oldest first; a request without replies has no
    // expand button.
    void repliesLoadOnFirstExpansion() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        // The cast gives access to hasChildren, which answers before anything is loaded: true for
        // d1 with its notes, false for d3.
        auto* m = static_cast<TLazyTreeModel*>(w.model());
        TreeNode* r1 = Request(m, d1);
        TreeNode* r3 = Request(m, d3);
        QVERIFY(m->hasChildren(m->IndexOf(r1)));
        QVERIFY(!m->hasChildren(m->IndexOf(r3)));
        QCOMPARE(r1->ChildCount(), 0);
        const int before = db->dm().monitor().sectionCount();
        w.form.VST1()->expand(m->IndexOf(r1));
        // QTRY_COMPARE waits for the replies, which may arrive through the event loop.
        QTRY_COMPARE(r1->ChildCount(), 2);
        QCOMPARE(m->OnGetText(*r1->Child(0), 4), QStringLiteral("Принято"));
        QCOMPARE(m->OnGetText(*r1->Child(1), 4), QStringLiteral("Мастер назначен"));
        QCOMPARE(m->OnGetText(*r1->Child(1), 2), QStringLiteral("Иванова Анна Сергеевна (tsj.staff)"));
        // Replies leave the address column empty.
        QCOMPARE(m->OnGetText(*r1->Child(1), 3), QString());
        // Replies of the acting user are green, the others keep the default colour, an invalid
        // QColor.
        QCOMPARE(m->OnGetTextColor(*r1->Child(1), 4), QColor(0, 128, 0));
        QCOMPARE(m->OnGetTextColor(*r1->Child(0), 4), QColor());
        w.form.VST1()->collapse(m->IndexOf(r1));
        w.form.VST1()->expand(m->IndexOf(r1));
        QCoreApplication::processEvents();
        // Collapsing and expanding again runs no second query: one statement in all.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        QCOMPARE(r1->ChildCount(), 2);
    }

    // A reply to a request closed by its applicant: stored as typed (apostrophe included), the
    // request read again; the new row under it, selected.
    void replyStoredAndRequestMarkedRead() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        TreeNode* r3 = Request(w.model(), d3);
        Select(w.form.VST1(), r3);
        // The apostrophe checks quoting; the padding typed around the text must not be stored.
        const QString text = QStringLiteral("Мастер O'Brien придёт завтра");
        ReplyWith(QStringLiteral("  ") + text + QStringLiteral(" "));
        w.Trigger(w.form.actDemNoteIns());
        QCOMPARE(
            Rows(Format(QStringLiteral("SELECT user_id, dnote_text FROM Demand_notes WHERE demand_id = %d"),
                        {d3})),
            QStringList{QString::number(me) + u'|' + text});
        // "1|1" means status 1 (read) and date_upd equal to the new reply's date.
        QCOMPARE(Value(Format(
                     QStringLiteral("SELECT demand_status, date_upd = (SELECT dnote_date FROM "
                                    "Demand_notes WHERE demand_id = %d) FROM Demands WHERE demand_id = %d"),
                     {d3, d3})),
                 QStringLiteral("1|1"));
        QCOMPARE(r3->ChildCount(), 1);
        TreeNode* added = r3->Child(0);
        // The new reply becomes the selected row.
        QCOMPARE(w.form.VST1()->GetFirstSelected(), added);
        QCOMPARE(w.model()->OnGetText(*r3, 0), QStringLiteral("Прочитано"));
        QCOMPARE(w.model()->OnGetText(*added, 4), text);
        QCOMPARE(Rec(added).ADNoteID,
                 Value(Format(QStringLiteral("SELECT dnote_id FROM Demand_notes WHERE demand_id = %d"), {d3}))
                     .toInt());
        // The own new reply is the latest: it can be withdrawn.
        QVERIFY(w.Enabled(w.form.actDemNoteDel()));
    }

    // Replying to a request whose replies were not loaded: the thread is loaded first, the new
    // reply last.
    void replyJoinsTheWholeThread() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        TreeNode* r1 = Request(w.model(), d1);
        Select(w.form.VST1(), r1);
        ReplyWith(QStringLiteral("Ещё раз"));
        w.Trigger(w.form.actDemNoteIns());
        // The two existing replies load first, so the new one is third.
        QCOMPARE(r1->ChildCount(), 3);
        QCOMPARE(w.model()->OnGetText(*r1->Child(2), 4), QStringLiteral("Ещё раз"));
    }

    // Blanks only keep OK disabled; Cancel writes nothing.
    void emptyReplyRefused() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        Select(w.form.VST1(), Request(w.model(), d3));
        bool okEnabled = true;
        WhenModal<TeDemNoteForm>([&okEnabled](TeDemNoteForm* f) {
            TypeText(f->edDNoteText(), QStringLiteral("   "));
            CommandRules::instance().evaluate();
            // Read while the blank text is in place; the action is then triggered anyway to show
            // that it refuses too, and Cancel closes.
            okEnabled = f->btnOK()->isEnabled();
            f->actOK()->trigger();
            f->btnCancel()->click();
        });
        w.Trigger(w.form.actDemNoteIns());
        QVERIFY(!okEnabled);
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT COUNT(*) FROM Demand_notes WHERE demand_id = %d"), {d3})),
            QStringLiteral("0"));
        // Status 2 remains: a refused reply does not mark the request read.
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT demand_status FROM Demands WHERE demand_id = %d"), {d3})),
            QStringLiteral("2"));
        QCOMPARE(Request(w.model(), d3)->ChildCount(), 0);
    }

    // A refused insert keeps the dialog open with the text; a refused status update takes the new
    // reply back, so that trying again does not store it twice.
    void failedWritesLeaveNoReply() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        Select(w.form.VST1(), Request(w.model(), d3));
        // Round 0 refuses the reply insert; round 1 lets the insert through but refuses the status
        // update, after which the reply must be taken back. Both failures are stopped at the end
        // of each round, so each round has only its own.
        for (int round = 0; round < 2; ++round) {
            if (round == 0)
                FailInserts(*db, "Demand_notes", "1");
            else
                FailUpdates(*db, "Demands", "1");
            // Answers the error box that the refused write shows.
            MessageSeam::setNextAnswer(mrOk);
            bool stayedOpen = false;
            QString kept;
            WhenModal<TeDemNoteForm>([&](TeDemNoteForm* f) {
                TypeText(f->edDNoteText(), QStringLiteral("Ответ"));
                CommandRules::instance().evaluate();
                f->btnOK()->click();
                // Read right after OK: the dialog is still visible and keeps the typed text for
                // another try.
                stayedOpen = f->isVisible();
                kept = f->edDNoteText()->toPlainText();
            });
            w.Trigger(w.form.actDemNoteIns());
            QVERIFY(stayedOpen);
            QCOMPARE(kept, QStringLiteral("Ответ"));
            QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
            // The error box passes on the database's refusal message.
            QVERIFY(MessageSeam::history().last().text.contains(QStringLiteral("refused by test")));
            QCOMPARE(
                Value(Format(QStringLiteral("SELECT COUNT(*) FROM Demand_notes WHERE demand_id = %d"), {d3})),
                QStringLiteral("0"));
            QCOMPARE(
                Value(Format(QStringLiteral("SELECT demand_status FROM Demands WHERE demand_id = %d"), {d3})),
                QStringLiteral("2"));
            QCOMPARE(Request(w.model(), d3)->ChildCount(), 0);
            StopFailingInserts(*db, "Demand_notes");
            StopFailingUpdates(*db, "Demands");
        }
    }

    // Withdrawing: only one's own latest reply; the question first; the row before it selected.
    void withdrawOwnLatestReply() {
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        TreeNode* r1 = Request(w.model(), d1);
        // Loads the replies directly instead of by expanding; SetExpanded then shows them.
        static_cast<TLazyTreeModel*>(w.model())->InitChildren(r1);
        w.form.VST1()->SetExpanded(r1, true);
        QCOMPARE(r1->ChildCount(), 2);
        TreeNode* others = r1->Child(0);
        TreeNode* mine = r1->Child(1);
        Select(w.form.VST1(), r1);
        // Withdrawing is off on the request row and on the other user's reply; it is on only for
        // my latest one.
        QVERIFY(!w.Enabled(w.form.actDemNoteDel()));
        Select(w.form.VST1(), others);
        QVERIFY(!w.Enabled(w.form.actDemNoteDel()));
        Select(w.form.VST1(), mine);
        QVERIFY(w.Enabled(w.form.actDemNoteDel()));

        // Declining the question removes nothing.
        MessageSeam::setNextAnswer(mrNo);
        w.Trigger(w.form.actDemNoteDel());
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Удалить Ваш ответ?"));
        QCOMPARE(r1->ChildCount(), 2);

        // The Delete key in the grid does what the command does, question included.
        MessageSeam::setNextAnswer(mrYes);
        w.Press(w.form.VST1(), Qt::Key_Delete);
        // The key asked one more question, the second in the history.
        QCOMPARE(MessageSeam::history().size(), 2);
        QCOMPARE(
            Rows(Format(QStringLiteral("SELECT dnote_text FROM Demand_notes WHERE demand_id = %d"), {d1})),
            QStringList{QStringLiteral("Принято")});
        QCOMPARE(r1->ChildCount(), 1);
        // After withdrawing, the row before the removed one is selected.
        QCOMPARE(w.form.VST1()->GetFirstSelected(), others);
        // Another user's reply, now the latest, still cannot be withdrawn, by the key neither.
        QVERIFY(!w.Enabled(w.form.actDemNoteDel()));
        w.Press(w.form.VST1(), Qt::Key_Delete);
        // No new question: the key does nothing on a reply that cannot be withdrawn.
        QCOMPARE(MessageSeam::history().size(), 2);
        QCOMPARE(r1->ChildCount(), 1);
        // Withdrawing a reply leaves the request's status as it was.
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT demand_status FROM Demands WHERE demand_id = %d"), {d1})),
            QStringLiteral("0"));
    }

    // Reply templates: the reply typed becomes one, a template starts a reply; they are kept per
    // organization and can be removed.
    void replyTemplates() {
        // Starts from an empty list; item 0 of the list is not a template, so an empty list shows
        // one item.
        SaveReplyTemplates(Org, {});
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        Select(w.form.VST1(), Request(w.model(), d3));
        const QString text = QStringLiteral("Заявка принята, мастер придёт завтра");
        int itemsBefore = 0;
        int itemsAfter = 0;
        WhenModal<TeDemNoteForm>([&](TeDemNoteForm* f) {
            itemsBefore = f->cbTemplates()->count();
            TypeText(f->edDNoteText(), text);
            f->btnAddTemplate()->click();
            itemsAfter = f->cbTemplates()->count();
            f->edDNoteText()->clear();
            // setCurrentIndex does not emit activated, so the signal is sent by hand to fill the
            // text from the template.
            f->cbTemplates()->setCurrentIndex(1);
            emit f->cbTemplates()->activated(1);
            CommandRules::instance().evaluate();
            f->btnOK()->click();
        });
        w.Trigger(w.form.actDemNoteIns());
        QCOMPARE(itemsBefore, 1);
        QCOMPARE(itemsAfter, 2);
        QCOMPARE(LoadReplyTemplates(Org), QStringList{text});
        // Templates are kept per organization; a different INN finds none.
        QVERIFY(LoadReplyTemplates(QStringLiteral("3570504213")).isEmpty());
        QCOMPARE(
            Rows(Format(QStringLiteral("SELECT dnote_text FROM Demand_notes WHERE demand_id = %d"), {d3})),
            QStringList{text});

        TeDemNoteForm form;
        // Setting the organization loads its templates into a fresh dialog.
        form.SetOrgINN(Org);
        QCOMPARE(form.cbTemplates()->itemText(1), ReplyTemplateCaption(text));
        form.cbTemplates()->setCurrentIndex(1);
        emit form.cbTemplates()->activated(1);
        form.btnDelTemplate()->click();
        QVERIFY(LoadReplyTemplates(Org).isEmpty());
        QCOMPARE(form.cbTemplates()->count(), 1);
    }

    // An own reply that is not the latest of its request cannot be withdrawn.
    void ownEarlierReplyStays() {
        // A newer reply by the other user makes my 200-day-old reply no longer the latest.
        AddNote(d1, other, QStringLiteral("Закрываем"), 100);
        TestSession s = Session();
        RegisterWindow<TdDemandsForm> w(s);
        TreeNode* r1 = Request(w.model(), d1);
        static_cast<TLazyTreeModel*>(w.model())->InitChildren(r1);
        QCOMPARE(r1->ChildCount(), 3);
        Select(w.form.VST1(), r1->Child(1));
        QCOMPARE(Rec(r1->Child(1)).AUserID, me);
        QVERIFY(!w.Enabled(w.form.actDemNoteDel()));
    }

    // The window acts for its session's user, whoever the sign-in names (here a resident): his
    // replies are the green ones, only his latest one can be withdrawn, and a reply is written
    // and shown under him and withdrawn as his.
    void windowActsForTheSessionsUser_data() {
        // Picks the session user; the sign-in is a resident in both rows.
        QTest::addColumn<bool>("staff"); // the session's user: tsj.staff (me) or tsj.chair (other)
        QTest::newRow("tsj.staff") << true;
        QTest::newRow("tsj.chair") << false;
    }
    void windowActsForTheSessionsUser() {
        QFETCH(bool, staff);
        // Signs back in as me even when a check ends the test early, since the tests that follow
        // expect me.
        const auto signBackIn = qScopeGuard([this] {
            SignInAs(me, QStringLiteral("tsj.staff"), QStringLiteral("Иванова"), QStringLiteral("Анна"),
                     QStringLiteral("Сергеевна"), Org);
        });
        SignInAs(named, QStringLiteral("res.k"), QStringLiteral("Котов"), QStringLiteral("Лев"),
                 QStringLiteral("Ивич"), Org);
        TestSession s = Session();
        // The window must follow s.user, not the signed-in resident.
        s.user = staff ? TSessionUser{me,
                                      QStringLiteral("tsj.staff"),
                                      QStringLiteral("Иванова"),
                                      QStringLiteral("Анна"),
                                      QStringLiteral("Сергеевна"),
                                      Org}
                       : TSessionUser{other,
                                      QStringLiteral("tsj.chair"),
                                      QStringLiteral("Петров"),
                                      QStringLiteral("Олег"),
                                      QStringLiteral("Ильич"),
                                      Org};
        const int user = s.user->AUserID;
        RegisterWindow<TdDemandsForm> w(s);
        TreeModel* m = w.model();

        // d1: "Принято" by tsj.chair, then "Мастер назначен" by tsj.staff, the latest.
        TreeNode* r1 = Request(m, d1);
        static_cast<TLazyTreeModel*>(m)->InitChildren(r1);
        QCOMPARE(r1->ChildCount(), 2);
        // The green colour moves with the session user: Child(0) is the other user's reply,
        // Child(1) mine.
        QCOMPARE(m->OnGetTextColor(*r1->Child(0), 4), staff ? QColor() : QColor(0, 128, 0));
        QCOMPARE(m->OnGetTextColor(*r1->Child(1), 4), staff ? QColor(0, 128, 0) : QColor());
        Select(w.form.VST1(), r1->Child(1));
        QCOMPARE(w.Enabled(w.form.actDemNoteDel()), staff);

        TreeNode* r3 = Request(m, d3);
        Select(w.form.VST1(), r3);
        ReplyWith(QStringLiteral("Ответ"));
        w.Trigger(w.form.actDemNoteIns());
        QCOMPARE(Rows(Format(QStringLiteral("SELECT user_id FROM Demand_notes WHERE demand_id = %d"), {d3})),
                 QStringList{QString::number(user)});
        QCOMPARE(r3->ChildCount(), 1);
        QCOMPARE(m->OnGetText(*r3->Child(0), 2), staff ? QStringLiteral("Иванова Анна Сергеевна (tsj.staff)")
                                                       : QStringLiteral("Петров Олег Ильич (tsj.chair)"));
        // Moves the focus off the reply, whose colours would otherwise be those of a focused row.
        Select(w.form.VST1(), r3); // the focused row has colours of its own
        QCOMPARE(m->OnGetTextColor(*r3->Child(0), 4), QColor(0, 128, 0));
        Select(w.form.VST1(), r3->Child(0));
        MessageSeam::setNextAnswer(mrYes);
        // The reply just written is the session user's latest, so it can be withdrawn.
        w.Trigger(w.form.actDemNoteDel());
        QCOMPARE(
            Value(Format(QStringLiteral("SELECT COUNT(*) FROM Demand_notes WHERE demand_id = %d"), {d3})),
            QStringLiteral("0"));
        QCOMPARE(r3->ChildCount(), 0);
    }
};

// The moc output is included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDemands)
#include "TestDemands.moc"
