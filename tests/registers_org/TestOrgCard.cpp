/*
 * Runs the organization card dialog through EditOrg on a demo database, acting on the dialog from
 * a WhenModal callback while it is modal. Each test then checks the returned flag, the caller's
 * record, the stored row and the messages recorded by MessageSeam. The tests cover the order of
 * the field checks on OK, inserting and updating a card, cancelling, a statement the server
 * refuses and the reuse of one dialog object. The database is created once for the class and its
 * rows persist between tests, so each test works on its own INN. The message history is cleared
 * before each test.
 */
#include "CommandRules.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "OrgQuery.h"
#include "SQLUtils.h"
#include "TestDb.h"
#include "TypeText.h"
#include "eOrg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Looks a child widget up by object name and type; a missing or renamed control gives a warning
// naming it and a null pointer.
template <class W> W* Find(QWidget* form, const char* name) {
    W* w = form->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Empties the box with select-all and Delete before typing, so the box ends with exactly `text`;
// an empty `text` leaves the box empty.
void Retype(QWidget* form, const char* name, const QString& text) {
    auto* edit = Find<QLineEdit>(form, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    TypeText(edit, text);
}

// A card with every written field filled.
TOrgRec FullCard(const QString& inn) {
    TOrgRec o;
    o.AOrgINN = inn;
    o.AOrgName = "Управдом";
    o.AOrgFName = "ООО \"Управдом O'Neil\"";
    o.AOrgAbout = "Работаем с 2003 года";
    o.AOrgAddr = "г. Тверь, ул. Советская, 1";
    o.AOrgFAddr = "г. Тверь, ул. Советская, 2";
    o.AOTypeID = 1;
    o.AOTypeName = "УК";
    o.AKPP = "012345678";
    o.AOGRN = "1027700132195";
    o.ARegOrg = "ИФНС № 12";
    o.ARegDate = QDateTime(QDate(2003, 4, 5), QTime(0, 0));
    o.AFioDir = "Петров Пётр Петрович";
    o.AJTLDir = "Директор";
    o.ATel = "+7 4822 11-22-33";
    o.AFAX = "11-22-34";
    o.AHTTP = "upravdom.example";
    o.AEMail = "mail@upravdom.example";
    o.AEMailHide = true;
    o.AWT1 = "08:00-17:00";
    o.AWT2 = "08:00-17:00";
    o.AWT3 = "08:00-17:00";
    o.AWT4 = "08:00-17:00";
    o.AWT5 = "08:00-16:00";
    o.AWT6 = "10:00-14:00";
    o.AWT7 = "выходной";
    o.AWTD = "12:00-13:00";
    o.ASRO1Name = "Ассоциация 1";
    o.ASRO2Name = "Ассоциация 2";
    o.ASRO3Name = "Ассоциация 3";
    o.ASRO1Addr = "Москва 1";
    o.ASRO2Addr = "Москва 2";
    o.ASRO3Addr = "Москва 3";
    o.ASRO1Http = "a1.example";
    o.ASRO2Http = "a2.example";
    o.ASRO3Http = "a3.example";
    return o;
}

} // namespace

// The organization card on a real database, driven through its widgets.
class TestOrgCard : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and shared by all tests; rows that one test writes stay for the
    // next.
    std::unique_ptr<TestDb> db;

    // Compared before and after a refused OK to show that no row was inserted.
    int OrgCount() { return GetSQLInt("SELECT COUNT(*) FROM Organizations"); }

    // The stored card as the program reads it (type name joined), or an empty card.
    TOrgRec Stored(const QString& inn) {
        for (const TOrgRec& o : FindOrgs(inn))
            if (o.AOrgINN == inn)
                return o;
        return {};
    }

    // `expression` is pasted into the SQL as it is, while the INN is quoted with StrToSQL; no row
    // gives an invalid QVariant, whose toInt is 0 and toString empty. Used where the program's
    // reader cannot tell NULL from an empty string.
    QVariant Column(const QString& inn, const QString& expression) {
        QSqlQuery q =
            db->dm().query("SELECT " + expression + " FROM Organizations WHERE org_inn = " + StrToSQL(inn));
        return q.next() ? q.value(0) : QVariant();
    }

private slots:
    // INSERT IGNORE leaves type ids already present as they are; the tests pick types by the names
    // listed here, expect ids 2 and 5 for ТСЖ and Подрядная организация, and use 7 as an id with
    // no row.
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        ExecSQLScript(
            "INSERT IGNORE INTO Org_types (otype_id, otype_name) VALUES (0, 'Не указан'), (1, 'УК'), "
            "(2, 'ТСЖ'), (3, 'ЖК'), (4, 'ЖСК'), (5, 'Подрядная организация')");
    }
    void cleanupTestCase() { db.reset(); }
    // Clears the recorded messages and queued answers, so the history counts in each test start
    // from zero.
    void init() { MessageSeam::reset(); }

    // Each row fills only the fields checked before the failing one, so the expected message and
    // anchor show the order: type, full name, short name, INN present, INN check digits. Type 0
    // passes the type check (the full-name row) while -1 and 7 fail it; a nine-digit INN gets the
    // check-digit message, not a separate length message.
    void checksInOrder_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("anchor");
        QTest::newRow("type first") << -1 << ""
                                    << ""
                                    << "" << int(amIns) << "Не указан тип организации"
                                    << "cbOType";
        QTest::newRow("unknown type") << 7 << "Ф"
                                      << "К"
                                      << "1234567894" << int(amIns) << "Не указан тип организации"
                                      << "cbOType";
        QTest::newRow("full name") << 0 << ""
                                   << ""
                                   << "" << int(amIns) << "Не указано полное название"
                                   << "edFName";
        QTest::newRow("short name") << 1 << "Ф"
                                    << ""
                                    << "" << int(amIns) << "Не указано название"
                                    << "edName";
        QTest::newRow("INN") << 1 << "Ф"
                             << "К"
                             << "" << int(amIns) << "Не указан ИНН"
                             << "edINN";
        QTest::newRow("INN when editing") << 1 << "Ф"
                                          << "К"
                                          << "" << int(amEdt) << "Не указан ИНН"
                                          << "edINN";
        QTest::newRow("INN check digits")
            << 1 << "Ф"
            << "К"
            << "1234567895" << int(amIns) << "Введенный ИНН не прошел проверку на контрольную сумму"
            << "edINN";
        QTest::newRow("INN too short")
            << 1 << "Ф"
            << "К"
            << "123456789" << int(amIns) << "Введенный ИНН не прошел проверку на контрольную сумму"
            << "edINN";
    }
    // The dialog is moved to tab 2 before OK. The failed check must keep it visible, switch it to
    // tab 0 and show one error anchored at the control with offsets (0, -10). EditOrg then returns
    // false, no row is added and the caller's record is unchanged.
    void checksInOrder() {
        QFETCH(int, typeId);
        QFETCH(QString, fullName);
        QFETCH(QString, name);
        QFETCH(QString, inn);
        QFETCH(int, mode);
        QFETCH(QString, message);
        QFETCH(QString, anchor);
        TOrgRec org;
        org.AOTypeID = typeId;
        org.AOrgFName = fullName;
        org.AOrgName = name;
        org.AOrgINN = inn;
        const TOrgRec given = org;
        const int rowsBefore = OrgCount();
        int tabBefore = -1, tabAfter = -1;
        bool openAfterOK = false;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            f->pcMain()->setCurrentIndex(2);
            tabBefore = f->pcMain()->currentIndex();
            // Queues the answer for the error message, so the message does not wait for a user.
            MessageSeam::setNextAnswer(mrOk);
            QTest::mouseClick(f->btnOK(), Qt::LeftButton);
            // Read right after the click, while the refused OK has left the dialog open.
            openAfterOK = f->isVisible();
            tabAfter = f->pcMain()->currentIndex();
        });
        QVERIFY(!EditOrg(org, TDBActionMode(mode)));
        QVERIFY(openAfterOK);
        QCOMPARE(tabBefore, 2);
        QCOMPARE(tabAfter, 0);
        QCOMPARE(MessageSeam::history().size(), 1);
        const MessageSeam::Message& m = MessageSeam::history().first();
        QCOMPARE(m.text, message);
        QCOMPARE(m.kind, mtError);
        QCOMPARE(m.anchorName, anchor);
        QCOMPARE(m.xOffset, 0);
        QCOMPARE(m.yOffset, -10);
        QCOMPARE(OrgCount(), rowsBefore);
        QVERIFY(org == given);
    }

    // Fields cleared here must be stored as empty strings, not NULL, while the cleared
    // registration date is stored as NULL. CONCAT in MySQL and MariaDB returns NULL when any
    // argument is NULL, so the string [|||] proves that all four columns hold ''.
    void insertWritesTheCardAsEntered() {
        TOrgRec org = FullCard(QStringLiteral("0123456788"));
        org.AOTypeID = -1; // chosen by the user below
        org.AOTypeName.clear();
        org.AFAX.clear();
        org.AHTTP.clear();
        org.AWT7.clear();
        org.ASRO3Http.clear();
        org.ARegDate = QDateTime();
        QString caption;
        bool keysEnabled = false;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            caption = f->windowTitle();
            // On a new card the full name and the INN can be typed; on editing they are locked, as
            // the update test checks.
            keysEnabled =
                Find<QLineEdit>(f, "edFName")->isEnabled() && Find<QLineEdit>(f, "edINN")->isEnabled();
            auto* type = Find<QComboBox>(f, "cbOType");
            // Picks the type by its text; the record must then carry id 2 and that name.
            type->setCurrentIndex(type->findText(QStringLiteral("ТСЖ")));
            Retype(f, "edName", QStringLiteral("Управдом 2"));
            // Return in a line edit accepts the dialog like OK.
            QTest::keyClick(Find<QLineEdit>(f, "edName"), Qt::Key_Return);
        });
        QVERIFY(EditOrg(org, amIns));
        QCOMPARE(caption, QStringLiteral("Новая организация"));
        QVERIFY(keysEnabled);

        TOrgRec expected = FullCard(QStringLiteral("0123456788"));
        expected.AOTypeID = 2;
        expected.AOTypeName = QStringLiteral("ТСЖ");
        expected.AOrgName = QStringLiteral("Управдом 2");
        expected.AFAX.clear();
        expected.AHTTP.clear();
        expected.AWT7.clear();
        expected.ASRO3Http.clear();
        expected.ARegDate = QDateTime();
        QVERIFY(org == expected); // the caller gets the values as entered

        TOrgRec stored = Stored(QStringLiteral("0123456788"));
        stored.AEMailHide = expected.AEMailHide; // not written by the card
        QVERIFY(stored == expected);
        // FAX is one of the cleared fields: its stored value is '' rather than NULL.
        QCOMPARE(Column("0123456788", "FAX IS NULL").toInt(), 0);
        QCOMPARE(Column("0123456788", "CONCAT('[', FAX, '|', http, '|', work_tyme_7, '|', SRO3_http, ']')")
                     .toString(),
                 QStringLiteral("[|||]"));
        // An empty QDateTime is written as NULL.
        QCOMPARE(Column("0123456788", "reg_date IS NULL").toInt(), 1);
        QCOMPARE(Column("0123456788", "email_hide").toInt(), 0);
    }

    void updateWritesOnlyThatOrganization() {
        // The stored INN fails the check: editing does not check it. The second row is the same
        // number without its leading zeros and must stay untouched.
        const QString inn = QStringLiteral("0007000001");
        // The dialog is filled from this record, not from the row inserted below, and the update
        // writes every field. So afterwards the stored row equals the full card with the edits
        // made in the callback.
        TOrgRec org = FullCard(inn);
        ExecSQLScript("INSERT INTO Organizations (org_inn, otype_id, org_name, org_full_name) VALUES "
                      "('0007000001', 1, 'Управдом', 'ООО \"Управдом O''Neil\"'), "
                      "('7000001', 1, 'Двойник', 'Двойник по номеру')");
        QString caption;
        // The start values are the opposite of the expected ones, so a callback that never ran
        // fails the checks.
        bool fullNameEnabled = true, innEnabled = true, nameEnabled = false;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            caption = f->windowTitle();
            fullNameEnabled = Find<QLineEdit>(f, "edFName")->isEnabled();
            innEnabled = Find<QLineEdit>(f, "edINN")->isEnabled();
            nameEnabled = Find<QLineEdit>(f, "edName")->isEnabled();
            Retype(f, "edName", QStringLiteral("Управдом плюс"));
            // An emptied box must end as '' in the FAX column.
            Retype(f, "edFAX", QString());
            Retype(f, "edWT7", QStringLiteral("10:00-12:00"));
            Retype(f, "edSRO2Addr", QStringLiteral("Тверь"));
            // Clearing the date must store NULL in reg_date.
            QTest::mouseClick(Find<QToolButton>(f, "btnRegDateClear"), Qt::LeftButton);
            auto* about = Find<QPlainTextEdit>(f, "meAbout");
            about->selectAll();
            TypeText(about, QStringLiteral("Новое описание"));
            auto* type = Find<QComboBox>(f, "cbOType");
            // Id 5 is expected for this type name below.
            type->setCurrentIndex(type->findText(QStringLiteral("Подрядная организация")));
            QTest::mouseClick(f->btnOK(), Qt::LeftButton);
        });
        QVERIFY(EditOrg(org, amEdt));
        // On editing, the caption is the short name as given to EditOrg, not the retyped one.
        QCOMPARE(caption, QStringLiteral("Управдом"));
        QVERIFY(!fullNameEnabled);
        QVERIFY(!innEnabled);
        QVERIFY(nameEnabled);
        QVERIFY(MessageSeam::history().isEmpty());

        TOrgRec expected = FullCard(inn);
        expected.AOrgName = QStringLiteral("Управдом плюс");
        expected.AFAX.clear();
        expected.AWT7 = QStringLiteral("10:00-12:00");
        expected.ASRO2Addr = QStringLiteral("Тверь");
        expected.ARegDate = QDateTime();
        expected.AOrgAbout = QStringLiteral("Новое описание");
        expected.AOTypeID = 5;
        expected.AOTypeName = QStringLiteral("Подрядная организация");
        // The caller's record gets every edit, the type name included.
        QVERIFY(org == expected);

        TOrgRec stored = Stored(inn);
        stored.AEMailHide = expected.AEMailHide;
        QVERIFY(stored == expected);
        QCOMPARE(Column(inn, "CONCAT('[', FAX, ']')").toString(), QStringLiteral("[]"));
        QCOMPARE(Column(inn, "reg_date IS NULL").toInt(), 1);
        // As numbers, 0007000001 and 7000001 would be equal; the second row keeping its name and
        // type 1 shows that the update matched the INN as text.
        QCOMPARE(Column("7000001", "org_name").toString(), QStringLiteral("Двойник"));
        QCOMPARE(Column("7000001", "otype_id").toInt(), 1);
    }

    // Texts longer than a box's typing limit are shown whole (a box never cuts what it is given);
    // the limit still holds what is typed into a box whose text is short.
    // Long texts show whole; the tabs' captions are spelt right.
    void longTextsAreShownWhole() {
        // The 75-character name and the long FAX are given through the record and must be read
        // back whole.
        TOrgRec org = FullCard(QStringLiteral("7707083893"));
        org.AOrgName = QString(75, u'Ж');
        org.AFAX = QStringLiteral("+7 (4822) 11-22-33 доб. 45");
        // Empty, so the typed text is all the box holds.
        org.AWT7 = QString();
        QString name, fax, wt7;
        QStringList tabs;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            for (int i = 0; i < f->pcMain()->count(); ++i)
                tabs << f->pcMain()->tabText(i);
            name = Find<QLineEdit>(f, "edName")->text();
            fax = Find<QLineEdit>(f, "edFAX")->text();
            // Typed text is cut by the box's limit: of '10:00-14:00 и ещё' only the first 11
            // characters remain.
            Retype(f, "edWT7", QStringLiteral("10:00-14:00 и ещё"));
            wt7 = Find<QLineEdit>(f, "edWT7")->text();
            // Closing with reject makes EditOrg return false.
            f->reject();
        });
        QVERIFY(!EditOrg(org, amEdt));
        QCOMPARE(name, org.AOrgName);
        QCOMPARE(fax, org.AFAX);
        QCOMPARE(wt7, QStringLiteral("10:00-14:00"));
        // On failure, prints every tab caption joined with |.
        QVERIFY2(tabs.contains(QStringLiteral("Об организации")), qPrintable(tabs.join(u'|')));
    }

    void cancelLeavesDatabaseAndRecord() {
        const QString inn = QStringLiteral("7707083893");
        ExecSQLScript("INSERT INTO Organizations (org_inn, otype_id, org_name, org_full_name, FAX) VALUES "
                      "('7707083893', 3, 'Отменённый', 'Полное имя', '55-55')");
        // The row is written by SQL and read back through Stored, so `given` is exactly what the
        // program reads; after the cancel, the record and the row must both still equal it.
        TOrgRec org = Stored(inn);
        const TOrgRec given = org;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            Retype(f, "edName", QStringLiteral("Изменённый"));
            Retype(f, "edFAX", QStringLiteral("00-00"));
            QTest::mouseClick(f->btnCancel(), Qt::LeftButton);
        });
        QVERIFY(!EditOrg(org, amEdt));
        QVERIFY(org == given);
        QVERIFY(Stored(inn) == given);
    }

    void failedStatementKeepsDialogOpen() {
        // The INN is already taken: the server refuses the INSERT.
        ExecSQLScript("INSERT INTO Organizations (org_inn, otype_id, org_name, org_full_name) VALUES "
                      "('1234567894', 1, 'Занято', 'Занятый номер')");
        TOrgRec org = FullCard(QStringLiteral("1234567894"));
        const TOrgRec given = org;
        bool openAfterOK = false;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            // Answers the error box that the refused statement brings up.
            MessageSeam::setNextAnswer(mrOk);
            QTest::mouseClick(f->btnOK(), Qt::LeftButton);
            openAfterOK = f->isVisible();
        });
        // The refused statement ends in an error box rather than a check message. It keeps the
        // dialog open and leaves both the caller's record and the existing row as they were.
        QVERIFY(!EditOrg(org, amIns));
        QVERIFY(openAfterOK);
        QVERIFY(org == given);
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().first().style, MessageSeam::Style::ErrorBox);
        QCOMPARE(Column("1234567894", "org_name").toString(), QStringLiteral("Занято"));
    }

    // EditOrg reuses one dialog object, as the pointer comparison shows, so opening it for a new
    // card must clear every field a previous card filled.
    void reusedDialogIsRefilled() {
        TOrgRec first = FullCard(QStringLiteral("5000000000"));
        TeOrgForm* firstForm = nullptr;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            firstForm = f;
            f->reject();
        });
        // The result is not checked; this call only fills the dialog with a full card.
        EditOrg(first, amEdt);

        TOrgRec empty;
        TeOrgForm* secondForm = nullptr;
        QStringList texts;
        int typeIndex = 0;
        bool dateBlank = false, keysEnabled = false;
        QString caption;
        WhenModal<TeOrgForm>([&](TeOrgForm* f) {
            secondForm = f;
            caption = f->windowTitle();
            // Skips the inner line edits of spin boxes (the date box) and combo boxes, which are
            // not card fields.
            for (QLineEdit* e : f->findChildren<QLineEdit*>())
                if (!e->text().isEmpty() && !e->parent()->inherits("QAbstractSpinBox") &&
                    !e->parent()->inherits("QComboBox"))
                    texts << e->objectName() + '=' + e->text();
            // Appended even when empty, so the expected list is one empty string: no line edit
            // holds text and the description is empty.
            texts << Find<QPlainTextEdit>(f, "meAbout")->toPlainText();
            typeIndex = Find<QComboBox>(f, "cbOType")->currentIndex();
            // Trimmed, so a date shown only as blanks counts as empty.
            dateBlank = Find<QDateEdit>(f, "edRegDate")->text().trimmed().isEmpty();
            keysEnabled =
                Find<QLineEdit>(f, "edFName")->isEnabled() && Find<QLineEdit>(f, "edINN")->isEnabled();
            f->reject();
        });
        EditOrg(empty, amIns);
        QVERIFY(firstForm);
        QCOMPARE(secondForm, firstForm);
        QCOMPARE(caption, QStringLiteral("Новая организация"));
        QCOMPARE(texts, QStringList{QString()});
        // -1 means that no type is selected.
        QCOMPARE(typeIndex, -1);
        QVERIFY(dateBlank);
        QVERIFY(keysEnabled);
    }
};

// QTEST_MAIN builds the application object that the widgets need.
QTEST_MAIN(TestOrgCard)
#include "TestOrgCard.moc"
