/*
 * Tests the import of a month's works from a separate database over ODBC. It covers the connect
 * dialog's parsing of command-line parameters, its remembered values and default password, the
 * three-attempt limit, server browsing, the choice of driver name and the generated query text. It
 * ends with a full import of a month into Fact_works. Settings live in a temporary directory and
 * point at the local MariaDB server. Connect and ChooseMonth only queue handlers for modal
 * dialogs, so they must be called before the action that opens those dialogs. Order matters
 * because lastValuesProposed expects no connection made earlier in the run.
 */
#include "ConnectNorvexDlg.h"
#include "DataMod.h"
#include "Format.h"
#include "GetMonth.h"
#include "ImportTestKit.h"
#include "MsgDlgTypes.h"
#include "NorvexWorks.h"
#include "SQLUtils.h"
#include "SqlServerSearch.h"
#include "TestDb.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QSettings>
#include <QToolButton>
#include <QUdpSocket>

#include <functional>

namespace {

// The same organization and application names the dialog reads, so values written here are the
// ones it sees; each call makes a fresh object over the same store.
QSettings settings() {
    return QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
}

} // namespace

// The works import from the Norvex database over ODBC: the local portal's "norvex" stand-in reached
// with the MariaDB ODBC driver, the connect dialog, the month's works loaded into Fact_works.
class TestNorvexImport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> db;
    // Its path becomes the native user-scope settings path in initTestCase, so no test touches the
    // user's own settings; the directory is removed with the test object.
    QTemporaryDir settingsDir;
    // The organization whose demo buildings and works the import reads; Works and the reset check
    // in monthOfWorksForTwoBuildings filter on it.
    const QString inn = QStringLiteral("0276412185");
    // GUIDs of the organization's buildings 1001 and 1002, read in initTestCase.
    QString guid1, guid2;

    // The connect dialog: the boxes filled, "Соединить" clicked `times` times with that password.
    void Connect(const QString& password, int times = 1) {
        // The handler runs once the dialog is modal. The loop stops as soon as a click closes it:
        // with the right password one click connects, with "wrong" and times 3 all three attempts
        // are used.
        WhenModal<TConnectNorvexDlgForm>([=](TConnectNorvexDlgForm* d) {
            d->edUser()->setText(testEnv("DOMARIX_NORVEX_USER"));
            d->cbServer()->setEditText(QStringLiteral("127.0.0.1"));
            d->edDatabase()->setText(QStringLiteral("norvex"));
            for (int i = 0; i < times && d->isVisible(); ++i) {
                d->edPassword()->setText(password);
                d->btnConnect()->click();
            }
            // A dialog left open would block the test forever; rejecting it ends the modal loop,
            // and the warning carries the messages that explain the failure.
            if (d->isVisible()) {
                qWarning() << "connect dialog still open:" << MessageTexts();
                d->reject();
            }
        });
    }

    // Loads the grid; the summary is answered.
    void Load(TImportForm& form) {
        // One queued answer for the summary; zero pending afterwards proves a message took it.
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(TriggerIfEnabled(form.actExec()));
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    void ChooseMonth(const QDate& month) {
        WhenModal<TGetMonthForm>([=](TGetMonthForm* f) {
            f->findChild<QDateEdit*>(QStringLiteral("edDate"))->setDate(month);
            f->btnOK()->click();
        });
    }

    // Reads one 2023 row of the test organization as the given columns joined by '/', e.g.
    // "FV1_03, FS_03" gives "7.0000/70.0000"; the column list is pasted into the SQL unquoted.
    QString Works(const QString& guid, const QString& org, int measure, const char* columns) {
        return db
            ->value(Format(QStringLiteral("SELECT CONCAT_WS('/', %s) FROM Fact_works WHERE year = 2023 AND "
                                          "org_UO_inn = %s AND HOUSEGUID = %s AND org_PD_inn = %s AND "
                                          "measure_id = %d"),
                           {QLatin1String(columns), StrToSQL(inn), StrToSQL(guid), StrToSQL(org), measure}))
            .toString();
    }

private slots:
    void initTestCase() {
        // Must run before any QSettings object is made, or earlier objects would use the default
        // location.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings s = settings();
        // The port comes from the environment; unreachableServer swaps this string for one with
        // another port and puts it back.
        s.setValue("Norvex/ConnectionString", "DRIVER={MariaDB Unicode};SERVER={server};PORT=" +
                                                  testEnv("DOMARIX_DB_PORT") + ";DATABASE={database}");
        // Demo content holds the organization, its buildings and the works the import expects.
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        // Buildings are picked by their code; monthOfWorksForTwoBuildings later expects "1001"
        // shown in the grid.
        guid1 = db->value("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = " + StrToSQL(inn) +
                          " AND build_index_2 = 1001")
                    .toString();
        guid2 = db->value("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = " + StrToSQL(inn) +
                          " AND build_index_2 = 1002")
                    .toString();
        // Both buildings must exist, or every later comparison by GUID would be meaningless.
        QVERIFY(!guid1.isEmpty() && !guid2.isEmpty());
    }
    // Closes the database before the application object is destroyed.
    void cleanupTestCase() { db.reset(); }
    // Each test starts with no queued answers and an empty message history.
    void init() { MessageSeam::reset(); }

    // Each row gives the parameters and the expected server, user and database boxes.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("boxes"); // server, user, database
        QTest::newRow("one parameter") << QStringList{"server=srv1;username=disp;database=works"}
                                       << QStringList{"srv1", "disp", "works"};
        // The parameters are read as one text: without a ';' the second stays inside the server
        // value, "srv1 username=disp", and no user is found.
        QTest::newRow("two without ;")
            << QStringList{"server=srv1", "username=disp"} << QStringList{"srv1 username=disp", "", ""};
        // Keys match in any case, blanks around values go, empty parts and the unknown key "other"
        // are skipped, and the backslash of a named instance is kept.
        QTest::newRow("case, blanks, empty parts")
            << QStringList{"SERVER=a\\b", ";;", "UserName=x y ;", " Database=db;other=1"}
            << QStringList{"a\\b", "x y", "db"};
    }
    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, boxes);
        TNorvexConnection connection;
        TConnectNorvexDlgForm dialog(connection);
        dialog.Prepare(args);
        QCOMPARE(dialog.cbServer()->currentText(), boxes.at(0));
        QCOMPARE(dialog.edUser()->text(), boxes.at(1));
        QCOMPARE(dialog.edDatabase()->text(), boxes.at(2));
        // Parameters never fill the password.
        QVERIFY(dialog.edPassword()->text().isEmpty());
        // Only with a user name given does the password box get the focus when the dialog is
        // shown.
        if (!boxes.at(1).isEmpty()) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QCOMPARE(QApplication::focusWidget(), dialog.edPassword());
        }
    }

    // The Windows default names the newest of Microsoft's drivers that is installed.
    void newestSqlServerDriver_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("17 and 18") << QStringList{"ODBC Driver 17 for SQL Server", "SQL Server",
                                                  "ODBC Driver 18 for SQL Server"}
                                   << "ODBC Driver 18 for SQL Server";
        // Versions compare as numbers: 13 beats 9, which a text comparison would reverse.
        QTest::newRow("numbers, not text order")
            << QStringList{"ODBC Driver 9 for SQL Server", "ODBC Driver 13 for SQL Server"}
            << "ODBC Driver 13 for SQL Server";
        // Without a numbered driver the fallback is the plain "SQL Server" name, also for an empty
        // list.
        QTest::newRow("only the one Windows has")
            << QStringList{"SQL Server", "MariaDB Unicode"} << "SQL Server";
        QTest::newRow("nothing installed") << QStringList{} << "SQL Server";
        // Names with a suffix or a non-numeric version are not counted, so 11 wins over 19.
        QTest::newRow("look-alikes do not count")
            << QStringList{"ODBC Driver 19 for SQL Server (test)", "ODBC Driver X for SQL Server",
                           "ODBC Driver 11 for SQL Server"}
            << "ODBC Driver 11 for SQL Server";
    }
    void newestSqlServerDriver() {
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        QCOMPARE(NewestSqlServerDriver(installed), chosen);
    }
    // The list comes from the driver manager (here unixODBC with the drivers the tests install).
    void installedDriversFromTheDriverManager() {
        // Both drivers must be registered with the driver manager by the test setup.
        const QStringList drivers = InstalledOdbcDrivers();
        QVERIFY2(drivers.contains("FreeTDS") && drivers.contains("MariaDB Unicode"),
                 qPrintable(drivers.join(", ")));
    }

    void defaultPasswordIsASetting() {
        TNorvexConnection connection;
        TConnectNorvexDlgForm dialog(connection);
        dialog.Prepare({});
        // "1234" with no setting; a set value replaces it on the next Prepare, and removing it
        // keeps later tests on the default.
        QCOMPARE(dialog.edPassword()->text(), QStringLiteral("1234"));
        settings().setValue("Norvex/DefaultPassword", "8642");
        dialog.Prepare({});
        QCOMPARE(dialog.edPassword()->text(), QStringLiteral("8642"));
        settings().remove("Norvex/DefaultPassword");
        // The password is one value of the connection string, whatever it holds.
        const QString cs = TNorvexConnection::ConnectionString({"srv", "u;x", "p}w;DRIVER={X}", "db"});
        QVERIFY2(cs.endsWith("UID={u;x};PWD={p}}w;DRIVER={X}}}"), qPrintable(cs));
    }

    // Without parameters the dialog shows the last connection's values: empty before the first one
    // of the run (whatever the settings hold), then the values last used, and always the default
    // password. This runs before any other test that connects.
    void lastValuesProposed() {
        // The settings hold a server and user, yet the first Prepare shows empty boxes: the
        // proposed values come from a connection made in this run.
        QSettings s = settings();
        s.setValue("Norvex/Server", "127.0.0.1");
        s.setValue("Norvex/User", testEnv("DOMARIX_NORVEX_USER"));
        s.setValue("Norvex/DefaultPassword", testEnv("DOMARIX_NORVEX_PASS"));
        // Removes the keys even when a failing comparison returns early.
        const auto restore = qScopeGuard([] {
            QSettings t = settings();
            for (const char* key : {"Norvex/Server", "Norvex/User", "Norvex/DefaultPassword"})
                t.remove(QLatin1String(key));
        });
        {
            TNorvexConnection connection;
            TConnectNorvexDlgForm dialog(connection);
            dialog.Prepare({});
            QCOMPARE(dialog.cbServer()->currentText(), QString());
            QCOMPARE(dialog.edDatabase()->text(), QString());
            QCOMPARE(dialog.edUser()->text(), QString());
            QCOMPARE(dialog.edPassword()->text(), testEnv("DOMARIX_NORVEX_PASS"));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            // No user name proposed, so the focus starts in the user box.
            QCOMPARE(QApplication::focusWidget(), dialog.edUser());
            dialog.edUser()->setText(testEnv("DOMARIX_NORVEX_USER"));
            dialog.cbServer()->setEditText(QStringLiteral("127.0.0.1"));
            dialog.edDatabase()->setText(QStringLiteral("norvex"));
            dialog.btnConnect()->click();
            QVERIFY2(connection.IsConnected(), qPrintable(MessageTexts().join('|')));
            // The server's label is a mnemonic leading to its box (an ampersand without one shows as is).
            QLabel* server = nullptr;
            // The label is found by its buddy, not by name, so a renamed label still passes if its
            // mnemonic leads to the server box.
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                if (label->buddy() == dialog.cbServer())
                    server = label;
            }
            QVERIFY(server);
            QCOMPARE(server->text(), QStringLiteral("&Сервер"));
        }
        // A fresh connection object and dialog still get the values of the one that connected, so
        // they are kept beyond both instances.
        TNorvexConnection next;
        TConnectNorvexDlgForm dialog(next);
        // Changed after connecting, the password setting still wins: a successful password is not
        // proposed again.
        s.setValue("Norvex/DefaultPassword", "8642");
        dialog.Prepare({});
        QCOMPARE(dialog.cbServer()->currentText(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog.edDatabase()->text(), QStringLiteral("norvex"));
        QCOMPARE(dialog.edUser()->text(), testEnv("DOMARIX_NORVEX_USER"));
        QCOMPARE(dialog.edPassword()->text(), QStringLiteral("8642"));
    }

    void wrongPasswordThreeAttempts() {
        TNorvexConnection connection;
        TConnectNorvexDlgForm dialog(connection);
        dialog.Prepare({});
        dialog.edUser()->setText(testEnv("DOMARIX_NORVEX_USER"));
        dialog.cbServer()->setEditText(QStringLiteral("127.0.0.1"));
        dialog.edDatabase()->setText(QStringLiteral("norvex"));
        dialog.edPassword()->setText(QStringLiteral("wrong"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // One answer for each of the three wrong-password messages.
        MessageSeam::setNextAnswers({mrOk, mrOk, mrOk});
        dialog.btnConnect()->click();
        const MessageSeam::Message m = MessageSeam::history().last();
        // The message names the user and is anchored at the password box, which regains focus with
        // its text selected for retyping.
        QCOMPARE(m.text, "Неверный пароль для пользователя \"" + testEnv("DOMARIX_NORVEX_USER") + "\"");
        QCOMPARE(m.anchorName, QStringLiteral("edPassword"));
        QCOMPARE(QApplication::focusWidget(), dialog.edPassword());
        QCOMPARE(dialog.edPassword()->selectedText(), QStringLiteral("wrong"));
        QVERIFY(dialog.isVisible());
        dialog.btnConnect()->click();
        QVERIFY(dialog.isVisible());
        dialog.btnConnect()->click();
        // The third failure closes the dialog as rejected, without a connection.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(MessageSeam::history().size(), 3);
        QVERIFY(!connection.IsConnected());

        // No user name: told at the box, no attempt used.
        MessageSeam::reset();
        // Prepare starts the count again; a missing user name is reported at its box and uses no
        // attempt, so Attempts stays 0.
        dialog.Prepare({});
        dialog.edUser()->clear();
        MessageSeam::setNextAnswer(mrOk);
        dialog.btnConnect()->click();
        QCOMPARE(MessageTexts(), QStringList{"Не введено имя пользователя"});
        QCOMPARE(MessageSeam::history().last().anchorName, QStringLiteral("edUser"));
        QCOMPARE(dialog.Attempts(), 0);
    }

    void unreachableServer() {
        // A loopback port where nothing listens.
        QUdpSocket probe;
        QSettings s = settings();
        const QString kept = s.value("Norvex/ConnectionString").toString();
        // Port 9 on loopback, where nothing listens, so the attempt fails on the network, not on
        // the password.
        s.setValue("Norvex/ConnectionString",
                   "DRIVER={MariaDB Unicode};SERVER={server};PORT=9;DATABASE={database}");
        TNorvexConnection connection;
        TConnectNorvexDlgForm dialog(connection);
        dialog.Prepare({"server=127.0.0.1;username=someone;database=norvex"});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        MessageSeam::setNextAnswer(mrOk);
        dialog.btnConnect()->click();
        // Restored before the checks, so a failing check cannot leave the broken string for later
        // tests.
        s.setValue("Norvex/ConnectionString", kept);
        const MessageSeam::Message m = MessageSeam::history().last();
        // A network failure is reported with the "Ошибка: " prefix and never as a wrong password.
        QVERIFY2(m.text.startsWith("Ошибка: ") && !m.text.contains("Неверный пароль"), qPrintable(m.text));
        // The focus goes to the server box, the value to correct, and the failure still counts as
        // an attempt.
        QVERIFY(dialog.cbServer()->hasFocus());
        QCOMPARE(dialog.Attempts(), 1);
        QVERIFY(dialog.isVisible());
    }

    void serverSearchAsksWhereTheSettingPoints() {
        QUdpSocket browser;
        QVERIFY(browser.bind(QHostAddress::LocalHost, 0));
        QByteArray asked;
        connect(&browser, &QUdpSocket::readyRead, &browser, [&] {
            const QNetworkDatagram d = browser.receiveDatagram();
            asked = d.data();
            const QByteArray body =
                "ServerName;SRV1;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0;tcp;1433;;"
                "ServerName;SRV1;InstanceName;MSSQLSERVER;IsClustered;No;Version;15.0;tcp;1434;;";
            // The reply is byte 0x05, the body length as two little-endian bytes, then the body of
            // ';'-separated key/value pairs with ";;" ending each instance.
            QByteArray reply(1, char(0x05));
            reply += char(body.size() & 0xff);
            reply += char(body.size() >> 8);
            browser.writeDatagram(reply + body, d.senderAddress(), quint16(d.senderPort()));
        });
        QSettings s = settings();
        s.setValue("Norvex/BrowseAddress", "127.0.0.1");
        s.setValue("Norvex/BrowsePort", browser.localPort());
        // A short timeout, so the search ends soon after the single reply.
        s.setValue("Norvex/BrowseTimeout", 500);
        TNorvexConnection connection;
        TConnectNorvexDlgForm dialog(connection);
        dialog.Prepare({"server=mine"});
        // The click returns only after the search is done, since the request and the list are
        // checked right after it.
        dialog.btnSearch()->click();
        s.remove("Norvex/BrowseAddress");
        s.remove("Norvex/BrowsePort");
        // The request is the single byte 0x02.
        QCOMPARE(asked, QByteArray(1, char(0x02)));
        QStringList items;
        for (int i = 0; i < dialog.cbServer()->count(); ++i)
            items << dialog.cbServer()->itemText(i);
        // The default instance MSSQLSERVER is listed as the bare server name, a named one as
        // server\instance.
        QCOMPARE(items, QStringList({"SRV1", "SRV1\\SQLEXPRESS"}));
        // Filling the list keeps the text the user had typed.
        QCOMPARE(dialog.cbServer()->currentText(), QStringLiteral("mine"));
    }

    void queryText() {
        // The quote in "a'b" is doubled, lines end in CRLF, and the date keeps only its year and
        // month, 2023 and 3.
        const QString sql = NorvexWorksSQL({"a'b", "c"}, QDate(2023, 3, 17));
        QVERIFY(sql.contains("WHERE BL.HOUSEGUID IN('a''b',\r\n'c')\r\nAND (YEAR(DM.fact_date) = 2023 AND "
                             "MONTH(DM.fact_date) = 3)\r\nGROUP BY"));
        QVERIFY(sql.contains("SUM(VT.cost_SM3) AS FS\r\nFROM Demands DM"));
    }

    void monthOfWorksForTwoBuildings() {
        // The month is shown with the locale's date separator.
        const QLocale saved;
        // The Russian locale's separator gives "03.2023" in the note.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        // Values from an earlier import of the month, and of another month, for building 1001.
        QVERIFY(db->exec(
            "INSERT INTO Fact_works (year, org_UO_inn, org_PD_inn, HOUSEGUID, measure_id, FV1_03, FS_03, "
            "FV1_04) VALUES (2023, " +
            StrToSQL(inn) + ", '3539945576', " + StrToSQL(guid1) + ", 1, 500, 5000, 9)"));
        ImportSessionLog log(inn);
        TImportForm form(log.link());
        form.show();
        AnswerModePrompt(1);
        // Both dialogs are queued before actOpen, which opens the connect dialog and then the
        // month choice.
        Connect(testEnv("DOMARIX_NORVEX_PASS"));
        ChooseMonth(QDate(2023, 3, 1));
        QVERIFY(TriggerIfEnabled(form.actOpen()));
        QVERIFY2(MessageSeam::history().isEmpty(), qPrintable(MessageTexts().join('|')));
        // Five rows were found for the two buildings in March 2023.
        QCOMPARE(form.LBNote()->text(), QStringLiteral("Отчетный месяц: 03.2023, найдено записей в базе: 5"));
        // The Norvex query is shown in the SQL monitor too.
        QVERIFY(db->dm().monitor().text().contains("INNER JOIN View_totals"));
        QCOMPARE(form.VST1()->Model()->ColumnCount(), 13);
        const QList<const TImpRec*> rows = GridRows(form);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0)->AFields.at(0), guid1);
        // The building is shown by its code (the row keeps its GUID for the load), and the outcome
        // column follows the fixed columns, on screen without scrolling.
        const TreeModel* m = form.VST1()->Model();
        QCOMPARE(m->OnGetText(*m->RootNode(0), 0), QStringLiteral("1001"));
        const QHeaderView* header = form.VST1()->header();
        // Column 12, the note, is moved to visual position 4, right after the fixed columns.
        QCOMPARE(header->visualIndex(12), 4);
        QCOMPARE(m->headerData(12, Qt::Horizontal).toString(), QStringLiteral("Примечание"));
        QCOMPARE(rows.at(0)->AFields.at(2), QStringLiteral("3533910400"));
        QCOMPARE(rows.at(1)->AFields.mid(2, 7),
                 QStringList({"3539945576", "ООО «Чистый двор»", rows.at(1)->AFields.at(4), "1",
                              rows.at(1)->AFields.at(6), rows.at(1)->AFields.at(7), "15"}));

        // Only statements logged after this point are scanned, so the resets of the open itself
        // are not counted.
        const int before = db->dm().monitor().lines().size();
        Load(form);
        // Four rows load with status 1; the fifth gets 2 because its INN fails the checksum.
        QCOMPARE(Statuses(form), QList<int>({1, 1, 1, 1, 2}));
        QCOMPARE(Notes(form).at(4), QStringLiteral("ИНН не прошел проверку на контрольную сумму"));
        // Each building's month reset once, before its first row.
        int resets = 0;
        for (const QString& l : db->dm().monitor().lines().mid(before))
            resets +=
                l.startsWith("UPDATE Fact_works SET FV1_03 = 0, FV2_03 = 0, FS_03 = 0 WHERE year = 2023 AND "
                             "org_UO_inn = '0276412185'")
                    ? 1
                    : 0;
        // Two resets for two buildings: one before each building's first row, none for its later
        // rows.
        QCOMPARE(resets, 2);
        // The month's values are the import's (not added to the earlier ones); April stays.
        QCOMPARE(Works(guid1, "3539945576", 1, "FV1_03, FS_03, FV1_04"),
                 QStringLiteral("15.0000/150.0000/9.0000"));
        QCOMPARE(Works(guid1, "3533910400", 1, "FV1_03, FS_03"), QStringLiteral("7.0000/70.0000"));
        QCOMPARE(Works(guid1, "3539945576", 3, "FV1_03, FV2_03, FS_03"),
                 QStringLiteral("2.0000/1.0000/40.0000"));
        QCOMPARE(Works(guid2, "3539945576", 4, "FV1_03, FS_03"), QStringLiteral("4.5000/300.0000"));

        // Loading again gives the same values: the reset comes first.
        Load(form);
        // Still 15, not 30: the reset runs again before the rows are written.
        QCOMPARE(Works(guid1, "3539945576", 1, "FV1_03, FS_03"), QStringLiteral("15.0000/150.0000"));

        // A month without works: the user is told which month and organization were asked.
        MessageSeam::reset();
        AnswerModePrompt(1);
        Connect(testEnv("DOMARIX_NORVEX_PASS"));
        // January 2022 has no works, so the grid stays empty.
        ChooseMonth(QDate(2022, 1, 1));
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(TriggerIfEnabled(form.actOpen()));
        QCOMPARE(form.LBNote()->text(), QStringLiteral("Отчетный месяц: 01.2022, найдено записей в базе: 0"));
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("В базе диспетчерской службы Norvex нет выполненных работ за 01.2022\r\n"
                                "по домам организации ИНН ") +
                     inn + u'.');
        // With nothing loaded the load action stays off.
        QVERIFY(!Enabled(form.actExec()));
    }

    void threeFailuresEndTheImport() {
        ImportSessionLog log(inn);
        TImportForm form(log.link());
        AnswerModePrompt(1);
        // One answer for each wrong-password message; the third failure ends the import.
        MessageSeam::setNextAnswers({mrOk, mrOk, mrOk});
        Connect(QStringLiteral("wrong"), 3);
        QVERIFY(TriggerIfEnabled(form.actOpen()));
        QCOMPARE(MessageSeam::history().size(), 3);
        QCOMPARE(GridRows(form).size(), 0);
        // The form is not shown, so this proves the connect dialog closed and no other modal was
        // left open.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void organizationWithoutBuildings() {
        // An INN with no buildings in the demo data.
        ImportSessionLog log(QStringLiteral("3585672316"));
        TImportForm form(log.link());
        AnswerModePrompt(1);
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(TriggerIfEnabled(form.actOpen()));
        QCOMPARE(MessageTexts(), QStringList{"Организация не обслуживает ни одного дома: загружать нечего"});
        QCOMPARE(GridRows(form).size(), 0);
        // The import stops before querying, so no statement with an empty IN list is sent.
        QVERIFY(!db->dm().monitor().text().contains("IN()"));
    }
};

QTEST_MAIN(TestNorvexImport)
#include "TestNorvexImport.moc"
