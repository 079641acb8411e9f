/*
 * Checks that the proxy password is kept in a Secret Service store and not in QSettings.
 * WriteConnectSettings and ReadConnectSettings pass the password through ProxyPasswordStore, and
 * closing the sign-in dialog saves whatever its password field holds. The same binary runs twice,
 * and storeRuns decides which of the two tests applies, so each run skips the other. Without a
 * store, writing fails and the user is told only once.
 */
#include "ConnectDlg.h"
#include "ConnectSettings.h"
#include "MessageSeam.h"
#include "ProxyPasswordStore.h"

#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Run once under a Secret Service of its own (DOMARIX_SECRET_SERVICE=1) and once without any.
class TestProxyPasswordStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_settingsDir;

    // True only when the variable is exactly "1".
    static bool storeRuns() { return qEnvironmentVariable("DOMARIX_SECRET_SERVICE") == QLatin1String("1"); }

    static TConnectSettings withPassword(const QString& password) {
        TConnectSettings s;
        s.UserLog = QStringLiteral("u");
        s.PUsed = true;
        s.PHost = QStringLiteral("proxy.lan");
        s.PPort = QStringLiteral("3128");
        s.PLogin = QStringLiteral("plog");
        s.PPass = password;
        return s;
    }

    // Closes a sign-in dialog whose proxy password field holds `password`.
    static void closeDialogWith(const QString& password) {
        TConnectDlgForm dlg;
        // Rejecting the dialog still saves the field, as roundTrip shows by reading the password
        // back.
        dlg.findChild<QLineEdit*>(QStringLiteral("edPPass"))->setText(password);
        dlg.reject();
    }

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        // A test service name keeps these entries apart from the program's own.
        ProxyPasswordStore::setServiceName(QStringLiteral("Domarix-test-store"));
    }
    void init() { MessageSeam::reset(); }

    void roundTrip() {
        if (!storeRuns())
            QSKIP("runs under with-keyring.sh");
        QVERIFY(WriteConnectSettings(withPassword(QStringLiteral("Proxy-Secret-2"))));
        TConnectSettings read;
        QVERIFY(ReadConnectSettings(read));
        QCOMPARE(read.PPass, QStringLiteral("Proxy-Secret-2"));
        QCOMPARE(ProxyPasswordStore::read(), QStringLiteral("Proxy-Secret-2"));

        QVERIFY(ProxyPasswordStore::write(QStringLiteral("другой пароль")));
        QCOMPARE(ProxyPasswordStore::read(), QStringLiteral("другой пароль"));
        // An empty password removes the entry, also when there is none.
        QVERIFY(ProxyPasswordStore::write(QString()));
        QCOMPARE(ProxyPasswordStore::read(), QString());
        QVERIFY(ProxyPasswordStore::write(QString()));

        closeDialogWith(QStringLiteral("Proxy-Secret-3"));
        QCOMPARE(ProxyPasswordStore::read(), QStringLiteral("Proxy-Secret-3"));
        // With a working store, closing the dialog shows no message.
        QVERIFY(MessageSeam::history().isEmpty());
        // Leaves the store empty for later runs.
        QVERIFY(ProxyPasswordStore::write(QString()));
    }

    void noStoreTellsTheUserOnce() {
        if (storeRuns())
            QSKIP("runs without a Secret Service");
        QVERIFY(!WriteConnectSettings(withPassword(QStringLiteral("Proxy-Secret-2"))));
        QCOMPARE(ProxyPasswordStore::read(), QString());
        // Nothing to keep: nothing to tell.
        closeDialogWith(QString());
        QVERIFY(MessageSeam::history().isEmpty());
        // Two answers are queued, yet the two closes must produce only one message.
        MessageSeam::setNextAnswers({mrOk, mrOk});
        closeDialogWith(QStringLiteral("Proxy-Secret-2"));
        closeDialogWith(QStringLiteral("Proxy-Secret-2"));
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history()[0].text, ProxyPasswordNotKeptText());
        // The password must not fall back to plain settings when the store is missing.
        QVERIFY(!QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"))
                     .contains(QStringLiteral("Connect/PPass")));
    }
};

QTEST_MAIN(TestProxyPasswordStore)
#include "TestProxyPasswordStore.moc"
