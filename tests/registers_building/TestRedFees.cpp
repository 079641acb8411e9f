/*
 * Tests the reduced-fees register window of a building against a demo database: the services and
 * cases grids, switching years, numbering new cases, the editor's checks, editing, deleting and
 * the yearly note. init deletes the organization's cases and notes before each test, and cleanup
 * requires every queued message answer to have been used. Each test opens the window through
 * RegisterWindow with a session for building A. It registers a WhenModal callback that drives an
 * editor before triggering the action that opens it. It queues MessageSeam answers for the message
 * boxes it expects and counts statements through the monitor's sectionCount.
 */
#include "FormOnce.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "RedFeesRec.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "VSTDateBox.h"
#include "VSTNumberBox.h"
#include "dBuildRedFees.h"
#include "eRedFees.h"
#include "eStrPrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

class TestRedFees : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and released in cleanupTestCase, so every test shares one database.
    std::unique_ptr<TestDb> db;
    // The organization all test cases are filed under; init deletes its rows, so each test starts
    // with no cases.
    QString inn = QStringLiteral("0345678901");
    // The first two buildings by HOUSEGUID; guidB holds cases that belong to another building of
    // the same organization.
    QString guidA;
    QString guidB;
    // Read once when the test object is built; tests file cases under this year and the one before
    // it.
    int thisYear = QDate::currentDate().year();

    // The session points at building A for the current year; listsCasesByService checks s.year
    // after a year switch, so the window is expected to write back into the session it was given.
    TestSession Session() {
        TestSession s;
        s.inn = inn;
        s.year = thisYear;
        s.current = LoadBuilding(guidA);
        return s;
    }
    // Inserts a case directly, bypassing the window; the act number is the registration number as
    // text. Dates are passed as "yyyy-MM-dd" strings, e.g. "%1-03-01" with the year.
    void AddCase(const QString& guid, int regNum, const QString& date, int serv) {
        ExecSQLFmt(
            "INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, act_num, serv_id, "
            "cause_note) "
            "VALUES (%s, %s, %d, %s, %s, %d, 'причина')",
            {StrToSQL(inn), StrToSQL(guid), regNum, StrToSQL(date), StrToSQL(QString::number(regNum)), serv});
    }
    // Walks every node of the services tree in order and returns the first whose level matches.
    // Level 1 matches on AServID and any other level on ASGrID, so Service(f, 1, 0) finds the
    // group row with ASGrID 1. Returns nullptr if nothing matches.
    TreeNode* Service(TdBuildRedFeesForm& f, int servID, int level = 1) {
        TreeModel* m = f.VST2()->Model();
        for (TreeNode* n = m->GetFirst(); n; n = m->GetNext(n)) {
            const auto& r = n->Rec<TServiceRec>();
            if (r.ALevel == level && (level == 1 ? r.AServID : r.ASGrID) == servID)
                return n;
        }
        return nullptr;
    }
    // Registration numbers of the cases grid, in the order the rows are shown.
    QList<int> Visible(TdBuildRedFeesForm& f) { return VisibleValues(f.VST1(), &TRedFeesRec::ARegNum); }
    // MAX over the key yields NULL when no row matches, which COALESCE turns into "none". This
    // lets tests detect a deleted or renumbered case. The column is spliced into the SQL text, so
    // callers pass a column name.
    QString Stored(const QString& column, const QString& guid, int regNum) {
        return GetSQLStrFmt("SELECT COALESCE(MAX(" + column +
                                "), 'none') FROM Reduced_fees WHERE org_UO_inn = %s "
                                "AND HOUSEGUID = %s AND reg_num = %d",
                            {StrToSQL(inn), StrToSQL(guid), regNum});
    }
    // Selecting and deleting before typing makes the typed text replace the box's content instead
    // of being inserted into it.
    static void SetBox(QLineEdit* box, const QString& text) {
        box->selectAll();
        box->del();
        TypeText(box, text);
    }

private slots:
    void initTestCase() {
        // The Russian locale makes decimal commas and dd.MM.yyyy dates parse as they do in the
        // program.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QSqlQuery q = db->dm().query("SELECT HOUSEGUID FROM Buildings ORDER BY HOUSEGUID LIMIT 2");
        // Fails the whole run if the demo data has fewer than two buildings.
        QVERIFY(q.next());
        guidA = q.value(0).toString();
        QVERIFY(q.next());
        guidB = q.value(0).toString();
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        // Clearing every case of the organization is what lets applicationNumbers expect number 1
        // for the first case.
        ExecSQLFmt("DELETE FROM Reduced_fees WHERE org_UO_inn = %s", {StrToSQL(inn)});
        ExecSQLFmt("DELETE FROM Rep_notes WHERE org_inn = %s", {StrToSQL(inn)});
    }
    // A queued answer left over means an expected message box was never shown.
    void cleanup() { QCOMPARE(MessageSeam::pendingAnswers(), 0); }

    // Services in one statement (groups 1 and 2 only), cases in another; a group shows no cases, a
    // service only its own; a case of another year is not listed.
    void listsCasesByService() {
        const QString date = QStringLiteral("%1-03-01").arg(thisYear);
        // Only cases 1 and 2 belong to service 11 of building A this year. Case 3 is another
        // service, case 4 another year and case 5 another building.
        AddCase(guidA, 1, date, 11);
        AddCase(guidA, 2, date, 11);
        AddCase(guidA, 3, date, 12);
        AddCase(guidA, 4, QStringLiteral("%1-03-01").arg(thisYear - 1), 11);
        AddCase(guidB, 5, date, 11);
        TestSession s = Session();
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        // Opening the window reads exactly two statements: services and cases.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 2);
        QCOMPARE(w.form.VST2()->Model()->RootNodeCount(), 2);
        QCOMPARE(w.form.actGetBuild()->text(), BuildAddrText(s.current));
        // No service is focused yet, so no cases are listed.
        QVERIFY(Visible(w.form).isEmpty());
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        QCOMPARE(Visible(w.form), (QList<int>{2, 1}));
        QCOMPARE(w.form.lbRFServ()->text(), QStringLiteral("Холодное водоснабжение"));
        QVERIFY(w.Enabled(w.form.Action("actRefFeesIns")));
        // A level-0 group row: it lists no cases, clears the service label and disables adding.
        w.form.VST2()->SetFocusedCell(Service(w.form, 1, 0), 0);
        QVERIFY(Visible(w.form).isEmpty());
        QCOMPARE(w.form.lbRFServ()->text(), QString());
        QVERIFY(!w.Enabled(w.form.Action("actRefFeesIns")));

        // The year shown again: nothing is read; another year reloads.
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        int mark = db->dm().monitor().sectionCount();
        // Re-activating the year already shown must not issue any statement.
        w.form.edYear()->setCurrentIndex(w.form.edYear()->findText(QString::number(thisYear)));
        emit w.form.edYear()->activated(w.form.edYear()->currentIndex());
        QCOMPARE(db->dm().monitor().sectionCount(), mark);
        w.form.edYear()->setCurrentIndex(w.form.edYear()->findText(QString::number(thisYear - 1)));
        emit w.form.edYear()->activated(w.form.edYear()->currentIndex());
        // Activating another year costs one statement and updates the session's year; only case 4
        // is listed.
        QCOMPARE(db->dm().monitor().sectionCount() - mark, 1);
        QCOMPARE(s.year, thisYear - 1);
        QCOMPARE(Visible(w.form), QList<int>{4});
    }

    // The server fails a load (the table is away): the error is shown, the grid is left whole and
    // empty, and the next load after the server is back shows the year's cases.
    void failingLoadThenRetry() {
        AddCase(guidA, 1, QStringLiteral("%1-03-01").arg(thisYear), 11);
        AddCase(guidA, 2, QStringLiteral("%1-03-01").arg(thisYear - 1), 11);
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        QCOMPARE(Visible(w.form), QList<int>{1});
        const auto switchTo = [&](int year) {
            w.form.edYear()->setCurrentIndex(w.form.edYear()->findText(QString::number(year)));
            emit w.form.edYear()->activated(w.form.edYear()->currentIndex());
        };
        // Renaming the table makes the next load fail on the server.
        TestDb::adminExec(
            QStringLiteral("RENAME TABLE `%1`.Reduced_fees TO `%1`.Reduced_fees_away").arg(db->name()));
        // Answers the error box the failed load is expected to show.
        MessageSeam::setNextAnswer(mrOk);
        switchTo(thisYear - 1);
        // Restored right after the switch, before any assertion can fail, so a failing compare
        // does not leave the table renamed for later tests.
        TestDb::adminExec(
            QStringLiteral("RENAME TABLE `%1`.Reduced_fees_away TO `%1`.Reduced_fees").arg(db->name()));
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        TreeModel* cases = w.form.VST1()->Model();
        // The failed load leaves the model's update count at 0 and no rows in the grid.
        QCOMPARE(cases->UpdateCount(), 0);
        QCOMPARE(cases->RootNodeCount(), 0);
        // The Qt-side view model must agree with the tree model's row count.
        QCOMPARE(w.form.VST1()->model()->rowCount(), 0);
        switchTo(thisYear);
        QCOMPARE(cases->UpdateCount(), 0);
        QCOMPARE(Visible(w.form), QList<int>{1});
    }

    // Without a building nothing is loaded and nothing can be added.
    void noBuilding() {
        TestSession s = Session();
        // An empty building record stands for "no building chosen".
        s.current = TBuildRec();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        QCOMPARE(w.form.actGetBuild()->text(), QStringLiteral("Выберите дом"));
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        QVERIFY(!w.Enabled(w.form.Action("actRefFeesIns")));
    }

    // The organization's first case gets number 1; later ones the highest of the organization plus
    // one, even when it belongs to another building and year. The act number starts as the same digits.
    void applicationNumbers() {
        // With no cases of the organization the first number is 1.
        QCOMPARE(TdBuildRedFeesForm::NextRegNum(inn), 1);
        // The highest number, 7, belongs to building B two years ago; the next case of building A
        // this year must still get 8.
        AddCase(guidB, 7, QStringLiteral("%1-01-10").arg(thisYear - 2), 11);
        AddCase(guidA, 3, QStringLiteral("%1-01-10").arg(thisYear), 11);
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        w.form.VST2()->SetFocusedCell(Service(w.form, 14), 0);
        QString offered, act;
        WhenModal<TeRedFeesForm>([&](TeRedFeesForm* f) {
            offered = f->edRegNum()->text();
            act = f->edActNum()->text();
            // A new case defaults to today's date and a count of 1 day.
            QCOMPARE(f->edRegDate()->DateTime().date(), QDate::currentDate());
            QCOMPARE(f->edCntDays()->text(), QStringLiteral("1"));
            SetBox(f->edCauseNote(), QStringLiteral("Авария на сетях"));
            // Editor index 1 is expected to be stored as agroup_id 2 and shown as "РСО".
            f->edAAGrID()->setCurrentIndex(1);
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actRefFeesIns"));
        QCOMPARE(offered, QStringLiteral("8"));
        QCOMPARE(act, QStringLiteral("8"));
        QCOMPARE(Stored("cause_note", guidA, 8), QStringLiteral("Авария на сетях"));
        QCOMPARE(Stored("agroup_id", guidA, 8), QStringLiteral("2"));
        QCOMPARE(Stored("serv_id", guidA, 8), QStringLiteral("14"));
        QCOMPARE(w.form.CurrRedFeesRec()->ARegNum, 8);
        QCOMPARE(w.form.CurrRedFeesRec()->AAGrName, QStringLiteral("РСО"));
        QCOMPARE(Visible(w.form), QList<int>{8});
        // A clean insert shows no message.
        QVERIFY(MessageSeam::history().isEmpty());
    }

    // Another user takes the offered number while the editor is open: the database gives the case
    // the next free number (the act number follows) and the user is told.
    void offeredNumberTakenMeanwhile() {
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        WhenModal<TeRedFeesForm>([&](TeRedFeesForm* f) {
            // The database is empty, so 1 is offered; the callback then takes 1 for building B
            // while the editor is still open.
            QCOMPARE(f->edRegNum()->text(), QStringLiteral("1"));
            AddCase(guidB, 1, QStringLiteral("%1-01-10").arg(thisYear), 11);
            SetBox(f->edCauseNote(), QStringLiteral("Причина"));
            // Answers the box telling the user the number was changed.
            MessageSeam::setNextAnswer(mrOk);
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actRefFeesIns"));
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Номер заявления 1 уже занят, случаю присвоен номер 2"));
        QCOMPARE(Stored("act_num", guidA, 2), QStringLiteral("2"));
        // No row of building A was written under the taken number 1.
        QCOMPARE(Stored("act_num", guidA, 1), QStringLiteral("none"));
        QCOMPARE(w.form.CurrRedFeesRec()->ARegNum, 2);
        QCOMPARE(w.form.CurrRedFeesRec()->AActNum, QStringLiteral("2"));
    }

    // The editor's checks; a number typed by the user that another case of the organization has is
    // refused and nothing is written; text that is not a date is named.
    void editorChecks() {
        // Number 5 is taken by building B, which still blocks it for building A.
        AddCase(guidB, 5, QStringLiteral("%1-01-10").arg(thisYear), 11);
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        QStringList messages;
        WhenModal<TeRedFeesForm>([&](TeRedFeesForm* f) {
            // One answer for each of the six refused OK presses below.
            MessageSeam::setNextAnswers({mrOk, mrOk, mrOk, mrOk, mrOk, mrOk});
            // A number of 0 counts as no number.
            SetBox(f->edRegNum(), QStringLiteral("0"));
            f->actOK()->trigger();
            SetBox(f->edRegNum(), QStringLiteral("5"));
            f->edRegDate()->clear();
            f->actOK()->trigger();
            // A date that does not exist is reported with the text as typed.
            f->edRegDate()->setText(QStringLiteral("30.02.2024"));
            f->actOK()->trigger();
            f->edRegDate()->SetDateTime(QDateTime(QDate(thisYear, 2, 1), QTime(0, 0)));
            SetBox(f->edCntDays(), QStringLiteral("0"));
            f->actOK()->trigger();
            SetBox(f->edCntDays(), QStringLiteral("3"));
            f->actOK()->trigger();
            // The duplicate number is reported only once every field passes, so it comes last in
            // the expected list.
            SetBox(f->edCauseNote(), QStringLiteral("Причина"));
            f->actOK()->trigger();
            for (const auto& m : MessageSeam::history())
                messages << m.text;
            // Closing without saving; the count below proves nothing was written.
            f->reject();
        });
        w.Trigger(w.form.Action("actRefFeesIns"));
        QCOMPARE(messages, (QStringList{"Не введен номер заявления", "Не введена дата заявления",
                                        "\"30.02.2024\" не является датой", "Не указано количество дней",
                                        "Не указана причина", "Номер заявления 5 уже занят"}));
        // Only the fixture case of building B remains.
        QCOMPARE(GetSQLIntFmt("SELECT COUNT(*) FROM Reduced_fees WHERE org_UO_inn = %s", {StrToSQL(inn)}), 1);
        QVERIFY(Visible(w.form).isEmpty());
    }

    // Editing the number updates the case found by its previous number; deleting asks with it.
    void editAndDelete() {
        AddCase(guidA, 4, QStringLiteral("%1-01-10").arg(thisYear), 11);
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        w.form.VST1()->SetFocusedCell(w.form.VST1()->GetFirstVisible(), 0);
        // Added after the window loaded, so the window has never read it; refusing 6 shows that
        // the duplicate check asks the database.
        AddCase(guidB, 6, QStringLiteral("%1-01-10").arg(thisYear - 1), 11);
        WhenModal<TeRedFeesForm>([&](TeRedFeesForm* f) {
            // The edit editor opens with focus on the cause note.
            QCOMPARE(QApplication::focusWidget(), f->edCauseNote());
            // A number another case of the organization has is refused.
            SetBox(f->edRegNum(), QStringLiteral("6"));
            MessageSeam::setNextAnswer(mrOk);
            f->actOK()->trigger();
            QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Номер заявления 6 уже занят"));
            // After a refusal the editor stays open for correction.
            QVERIFY(f->isVisible());
            // Renumbering 4 to 9: the update must find the row by its previous number.
            SetBox(f->edRegNum(), QStringLiteral("9"));
            SetBox(f->edCauseNote(), QStringLiteral("Новая причина"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actRedFeesEdt"));
        QCOMPARE(Stored("cause_note", guidA, 9), QStringLiteral("Новая причина"));
        QCOMPARE(Stored("cause_note", guidA, 4), QStringLiteral("none"));
        // The grid shows the new number without reloading.
        QCOMPARE(w.model()->OnGetText(*w.form.VST1()->GetFirstVisible(), 0), QStringLiteral("9"));

        // Confirms the delete question, whose text carries the number.
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actRedFeesDel"));
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Удалить запись № 9"));
        QCOMPARE(Stored("cause_note", guidA, 9), QStringLiteral("none"));
        QVERIFY(Visible(w.form).isEmpty());
    }

    // A case whose application date the user moves to last year stays listed until the next load;
    // "Удалить" then deletes it, by its key: the window lists it, whatever year it is filed under
    // now.
    void deleteACaseMovedToAnotherYear() {
        AddCase(guidA, 4, QStringLiteral("%1-01-10").arg(thisYear), 11);
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        w.form.VST2()->SetFocusedCell(Service(w.form, 11), 0);
        w.form.VST1()->SetFocusedCell(w.form.VST1()->GetFirstVisible(), 0);
        WhenModal<TeRedFeesForm>([&](TeRedFeesForm* f) {
            // The date is moved into the previous year.
            f->edRegDate()->SetDateTime(QDateTime(QDate(thisYear - 1, 12, 20), QTime(0, 0)));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actRedFeesEdt"));
        // The stored year column follows the date, yet the row stays in the grid until the next
        // load.
        QCOMPARE(Stored("year", guidA, 4), QString::number(thisYear - 1));
        QCOMPARE(Visible(w.form), QList<int>{4});

        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actRedFeesDel"));
        // The confirmation is the only message, so the delete by key raised no error.
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(Stored("cause_note", guidA, 4), QStringLiteral("none"));
        QVERIFY(Visible(w.form).isEmpty());
    }

    // The yearly note of this register (its own label and key).
    void yearlyNote() {
        TestSession s = Session();
        RegisterWindow<TdBuildRedFeesForm> w(s);
        QString label;
        // The note editor's label is checked and the text is stored for this year under rep_id 1.
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            label = f->lbText()->text();
            f->edNote()->setText(QStringLiteral("Случаев не было"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actNote"));
        QCOMPARE(label, QStringLiteral("При отсутствии случаев снижения, выводить текст:"));
        QCOMPARE(
            GetSQLStrFmt("SELECT rep_text FROM Rep_notes WHERE year = %d AND org_inn = %s AND rep_id = 1",
                         {thisYear, StrToSQL(inn)}),
            QStringLiteral("Случаев не было"));
    }
};

QTEST_MAIN(TestRedFees)
#include "TestRedFees.moc"
