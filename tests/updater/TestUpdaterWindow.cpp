/*
 * Drives the updater's window, TForm1, three ways: alone, joined to an UpdateSequence, and as the
 * built program run in a separate process. Releases are published on the loopback server and
 * signed by m_signer. Its public key goes either straight to the sequence or, for the process,
 * into a settings file. initTestCase has to pass first, since the other tests rely on the
 * listening server or the work folder. The log checks read the plain text of the Memo1 widget: the
 * title line, then one timestamped line per step.
 */
#include "CommandLine.h"
#include "LoopbackHttpServer.h"
#include "PublishRelease.h"
#include "ReleaseSigner.h"
#include "Unit1.h"
#include "UpdateSequence.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

namespace {

// Formats a time the way the log lines are expected to carry it, in the system locale's long time
// format.
QString timeText(const QTime& time) {
    return QLocale::system().toString(time, QLocale::LongFormat);
}

QStringList logLines(const TForm1& form) {
    return form.findChild<QPlainTextEdit*>("Memo1")->toPlainText().split('\n');
}

} // namespace

class TestUpdaterWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void layout();
    void logLinesCarryTheTime();
    void showsSequenceAndClosesOnExit();
    void closeButtonEndsAtAnyTime();
    void programRunsUpdateAndEnds();
    void programWithoutArgumentsWaits();

private:
    QProcess* startProgram(const QString& folder, const QStringList& arguments, const QByteArray& key);

    // Serves the published releases; it has to be listening, which initTestCase checks, before a
    // test publishes.
    LoopbackHttpServer m_http;
    // Signs each published release; its public key is what the sequence or the spawned program
    // verifies against.
    ReleaseSigner m_signer;
    // Holds the per-run program folders and is the spawned program's working directory.
    QTemporaryDir m_work;
};

void TestUpdaterWindow::initTestCase() {
    QVERIFY(m_http.listen());
    QVERIFY(m_work.isValid());
}

void TestUpdaterWindow::layout() {
    TForm1 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("Auto Updater"));
    QCOMPARE(form.size(), QSize(321, 225));
    // Equal minimum and maximum sizes mean the window can't be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const auto* log = form.findChild<QPlainTextEdit*>("Memo1");
    QVERIFY(log);
    QCOMPARE(log->size(), QSize(305, 177));
    QVERIFY(log->isReadOnly());
    QCOMPARE(log->toPlainText(), TForm1::TitleLine);
    const auto* close = form.findChild<QPushButton*>("Button1");
    QVERIFY(close);
    QCOMPARE(close->text(), QString("Close"));
    // The Close button sits below the log and wholly inside the window.
    QVERIFY(close->geometry().top() >= log->geometry().bottom());
    QVERIFY(form.rect().contains(close->geometry()));
}

void TestUpdaterWindow::logLinesCarryTheTime() {
    TForm1 form(nullptr);
    const QTime before = QTime::currentTime();
    form.LogLine("Downloading: setup.exe");
    const QTime after = QTime::currentTime();
    const QStringList lines = logLines(form);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), TForm1::TitleLine);
    // The clock can cross a second boundary between the two readings, so the stamp may match
    // either one; the line is the time, one space, then the message.
    QVERIFY2(lines.last() == timeText(before) + " Downloading: setup.exe" ||
                 lines.last() == timeText(after) + " Downloading: setup.exe",
             qPrintable(lines.last()));
}

void TestUpdaterWindow::showsSequenceAndClosesOnExit() {
    const QByteArray setup("setup");
    publishRelease(m_http, m_signer, "/w/setup.exe", setup);
    QTemporaryDir folder;
    UpdaterOptions options;
    options.url = m_http.url("/w/setup.exe").toString();
    // With the exit flag set, the window is expected to hide itself once the sequence ends.
    options.exitFlag = true;
    UpdateSequence sequence(options, folder.path(), m_signer.publicKey());
    TForm1 form(&sequence);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy finished(&sequence, &UpdateSequence::finished);
    sequence.start();
    QVERIFY(finished.wait(10000));
    // Hiding can follow the finished signal through the event loop, so it is polled rather than
    // checked at once.
    QTRY_VERIFY(!form.isVisible());

    // The title plus three steps in this order: download started, file downloaded, signature
    // verified.
    QCOMPARE(logLines(form).size(), 4);
    QVERIFY(logLines(form).at(1).endsWith(" Downloading: setup.exe"));
    QVERIFY(logLines(form).at(2).endsWith(" File downloaded"));
    QVERIFY(logLines(form).at(3).endsWith(" Signature verified"));
}

void TestUpdaterWindow::closeButtonEndsAtAnyTime() {
    TForm1 form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
}

// The program itself from a folder of its own, its key given through the setting.
QProcess* TestUpdaterWindow::startProgram(const QString& folder, const QStringList& arguments,
                                          const QByteArray& key) {
    // The built updater is named by UPDATER_EXECUTABLE; an unset variable or a failed copy returns
    // nullptr, on which the calling test fails.
    const QString program = qEnvironmentVariable("UPDATER_EXECUTABLE");
    if (program.isEmpty() || !QDir().mkpath(folder) || !QFile::copy(program, folder + "/updater"))
        return nullptr;
    // Owner read, write and execute are set so the copy can be started.
    QFile::setPermissions(folder + "/updater", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The settings sit in a sibling folder, '<folder>-config', so the program folder itself holds
    // nothing but the program.
    const QString config = folder + "-config";
    QDir().mkpath(config + "/Velmont");
    QFile settings(config + "/Velmont/Domarix.conf");
    if (!settings.open(QIODevice::WriteOnly))
        return nullptr;
    settings.write("[Updater]\nPublicKey=" + key.toHex() + "\n");
    settings.close();

    auto* process = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_CONFIG_HOME and XDG_DATA_HOME point the program at this run's settings and data folders
    // instead of the user's.
    environment.insert("XDG_CONFIG_HOME", config);
    environment.insert("XDG_DATA_HOME", folder + "-data");
    // The offscreen platform lets the window open without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Proxy variables are dropped so the request to the loopback server goes out directly.
    for (const char* proxy :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.remove(proxy);
    process->setProcessEnvironment(environment);
    // The working directory is not the program folder, so the later check that the program folder
    // holds only 'updater' isn't disturbed by files the program writes relative to it.
    process->setWorkingDirectory(m_work.path());
    process->start(folder + "/updater", arguments);
    return process;
}

void TestUpdaterWindow::programRunsUpdateAndEnds() {
    const QByteArray setup("the real program's download");
    publishRelease(m_http, m_signer, "/p/Domarix_1.0.5.0_setup.exe", setup);
    const QString folder = m_work.filePath("run-ends");
    QProcess* process = startProgram(
        folder, {"-u", m_http.url("/p/Domarix_1.0.5.0_setup.exe").toString(), "-x"}, m_signer.publicKey());
    QVERIFY(process);
    QVERIFY(process->waitForStarted());
    // With these arguments the program has to end by itself within 20 seconds, with a normal exit
    // and code 0.
    QTRY_VERIFY_WITH_TIMEOUT(process->state() == QProcess::NotRunning, 20000);
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
    // Saved in the user's download folder; the program folder keeps just the program.
    QFile saved(folder + "-data/Velmont/Domarix/Updates/Domarix_1.0.5.0_setup.exe");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), setup);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"updater"});
}

void TestUpdaterWindow::programWithoutArgumentsWaits() {
    const QString folder = m_work.filePath("run-waits");
    QProcess* process = startProgram(folder, {}, m_signer.publicKey());
    QVERIFY(process);
    QVERIFY(process->waitForStarted());
    // waitForFinished returning false means the program, given no arguments, was still running
    // after 1.5 seconds.
    QVERIFY(!process->waitForFinished(1500));
    QCOMPARE(process->state(), QProcess::Running);
    process->kill();
    process->waitForFinished();
    // Even after being killed while waiting, the program left nothing beside itself.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"updater"});
}

QTEST_MAIN(TestUpdaterWindow)
#include "TestUpdaterWindow.moc"
