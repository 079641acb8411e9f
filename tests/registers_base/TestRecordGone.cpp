/*
 * Reproduces, for five dialog-edited registers, a record deleted by another user while its editor
 * is open. Each GoneCase supplies how to insert its record as that other user, how to read the
 * newest key and name it in a WHERE, its table, and a factory for a Register. Register drives the
 * real window through RegisterWindow: it makes an optional selection in the second tree, focuses
 * the record's row, and clicks the edit action with a modal hook that types into the editor and
 * presses OK. The test inserts a record, opens and selects it, then lets the other user insert a
 * second record and delete the first before OK is pressed.
 */
#include "BadWorkRec.h"
#include "BullRec.h"
#include "CommandRules.h"
#include "DemRec.h"
#include "Format.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "OtherUser.h"
#include "PurResRec.h"
#include "RedFeesRec.h"
#include "RegisterHarness.h"
#include "SessionParams.h"
#include "TypeText.h"
#include "dBadWorks.h"
#include "dBuildRedFees.h"
#include "dBulletins.h"
#include "dDemands.h"
#include "dPurRes.h"
#include "eBadWork.h"
#include "eBull.h"
#include "eDemNote.h"
#include "ePurRes.h"
#include "eRedFees.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

// The registers whose rows are edited in a dialog share one path for a record that another user
// deleted while the dialog was open: OK closes the dialog, the user is told, the row leaves the
// list and the list is read again.

namespace {

// The organization the session signs in as; every inserted record, the fixture user and the
// personal account belong to it.
const QString Org = QStringLiteral("0567890123");
// Compared exactly with the only message recorded after OK.
const QString GoneText = QStringLiteral("Запись не найдена в базе данных (возможно, она удалена).");

// What a case needs of the test database.
struct Fixture {
    // The current year; it goes into the session and into the dates of the inserted records.
    int year = 0;
    QString building;
    QString supplier; // an organization of the catalogue
    int resource = 0; // a resource of the catalogue
    int service = 0;  // a service of the first group
    int user = 0;     // a portal user of Org, signed in
    int account = 0;  // a personal account of Org in the building
};

// A register window with a dialog editor of its rows, driven as the user drives it.
class EditedRegister {
public:
    virtual ~EditedRegister() = default;
    // Whether the record with the key has a row in the window.
    virtual bool Listed(int key) = 0;
    // Selects the record's row; false when it has none.
    virtual bool Select(int key) = 0;
    // Runs the editor of the selected row ("Изменить", "Ответить"); a text is typed and OK pressed.
    // `closedByOK`: whether OK closed the editor.
    virtual void EditAndPressOK(bool& closedByOK) = 0;
};

// Form is the register window, Editor the dialog its action opens, Rec the record type of its
// rows; Parts::key maps a row's record to the key used by the case.
template <class Form, class Editor, class Rec> class Register : public EditedRegister {
public:
    struct Parts {
        std::function<int(const Rec&)> key;
        std::function<void(Form&)> prepare;  // what the user selects before the row (a resource, a service)
        std::function<void(Editor*)> change; // what the user types in the editor
        const char* editAction;
    };
    // prepare runs once, here, so its selection in the second tree is in place before Listed or
    // Select look for rows.
    Register(TestSession& s, Parts parts) : w(s), p(std::move(parts)) {
        if (p.prepare)
            p.prepare(w.form);
    }
    TreeNode* Row(int key) {
        return FindNode<Rec>(w.model(), [&](const Rec& r) { return p.key(r) == key; });
    }
    bool Listed(int key) override { return Row(key) != nullptr; }
    // Focusing the cell is not taken as proof of selection: the tree must also report the same
    // node as first selected, so false means no row or a row that could not be selected.
    bool Select(int key) override {
        TreeNode* n = Row(key);
        if (n)
            w.form.VST1()->SetFocusedCell(n, 0);
        return n && w.form.VST1()->GetFirstSelected() == n;
    }
    void EditAndPressOK(bool& closedByOK) override {
        // Reset first, so it stays false when the editor never opens and the hook never runs.
        closedByOK = false;
        // The hook is installed before the action below is triggered because the action opens the
        // editor modally; the hook runs while the dialog is up, types, re-evaluates the command
        // rules so OK sees the changed text, presses OK and notes whether the dialog hid.
        WhenModal<Editor>([&](Editor* f) {
            p.change(f);
            CommandRules::instance().evaluate();
            f->actOK()->trigger();
            closedByOK = !f->isVisible();
        });
        w.Trigger(w.form.Action(p.editAction));
    }

    RegisterWindow<Form> w;
    Parts p;
};

struct GoneCase {
    const char* name;
    // The record of the case numbered n, as an INSERT of another user.
    std::function<QString(const Fixture&, int n)> insert;
    // The key of the case's last record, and the condition that names a record by its key.
    std::function<int()> lastKey;
    std::function<QString(int key)> where;
    QString table;
    std::function<std::unique_ptr<EditedRegister>(TestSession&, const Fixture&)> open;
};

// Appends a marker so the box differs from the value the editor loaded.
void Append(QLineEdit* box) {
    box->setText(box->text() + QStringLiteral(" (исправлено)"));
}

int MaxOf(const QString& sql) {
    return GetSQLInt(sql);
}

const QList<GoneCase>& Cases() {
    static const QList<GoneCase> cases{
        {"purchased resources",
         [](const Fixture& f, int n) {
             // Format fills %d and %s in order from the list; strings go through StrToSQL, and the
             // year is used twice so the period spans that whole year.
             return Format(
                 QStringLiteral("INSERT INTO Pur_resources (cres_id, org_UO_inn, org_SP_inn, doc_num, "
                                "bdate, edate, pres_price, pres_volume, act_recv) VALUES (%d, %s, %s, "
                                "%s, '%d-01-01', '%d-12-31', 12.5, 0, '')"),
                 {f.resource, StrToSQL(Org), StrToSQL(f.supplier), StrToSQL(QStringLiteral("Д-%1").arg(n)),
                  f.year, f.year});
         },
         [] { return MaxOf(QStringLiteral("SELECT MAX(pres_id) FROM Pur_resources")); },
         [](int key) { return QStringLiteral("pres_id = %1").arg(key); }, QStringLiteral("Pur_resources"),
         [](TestSession& s, const Fixture& f) -> std::unique_ptr<EditedRegister> {
             using R = Register<TdPurResForm, TePurResForm, TPurResRec>;
             // Copied into the lambda so the stored Parts keeps the number, not a reference to the
             // Fixture.
             const int resource = f.resource;
             return std::make_unique<R>(
                 s, R::Parts{[](const TPurResRec& r) { return r.APResID; },
                             [resource](TdPurResForm& form) {
                                 // Selects the fixture's resource in the second tree before the
                                 // list of purchases is searched.
                                 TreeNode* n =
                                     FindNode<TComResRec>(form.VST2()->Model(), [&](const TComResRec& r) {
                                         return r.ACResID == resource;
                                     });
                                 form.VST2()->SetFocusedCell(n, 0);
                             },
                             [](TePurResForm* e) { Append(e->edDocNum()); }, "actPurResEdt"});
         }},
        {"findings",
         [](const Fixture& f, int n) {
             return Format(
                 QStringLiteral("INSERT INTO Bad_works (org_INN, doc_name, doc_num, doc_date, doc_note) "
                                "VALUES (%s, 'Акт', '%d', '%d-02-01', %s)"),
                 {StrToSQL(Org), n, f.year, StrToSQL(QStringLiteral("Факт %1").arg(n))});
         },
         [] { return MaxOf(QStringLiteral("SELECT MAX(bwork_id) FROM Bad_works")); },
         [](int key) { return QStringLiteral("bwork_id = %1").arg(key); }, QStringLiteral("Bad_works"),
         [](TestSession& s, const Fixture&) -> std::unique_ptr<EditedRegister> {
             using R = Register<TdBadWorksForm, TeBadWorkForm, TBadWorkRec>;
             return std::make_unique<R>(
                 s, R::Parts{[](const TBadWorkRec& r) { return r.ALevel == 0 ? r.ABWorkID : -1; },
                             {},
                             [](TeBadWorkForm* e) { Append(e->edDocNum()); },
                             "actBWorkEdt"});
         }},
        {"fee reductions",
         [](const Fixture& f, int n) {
             // n serves as both register and act number; the key of this register is reg_num
             // within Org, which is why lastKey and where below both filter by Org.
             return Format(
                 QStringLiteral("INSERT INTO Reduced_fees (org_UO_inn, HOUSEGUID, reg_num, reg_date, "
                                "act_num, serv_id, cause_note) VALUES (%s, %s, %d, '%d-03-01', '%d', "
                                "%d, 'Авария')"),
                 {StrToSQL(Org), StrToSQL(f.building), n, f.year, n, f.service});
         },
         [] {
             return MaxOf(
                 Format(QStringLiteral("SELECT MAX(reg_num) FROM Reduced_fees WHERE org_UO_inn = %s"),
                        {StrToSQL(Org)}));
         },
         [](int key) {
             return Format(QStringLiteral("org_UO_inn = %s AND reg_num = %d"), {StrToSQL(Org), key});
         },
         QStringLiteral("Reduced_fees"),
         [](TestSession& s, const Fixture& f) -> std::unique_ptr<EditedRegister> {
             using R = Register<TdBuildRedFeesForm, TeRedFeesForm, TRedFeesRec>;
             const int service = f.service;
             return std::make_unique<R>(
                 s, R::Parts{[](const TRedFeesRec& r) { return r.ARegNum; },
                             [service](TdBuildRedFeesForm& form) {
                                 TreeNode* n =
                                     FindNode<TServiceRec>(form.VST2()->Model(), [&](const TServiceRec& r) {
                                         // The level test keeps a row of another level carrying
                                         // the same number from being chosen.
                                         return r.ALevel == 1 && r.AServID == service;
                                     });
                                 form.VST2()->SetFocusedCell(n, 0);
                             },
                             [](TeRedFeesForm* e) { Append(e->edCauseNote()); }, "actRedFeesEdt"});
         }},
        {"announcements",
         [](const Fixture& f, int n) {
             // Authored by the fixture user of Org, created now and ending five days later.
             return Format(
                 QStringLiteral("INSERT INTO Bulletins (user_id, bull_note, bull_text, bull_cdate, "
                                "bull_edate, all_build) VALUES (%d, %s, 'Текст', NOW(), CURDATE() + "
                                "INTERVAL 5 DAY, 1)"),
                 {f.user, StrToSQL(QStringLiteral("Объявление %1").arg(n))});
         },
         [] { return MaxOf(QStringLiteral("SELECT MAX(bull_id) FROM Bulletins")); },
         [](int key) { return QStringLiteral("bull_id = %1").arg(key); }, QStringLiteral("Bulletins"),
         [](TestSession& s, const Fixture&) -> std::unique_ptr<EditedRegister> {
             using R = Register<TdBulletinsForm, TeBullForm, TBullRec>;
             return std::make_unique<R>(s, R::Parts{[](const TBullRec& r) { return r.ABullID; },
                                                    {},
                                                    [](TeBullForm* e) { Append(e->edNote()); },
                                                    "actBullEdt"});
         }},
        {"replies to requests",
         [](const Fixture& f, int n) {
             // A new request with status 0 for the fixture account; its editor is the reply
             // dialog, reached through actDemNoteIns, and the text is typed rather than set.
             return Format(
                 QStringLiteral("INSERT INTO Demands (dgroup_id, demand_date, org_inn, account_id, "
                                "user_id, demand_text, demand_status, date_upd) VALUES (1, NOW(), %s, "
                                "%d, %d, %s, 0, NOW())"),
                 {StrToSQL(Org), f.account, f.user, StrToSQL(QStringLiteral("Заявка %1").arg(n))});
         },
         [] { return MaxOf(QStringLiteral("SELECT MAX(demand_id) FROM Demands")); },
         [](int key) { return QStringLiteral("demand_id = %1").arg(key); }, QStringLiteral("Demands"),
         [](TestSession& s, const Fixture&) -> std::unique_ptr<EditedRegister> {
             using R = Register<TdDemandsForm, TeDemNoteForm, TDemRec>;
             return std::make_unique<R>(
                 s, R::Parts{[](const TDemRec& r) { return r.ALevel == 1 ? r.ADemID : -1; },
                             {},
                             [](TeDemNoteForm* e) { TypeText(e->edDNoteText(), QStringLiteral("Принято")); },
                             "actDemNoteIns"});
         }},
    };
    return cases;
}

} // namespace

class TestRecordGone : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    Fixture fx;

    // A session signed in as Org for the fixture year, with the fixture building as current.
    TestSession Session() {
        TestSession s;
        s.inn = Org;
        s.year = fx.year;
        s.current = LoadBuilding(fx.building);
        return s;
    }

private slots:
    void initTestCase() {
        // The default locale is set before the database and any form are built.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        fx.year = QDate::currentDate().year();
        // MIN picks the same first entry of the demo catalogue on every run.
        fx.building = GetSQLStrFmt(QStringLiteral("SELECT MIN(HOUSEGUID) FROM Buildings"), {});
        fx.supplier = GetSQLStrFmt(QStringLiteral("SELECT MIN(org_inn) FROM Organizations"), {});
        fx.resource = GetSQLInt(QStringLiteral("SELECT MIN(cres_id) FROM Com_resources"));
        fx.service = GetSQLInt(QStringLiteral("SELECT MIN(serv_id) FROM Services WHERE sgroup_id = 1"));
        // Users are the portal's: a fixture of the administrator.
        QVERIFY(
            db->exec(Format(QStringLiteral("INSERT INTO Users (user_login, user_pass_hash, org_inn) VALUES "
                                           "('gone.staff', 'x', %s)"),
                            {StrToSQL(Org)})));
        fx.user =
            db->value(QStringLiteral("SELECT user_id FROM Users WHERE user_login = 'gone.staff'")).toInt();
        // Checked together, since each case depends on one of these values.
        QVERIFY(!fx.building.isEmpty() && !fx.supplier.isEmpty() && fx.resource > 0 && fx.service > 0 &&
                fx.user > 0);
        // The program's user id becomes the fixture user.
        AppPrm.AUserID = fx.user;
        // A fixed account number, inserted below in the fixture building for the requests case.
        fx.account = 7701;
        ExecSQLFmt(
            QStringLiteral("INSERT INTO Accounts (org_inn, account_id, HOUSEGUID, flat_num) VALUES (%s, %d, "
                           "%s, '5')"),
            {StrToSQL(Org), fx.account, StrToSQL(fx.building)});
    }
    void cleanupTestCase() { db.reset(); }
    // Clears recorded messages and queued answers before each case.
    void init() { MessageSeam::reset(); }
    // Every queued answer must be used, so a case in which no message appeared fails here even if
    // its own checks passed.
    void cleanup() { QCOMPARE(MessageSeam::pendingAnswers(), 0); }

    void editedRecordDeletedMeanwhile_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < Cases().size(); ++i)
            QTest::newRow(Cases()[i].name) << i;
    }
    // Another user deletes the record while its editor is open (and adds one): OK closes the editor
    // with the message, the deleted record leaves the list and the list is read again (it shows the
    // other user's new record). Nothing of the deleted record is written back.
    void editedRecordDeletedMeanwhile() {
        QFETCH(int, index);
        const GoneCase& c = Cases()[index];
        OtherUser other(*db);
        // The first record exists before the window opens, so the window loads it.
        QVERIFY2(other.exec(c.insert(fx, 1)), qPrintable(other.error()));
        // Read at once, before the second insert changes the highest key.
        const int gone = c.lastKey();
        TestSession s = Session();
        std::unique_ptr<EditedRegister> w = c.open(s, fx);
        QVERIFY(w->Select(gone));

        // Inserted after the window loaded its rows, so the window can show it only by reading the
        // list again.
        QVERIFY2(other.exec(c.insert(fx, 2)), qPrintable(other.error()));
        const int added = c.lastKey();
        QVERIFY(!w->Listed(added));
        QVERIFY2(
            other.exec(QStringLiteral("DELETE FROM ") + c.table + QStringLiteral(" WHERE ") + c.where(gone)),
            qPrintable(other.error()));
        // Exactly one row deleted proves the condition named only the edited record.
        QCOMPARE(other.rowsAffected(), 1);

        bool closedByOK = false;
        // The answer is queued before OK because the message appears while the editor handles OK.
        MessageSeam::setNextAnswer(mrOk);
        w->EditAndPressOK(closedByOK);
        QVERIFY(closedByOK);
        // Exactly one message: a second dialog or an error box would also fail here.
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text, GoneText);
        // QTRY_VERIFY gives the event loop time for the reread to show the other user's new
        // record.
        QTRY_VERIFY(w->Listed(added));
        QVERIFY(!w->Listed(gone));
        // No row with the deleted key exists, so pressing OK wrote nothing of it back.
        QCOMPARE(GetSQLInt(QStringLiteral("SELECT COUNT(*) FROM ") + c.table + QStringLiteral(" WHERE ") +
                           c.where(gone)),
                 0);
    }
};

QTEST_MAIN(TestRecordGone)
#include "TestRecordGone.moc"
