/*
 * Checks how the program finds running copies of an executable by name. ProcessSearchName turns a
 * given name into the name searched for, ProcessNameMatches compares a process name with it, and
 * CountProcesses counts the matches while leaving out other users' processes. Table rows pin down
 * the naming rules. Two tests start real copies of /bin/sleep under unique names and count them.
 * ProcessNamesInSession is checked on a hand-made list, and AllRunningProcesses confirms that
 * another user's process is visible before it is expected to be left out of the count.
 */
#include "ProcessCount.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <unistd.h>

class TestProcessCount : public QObject {
    Q_OBJECT
private slots:
    // A lower-case ".exe" is kept as it is; any other ending, ".EXE" included, gets ".exe"
    // appended, so "Ferrolink.EXE" becomes "Ferrolink.EXE.exe".
    void searchName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("search");
        QTest::newRow("no extension") << "Ferrolink"
                                      << "Ferrolink.exe";
        QTest::newRow("exe") << "Ferrolink.exe"
                             << "Ferrolink.exe";
        QTest::newRow("EXE in capitals") << "Ferrolink.EXE"
                                         << "Ferrolink.EXE.exe";
        QTest::newRow("other extension") << "tool.bin"
                                         << "tool.bin.exe";
    }
    void searchName() {
        QFETCH(QString, name);
        QFETCH(QString, search);
        QCOMPARE(ProcessSearchName(name), search);
    }

    void matching_data() {
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "Ferrolink.exe"
                              << "Ferrolink.exe" << true;
        QTest::newRow("capitals") << "FERROLINK.EXE"
                                  << "Ferrolink" << true;
        // A process listed without ".exe" still matches, and case is ignored, so "FERROLINK" meets
        // the search name "ferrolink.exe".
        QTest::newRow("bare executable") << "Ferrolink"
                                         << "Ferrolink.exe" << true;
        QTest::newRow("bare executable, capitals") << "FERROLINK"
                                                   << "ferrolink" << true;
        // Here the search name becomes "Ferrolink.EXE.exe", which neither "Ferrolink.exe" nor
        // "Ferrolink" matches.
        QTest::newRow("EXE written in capitals") << "Ferrolink.exe"
                                                 << "Ferrolink.EXE" << false;
        QTest::newRow("EXE written in capitals, bare") << "Ferrolink"
                                                       << "Ferrolink.EXE" << false;
        // The whole name must match, so "Ferrolink2" is not found by a search for "Ferrolink".
        QTest::newRow("prefix only") << "Ferrolink2"
                                     << "Ferrolink" << false;
        QTest::newRow("other") << "sleep"
                               << "Ferrolink" << false;
    }
    void matching() {
        QFETCH(QString, process);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(ProcessNameMatches(process, ProcessSearchName(name)), matches);
    }

    // Counts real processes: two copies of a program with a name nobody else uses.
    void countsRunningProcesses() {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("DmxCountProbe"));
        // The copy gives these processes a name that no other process on the machine should carry,
        // so the counts below see only the two started here.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        // Checked before anything starts, so the later counts of 2 and 1 can only come from the
        // processes this test starts.
        QCOMPARE(CountProcesses(QStringLiteral("DmxCountProbe")), 0);
        QProcess first, second;
        first.start(program, {QStringLiteral("60")});
        second.start(program, {QStringLiteral("60")});
        QVERIFY(first.waitForStarted() && second.waitForStarted());
        QCOMPARE(CountProcesses(QStringLiteral("DmxCountProbe")), 2);
        // The same rules as the table rows: lower case with ".exe" matches, a capital ".EXE"
        // becomes "DmxCountProbe.EXE.exe" and matches nothing, and a bare prefix matches nothing.
        QCOMPARE(CountProcesses(QStringLiteral("dmxcountprobe.exe")), 2);
        QCOMPARE(CountProcesses(QStringLiteral("DmxCountProbe.EXE")), 0);
        QCOMPARE(CountProcesses(QStringLiteral("DmxCountPro")), 0);
        first.kill();
        // Waiting for the exit keeps the killed copy out of the next count.
        first.waitForFinished();
        QCOMPARE(CountProcesses(QStringLiteral("DmxCountProbe")), 1);
        second.kill();
        second.waitForFinished();
        QCOMPARE(CountProcesses(QStringLiteral("DmxCountProbe")), 0);
    }

    // Only the user's own session counts (on a terminal server, another user's relay is not ours).
    void keepsToOwnSession() {
        // Each entry is a name and a session id; the result keeps the names of the given session
        // in list order.
        const QList<TProcessInfo> processes{{QStringLiteral("Ferrolink.exe"), 1},
                                            {QStringLiteral("Ferrolink.exe"), 2},
                                            {QStringLiteral("Domarix.exe"), 2},
                                            {QStringLiteral("explorer.exe"), 1}};
        QCOMPARE(ProcessNamesInSession(processes, 2),
                 (QStringList{QStringLiteral("Ferrolink.exe"), QStringLiteral("Domarix.exe")}));
        // A session with no processes gives an empty list, not an error.
        QCOMPARE(ProcessNamesInSession(processes, 3), QStringList());
    }

    // The same with real processes: a copy run by another user is not counted, one of our own is.
    void otherUsersProcessesNotCounted() {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // setpriv runs the copy under another user and group id, which needs root, so the test is
        // skipped when it runs without root or without setpriv.
        if (::getuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to run a program as another user");
        QTemporaryDir dir;
        // The other user must be able to enter the directory and read the copy in order to run it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
        const QString program = dir.filePath(QStringLiteral("DmxOtherUser"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QProcess other;
        other.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), program, QStringLiteral("60")});
        QVERIFY(other.waitForStarted());
        // QTRY_VERIFY polls this until the process shows up, so the count of 0 below comes from
        // the user filter and not from a slow start.
        const auto listed = [] {
            const QList<TProcessInfo> all = AllRunningProcesses();
            return std::any_of(all.cbegin(), all.cend(),
                               [](const TProcessInfo& p) { return p.name == QLatin1String("DmxOtherUser"); });
        };
        QTRY_VERIFY(listed());
        QCOMPARE(CountProcesses(QStringLiteral("DmxOtherUser")), 0);
        QProcess own;
        own.start(program, {QStringLiteral("60")});
        QVERIFY(own.waitForStarted());
        // The same file run by this user is counted, so the 0 above depended on who owns the
        // process.
        QCOMPARE(CountProcesses(QStringLiteral("DmxOtherUser")), 1);
        // Both copies sleep 60 seconds; killing them ends the test without that wait.
        for (QProcess* p : {&other, &own}) {
            p->kill();
            p->waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestProcessCount)
#include "TestProcessCount.moc"
