/*
 * Qt Test suite for the connect dialog, run through RunConnectDialog. It checks the first-run look
 * and defaults, and that closing the dialog in any way still saves the typed values to the
 * settings while ConPrm stays as it was. It also checks the validation messages with the field and
 * tab each one points to, and that neither the user's password nor the proxy password ever reaches
 * the settings file. Settings live in a temporary directory and the proxy password store under a
 * per-run service name, and init clears both before each test. Message boxes go through
 * MessageSeam, whose history the tests read and whose next answer they preset.
 */
#include "ConnectDlg.h"
#include "MessageSeam.h"
#include "ProxyPasswordStore.h"
#include "SessionParams.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace {

// Each call builds a fresh QSettings on the same scope; after initTestCase its storage lies under
// the temporary directory.
QSettings settings() {
    return QSettings(QStringLiteral("Velmont"), QStringLiteral("Domarix"));
}

// qFatal ends the whole run at once instead of letting the test go on with a null pointer.
template <typename T> T* child(QWidget* dlg, const char* name) {
    T* w = dlg->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

QLineEdit* edit(QWidget* dlg, const char* name) {
    return child<QLineEdit>(dlg, name);
}

// Cleared first so the typed text replaces a value loaded from the settings; keyClicks sends real
// key events, so the dialog's own reactions to typing run.
void type(QWidget* dlg, const char* name, const QString& text) {
    QLineEdit* e = edit(dlg, name);
    e->clear();
    QTest::keyClicks(e, text);
}

// Runs RunConnectDialog; `act` gets the dialog once it is shown and must close it.
bool runDialog(const std::function<void(TConnectDlgForm*)>& act) {
    // Started before RunConnectDialog blocks in its modal loop, the timer polls every 10 ms from
    // inside that loop until the dialog is the visible active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* dlg = qobject_cast<TConnectDlgForm*>(QApplication::activeModalWidget());
        if (!dlg || !dlg->isVisible())
            return;
        // Stopped before act runs, so a nested event loop inside act, such as a message box,
        // cannot fire it a second time; deleteLater frees it once control is back in the event
        // loop.
        timer->stop();
        timer->deleteLater();
        act(dlg);
        // If act leaves the dialog open, the test fails and the dialog is rejected, so that
        // RunConnectDialog returns instead of waiting forever.
        if (dlg->isVisible()) {
            QTest::qFail("the dialog is still open", __FILE__, __LINE__);
            dlg->reject();
        }
    });
    timer->start();
    return RunConnectDialog();
}

// Raw bytes of the settings file, empty if it cannot be opened, so a secret can be sought anywhere
// in it and not only under its key.
QByteArray settingsFileBytes() {
    QFile f(settings().fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestConnectDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_settingsDir;

private slots:
    void initTestCase() {
        // User-scope settings in the native format go to the temporary directory, so the real
        // settings are never touched.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        // A unique service name per run keeps the test's proxy password apart from any real one
        // and from other runs.
        ProxyPasswordStore::setServiceName(QStringLiteral("Domarix-test-") +
                                           QUuid::createUuid().toString(QUuid::Id128));
    }
    // Settings, stored proxy password, message history and the global ConPrm are reset before
    // every test, so each one starts as a first run.
    void init() {
        QSettings s = settings();
        s.clear();
        s.sync();
        ProxyPasswordStore::write(QString());
        MessageSeam::reset();
        ConPrm = TConPrm();
    }
    // Removes a password the last test may have left in the store.
    void cleanupTestCase() { ProxyPasswordStore::write(QString()); }

    void firstRunThenSecondRun() {
        const bool ok = runDialog([](TConnectDlgForm* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Авторизация доступа"));
            QCOMPARE(dlg->size(), QSize(277, 210));
            QVERIFY(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            auto* tabs = child<QTabWidget>(dlg, "PageControl1");
            QCOMPARE(tabs->currentIndex(), 0);
            QCOMPARE(tabs->tabText(0), QStringLiteral("Подключение"));
            QCOMPARE(tabs->tabText(1), QStringLiteral("Настройки сети"));
            QCOMPARE(edit(dlg, "edUserLog")->text(), QString());
            // On a first run focus is on the empty login; on the second run it moves to the
            // password, because the login is remembered.
            QCOMPARE(dlg->focusWidget(), edit(dlg, "edUserLog"));
            QVERIFY(!child<QCheckBox>(dlg, "cbProxi")->isChecked());
            QCOMPARE(edit(dlg, "edPHost")->text(), QStringLiteral("localhost"));
            QCOMPARE(edit(dlg, "edPPort")->text(), QStringLiteral("8080"));
            // All four proxy fields stay disabled while cbProxi is unchecked.
            for (const char* name : {"edPHost", "edPPort", "edPLogin", "edPPass"})
                QVERIFY2(!edit(dlg, name)->isEnabled(), name);
            QCOMPARE(edit(dlg, "edUserPwd")->echoMode(), QLineEdit::Password);
            QCOMPARE(edit(dlg, "edPPass")->echoMode(), QLineEdit::Password);
            QVERIFY(child<QPushButton>(dlg, "btnConnect")->isDefault());
            type(dlg, "edUserLog", QStringLiteral("ivan"));
            type(dlg, "edUserPwd", QStringLiteral("Secret-Pw1"));
            QTest::mouseClick(child<QPushButton>(dlg, "btnConnect"), Qt::LeftButton);
        });
        QVERIFY(ok);
        // A successful connect fills ConPrm with what was typed plus the default proxy values, and
        // no message is shown.
        QCOMPARE(ConPrm.AUserLog, QStringLiteral("ivan"));
        QCOMPARE(ConPrm.AUserPwd, QStringLiteral("Secret-Pw1"));
        QVERIFY(!ConPrm.APUsed);
        QCOMPARE(ConPrm.APHost, QStringLiteral("localhost"));
        QCOMPARE(ConPrm.APPort, 8080);
        QVERIFY(MessageSeam::history().isEmpty());

        QSettings s = settings();
        QCOMPARE(s.value(QStringLiteral("Connect/UserLog")).toString(), QStringLiteral("ivan"));
        QCOMPARE(s.value(QStringLiteral("Connect/PUsed")).toInt(), 0);
        QCOMPARE(s.value(QStringLiteral("Connect/PHost")).toString(), QStringLiteral("localhost"));
        QCOMPARE(s.value(QStringLiteral("Connect/PPort")).toInt(), 8080);
        // The password reaches ConPrm but not the settings file.
        QVERIFY(!settingsFileBytes().contains("Secret-Pw1"));

        const bool again = runDialog([](TConnectDlgForm* dlg) {
            QCOMPARE(edit(dlg, "edUserLog")->text(), QStringLiteral("ivan"));
            // The password is not remembered between runs.
            QCOMPARE(edit(dlg, "edUserPwd")->text(), QString());
            QCOMPARE(dlg->focusWidget(), edit(dlg, "edUserPwd"));
            // Cancel makes RunConnectDialog return false.
            dlg->actCancel->trigger();
        });
        QVERIFY(!again);
    }

    // The three ways of closing the dialog without connecting.
    void cancelSaves_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void cancelSaves() {
        QFETCH(QString, how);
        // A marker value: closing without connecting must leave ConPrm as it was.
        ConPrm.AUserLog = QStringLiteral("untouched");
        const bool ok = runDialog([how](TConnectDlgForm* dlg) {
            type(dlg, "edUserLog", QStringLiteral("petr"));
            type(dlg, "edUserPwd", QStringLiteral("pw"));
            // The click enables the proxy fields; typing into them while disabled would change
            // nothing.
            QTest::mouseClick(child<QCheckBox>(dlg, "cbProxi"), Qt::LeftButton);
            QVERIFY(edit(dlg, "edPHost")->isEnabled());
            type(dlg, "edPHost", QStringLiteral("proxy.lan"));
            type(dlg, "edPPort", QStringLiteral("3128"));
            type(dlg, "edPLogin", QStringLiteral("plog"));
            if (how == QLatin1String("button"))
                QTest::mouseClick(child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
            else if (how == QLatin1String("esc"))
                QTest::keyClick(edit(dlg, "edUserLog"), Qt::Key_Escape);
            else
                dlg->close();
        });
        // Whichever way the dialog closes, the login and proxy values typed are saved to the
        // settings, although the call returns false.
        QVERIFY(!ok);
        QCOMPARE(ConPrm.AUserLog, QStringLiteral("untouched"));
        QSettings s = settings();
        QCOMPARE(s.value(QStringLiteral("Connect/UserLog")).toString(), QStringLiteral("petr"));
        QCOMPARE(s.value(QStringLiteral("Connect/PUsed")).toInt(), 1);
        QCOMPARE(s.value(QStringLiteral("Connect/PHost")).toString(), QStringLiteral("proxy.lan"));
        QCOMPARE(s.value(QStringLiteral("Connect/PPort")).toInt(), 3128);
        QCOMPARE(s.value(QStringLiteral("Connect/PLogin")).toString(), QStringLiteral("plog"));
    }

    void checks_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("conPort");
        const QString host =
            QStringLiteral("Если Вы выбрали прокси-соединение, необходимо указать прокси сервер");
        const QString port = QStringLiteral("Если Вы выбрали прокси-соединение, необходимо указать порт");
        // Each row gives input and the expected error text, the control it points to and the tab
        // shown; a row with an empty message must connect and store conPort.
        QTest::newRow("no login") << ""
                                  << "pw" << false << "h"
                                  << "1"
                                  << "Введите логин"
                                  << "edUserLog" << 0 << 0;
        // The proxy is on with empty host and port here, yet the password error comes, so the
        // password is checked before the proxy fields.
        QTest::newRow("no password") << "u"
                                     << "" << true << ""
                                     << ""
                                     << "Введите пароль"
                                     << "edUserPwd" << 0 << 0;
        // Proxy errors switch to tab 1, where their fields are.
        QTest::newRow("proxy without host") << "u"
                                            << "pw" << true << ""
                                            << "3128" << host << "edPHost" << 1 << 0;
        QTest::newRow("proxy without port") << "u"
                                            << "pw" << true << "h"
                                            << "" << port << "edPPort" << 1 << 0;
        // Port 0 counts as no port.
        QTest::newRow("proxy port 0") << "u"
                                      << "pw" << true << "h"
                                      << "0" << port << "edPPort" << 1 << 0;
        // Only an empty port and 0 are rejected: -5 passes and is stored as -5 in ConPrm and in
        // the settings.
        QTest::newRow("negative port passes") << "u"
                                              << "pw" << true << "h"
                                              << "-5"
                                              << ""
                                              << "" << 0 << -5;
        // With the proxy off, host and port are not checked.
        QTest::newRow("proxy off: empty host and port") << "u"
                                                        << "pw" << false << ""
                                                        << ""
                                                        << ""
                                                        << "" << 0 << 0;
        // Login and password are not trimmed: blanks count as input, and the port 81 comes through
        // as typed.
        QTest::newRow("login of blanks") << "  "
                                         << " " << false << "h"
                                         << "81"
                                         << ""
                                         << "" << 0 << 81;
    }
    void checks() {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, proxy);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(int, tab);
        QFETCH(int, conPort);
        const bool ok = runDialog([&](TConnectDlgForm* dlg) {
            type(dlg, "edUserLog", login);
            type(dlg, "edUserPwd", password);
            // setChecked is called directly, so UpdateProxyControls is called as well, to bring
            // the proxy fields' enabled state in line with the box before the texts are set.
            child<QCheckBox>(dlg, "cbProxi")->setChecked(proxy);
            dlg->UpdateProxyControls();
            edit(dlg, "edPHost")->setText(host);
            edit(dlg, "edPPort")->setText(port);
            // The preset answer lets the error box return without waiting for a user.
            MessageSeam::setNextAnswer(mrOk);
            dlg->actConnect->trigger();
            // For an accepted row the dialog has already closed itself; its checks follow after
            // runDialog.
            if (message.isEmpty())
                return;
            QVERIFY(dlg->isVisible());
            QCOMPARE(child<QTabWidget>(dlg, "PageControl1")->currentIndex(), tab);
            QCOMPARE(MessageSeam::history().size(), 1);
            QCOMPARE(MessageSeam::history().last().text, message);
            QCOMPARE(MessageSeam::history().last().kind, mtError);
            QCOMPARE(MessageSeam::history().last().anchorName, field);
            // An error leaves the dialog open, so the test closes it here.
            dlg->reject();
        });
        // Only rows without a message may return true, and then nothing may have been shown.
        QCOMPARE(ok, message.isEmpty());
        if (ok) {
            QVERIFY(MessageSeam::history().isEmpty());
            QCOMPARE(ConPrm.AUserLog, login);
            QCOMPARE(ConPrm.AUserPwd, password);
            QCOMPARE(ConPrm.APUsed, proxy);
            QCOMPARE(ConPrm.APHost, host);
            QCOMPARE(ConPrm.APPort, conPort);
            QCOMPARE(settings().value(QStringLiteral("Connect/PPort")).toInt(), conPort);
        }
    }

    // A stored port 0 with the proxy stored as on: it is shown as is, with the field enabled, and
    // connecting then points at edPPort.
    void storedPortZeroIsShownAndRejected() {
        {
            QSettings s = settings();
            s.setValue(QStringLiteral("Connect/UserLog"), QStringLiteral("u"));
            s.setValue(QStringLiteral("Connect/PUsed"), 1);
            s.setValue(QStringLiteral("Connect/PHost"), QStringLiteral("proxy.lan"));
            s.setValue(QStringLiteral("Connect/PPort"), 0);
        }
        const bool ok = runDialog([](TConnectDlgForm* dlg) {
            QCOMPARE(edit(dlg, "edPPort")->text(), QStringLiteral("0"));
            QVERIFY(edit(dlg, "edPPort")->isEnabled());
            type(dlg, "edUserPwd", QStringLiteral("pw"));
            MessageSeam::setNextAnswer(mrOk);
            dlg->actConnect->trigger();
            QVERIFY(dlg->isVisible());
            QCOMPARE(MessageSeam::history().last().anchorName, QStringLiteral("edPPort"));
            dlg->reject();
        });
        QVERIFY(!ok);
    }

    void portClearedThenProxyOff() {
        const bool ok = runDialog([](TConnectDlgForm* dlg) {
            type(dlg, "edUserLog", QStringLiteral("u"));
            type(dlg, "edUserPwd", QStringLiteral("pw"));
            auto* proxy = child<QCheckBox>(dlg, "cbProxi");
            QTest::mouseClick(proxy, Qt::LeftButton);
            // The port is cleared while the proxy is on, then the proxy is switched off; the empty
            // port is no longer checked and is saved as 0.
            type(dlg, "edPPort", QString());
            QTest::mouseClick(proxy, Qt::LeftButton);
            QVERIFY(!edit(dlg, "edPPort")->isEnabled());
            dlg->actConnect->trigger();
        });
        QVERIFY(ok);
        QCOMPARE(ConPrm.APPort, 0);
        QCOMPARE(settings().value(QStringLiteral("Connect/PPort")).toInt(), 0);
    }

    void passwordsNeverInSettingsFile() {
        {
            // A proxy password left in the settings by an older version is removed on saving.
            QSettings s = settings();
            s.setValue(QStringLiteral("Connect/PPass"), QStringLiteral("Old-Plain-Pass"));
        }
        // Without a reachable credential store the user is told that the password is not kept.
        MessageSeam::setNextAnswer(mrOk);
        const bool ok = runDialog([](TConnectDlgForm* dlg) {
            type(dlg, "edUserLog", QStringLiteral("u"));
            type(dlg, "edUserPwd", QStringLiteral("User-Secret-1"));
            // setChecked bypasses the click, so the proxy fields are enabled by calling
            // UpdateProxyControls directly.
            child<QCheckBox>(dlg, "cbProxi")->setChecked(true);
            dlg->UpdateProxyControls();
            type(dlg, "edPLogin", QStringLiteral("plog"));
            type(dlg, "edPPass", QStringLiteral("Proxy-Secret-2"));
            type(dlg, "edPHost", QStringLiteral("proxy.lan"));
            type(dlg, "edPPort", QStringLiteral("3128"));
            dlg->actConnect->trigger();
        });
        QVERIFY(ok);
        // The proxy password still reaches ConPrm for this session.
        QCOMPARE(ConPrm.APPass, QStringLiteral("Proxy-Secret-2"));
        const QByteArray file = settingsFileBytes();
        // The proxy login is in the file, so the settings were written; only the secrets are
        // missing.
        QVERIFY(file.contains("plog"));
        QVERIFY(!file.contains("User-Secret-1"));
        QVERIFY(!file.contains("Proxy-Secret-2"));
        QVERIFY(!file.contains("Old-Plain-Pass"));
        QVERIFY(!settings().contains(QStringLiteral("Connect/PPass")));

        // Next time the field holds what the credential store kept: nothing when no store is
        // reachable.
        const QString kept = ProxyPasswordStore::read();
        // Either result is allowed, depending on whether the platform's credential store is
        // reachable.
        QVERIFY(kept.isEmpty() || kept == QStringLiteral("Proxy-Secret-2"));
        const bool told = !MessageSeam::history().isEmpty() &&
                          MessageSeam::history().first().text == ProxyPasswordNotKeptText();
        // The not-kept message must be shown exactly when the store kept nothing.
        QCOMPARE(told, kept.isEmpty());
        runDialog([kept](TConnectDlgForm* dlg) {
            QCOMPARE(edit(dlg, "edPPass")->text(), kept);
            dlg->reject();
        });
    }
};

// QTEST_MAIN provides the application object that the modal dialogs and their event loops need.
QTEST_MAIN(TestConnectDialog)
#include "TestConnectDialog.moc"
