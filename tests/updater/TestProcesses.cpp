/*
 * Tests the process helpers. Two tables check how a process file name is matched against a
 * requested name, ignoring letter case and applying the .exe rule. Two further tests start a
 * renamed copy of /bin/sleep. The first checks that runningProcesses lists the copy and that
 * endProcess ends it. The second checks that an ended but unreaped child, a zombie, is no longer
 * listed. A random name keeps any other process from matching.
 */
#include "ProcessControl.h"
#include "ProcessNames.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#ifndef Q_OS_WIN
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

class TestProcesses : public QObject {
    Q_OBJECT
private slots:
    void exeNames_data();
    void exeNames();
    void nativeNames_data();
    void nativeNames();
    void listsAndEndsOwnChild();
    void zombieIsNotRunning();
};

void TestProcesses::exeNames_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    // Matching ignores case and compares whole names. A requested name gets .exe added unless it
    // already ends in a lower-case .exe, so a name ending in .EXE becomes name.EXE.exe and only
    // matches a file with that doubled extension.
    QTest::newRow("without extension") << "Ferrolink.exe"
                                       << "Ferrolink" << true;
    QTest::newRow("letter case of the process") << "FERROLINK.EXE"
                                                << "Ferrolink" << true;
    QTest::newRow("letter case of the name") << "ferrolink.exe"
                                             << "FerroLink.exe" << true;
    QTest::newRow("capital extension gets a second one") << "Ferrolink.exe"
                                                         << "Ferrolink.EXE" << false;
    QTest::newRow("doubled extension matches doubled") << "Ferrolink.EXE.exe"
                                                       << "Ferrolink.EXE" << true;
    QTest::newRow("other extension kept") << "Ferrolink.com.exe"
                                          << "Ferrolink.com" << true;
    QTest::newRow("other program") << "Domarix.exe"
                                   << "Ferrolink" << false;
    QTest::newRow("prefix is not enough") << "Ferrolink2.exe"
                                          << "Ferrolink" << false;
}

void TestProcesses::exeNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(exeFileNameMatches(fileName, name), matches);
}

void TestProcesses::nativeNames_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    // Per these rows, matching ignores case and drops a lower-case .exe from the requested name. A
    // capital .EXE is kept, so it matches no native name. A file whose own name ends in .EXE still
    // matches the bare name, and a longer name never does.
    QTest::newRow("native name for the bare name") << "Domarix"
                                                   << "domarix" << true;
    QTest::newRow("native name for the .exe name") << "domarix"
                                                   << "Domarix.exe" << true;
    QTest::newRow("a file really named .exe") << "DOMARIX.EXE"
                                              << "Domarix" << true;
    QTest::newRow("capital extension matches no native name") << "Domarix"
                                                              << "Domarix.EXE" << false;
    QTest::newRow("other program") << "updater"
                                   << "Domarix" << false;
    QTest::newRow("longer native name") << "Domarix-old"
                                        << "Domarix" << false;
}

void TestProcesses::nativeNames() {
    QFETCH(QString, fileName);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(extensionlessFileNameMatches(fileName, name), matches);
}

// A copy of sleep under a unique name shows up under that name and is gone once ended.
void TestProcesses::listsAndEndsOwnChild() {
#ifdef Q_OS_WIN
    QSKIP("runs a copy of /bin/sleep");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Ten characters of a fresh UUID give a name that no other process has, so the match list can
    // only hold this child.
    const QString name = QStringLiteral("dmx%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    const QString program = dir.filePath(name);
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));

    // Collects the pid of every listed process whose file name matches. It is called before,
    // during and after the child runs.
    const auto matching = [&name] {
        QList<qint64> pids;
        for (const ProcessEntry& process : runningProcesses()) {
            if (processNameMatches(process.fileName, name))
                pids.append(process.pid);
        }
        return pids;
    };
    // Nothing may match before the start, or the later checks would prove nothing.
    QVERIFY(matching().isEmpty());

    QProcess child;
    child.start(program, {QStringLiteral("60")});
    QVERIFY(child.waitForStarted());
    // Exactly one entry, the child's pid, because the copy is listed under its own file name and
    // not as sleep.
    QCOMPARE(matching(), QList<qint64>{child.processId()});

    QVERIFY(endProcess(child.processId()));
    QVERIFY(child.waitForFinished(5000));
    // CrashExit shows the child was ended by a signal instead of finishing its 60 seconds.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // waitForFinished has reaped the child, so it is gone from the process table.
    QVERIFY(matching().isEmpty());
}

// An ended child that nobody has reaped yet stays in the process table as a zombie; it must not
// count as running, or the kill loop would try to end it until it gives up.
void TestProcesses::zombieIsNotRunning() {
#ifdef Q_OS_WIN
    QSKIP("zombies are a Linux matter");
#else
    QTemporaryDir dir;
    const QString name = QStringLiteral("dmz%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    // posix_spawn takes a C string, so the path is kept as bytes in the file system's encoding.
    const QByteArray program = QFile::encodeName(dir.filePath(name));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), dir.filePath(name)));

    // Started without QProcess, so that no one reaps it behind the test's back.
    char seconds[] = "60";
    // argv holds mutable char pointers, starts with the program path and ends with a null entry.
    char* const argv[] = {const_cast<char*>(program.constData()), seconds, nullptr};
    pid_t pid = 0;
    // posix_spawn returns 0 on success, and environ passes this process's environment on to the
    // child.
    QCOMPARE(posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ), 0);
    const auto listed = [&name] {
        for (const ProcessEntry& process : runningProcesses()) {
            if (processNameMatches(process.fileName, name))
                return true;
        }
        return false;
    };
    // Polls for up to five seconds until the copy appears under its name.
    QVERIFY(QTest::qWaitFor(listed, 5000));

    QVERIFY(endProcess(pid));
    // The state letter follows the command name in parentheses. The name may itself contain ')',
    // so the last ')' is found and two characters are skipped. For "1234 (dmzabc) Z 1", ')' is at
    // index 12 and mid(14, 1) is "Z".
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    const auto isZombie = [&stat] {
        QFile file(stat);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = file.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    };
    // In state Z the process has ended but still has an entry in the table; runningProcesses must
    // skip exactly this case.
    QVERIFY(QTest::qWaitFor(isZombie, 5000));
    // Read before waitpid, because reaping removes the entry and would make the check pass anyway.
    const bool stillListed = listed();
    int status = 0;
    // Reaps the child before the assertion, because a failing QVERIFY returns at once and would
    // otherwise leave the zombie behind.
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(!stillListed);
#endif
}

QTEST_GUILESS_MAIN(TestProcesses)
#include "TestProcesses.moc"
