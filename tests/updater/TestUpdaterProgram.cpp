// The real updater program against a loopback HTTP server, started the way the main program
// starts it (-u URL -e Domarix_<version>_setup.exe -x, -z for archives): which downloads it keeps,
// what it opens, whether it ends by itself, and that nothing outside its folders is written: the
// downloads go to the user's folder, never to the program folder, where archives are unpacked.
#include "LoopbackHttpServer.h"
#include "PublishRelease.h"
#include "ReleaseSigner.h"
#include "TestFiles.h"
#include "UpdaterRun.h"
#include "ZipMaker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Setup = QStringLiteral("Domarix_1.0.5.0_setup.exe");

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestUpdaterProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void copyUnpacksIntoProgramFolder();

private:
    LoopbackHttpServer m_http;
    ReleaseSigner m_signer;
    QTemporaryDir m_work;
};

void TestUpdaterProgram::initTestCase() {
    QVERIFY(m_http.listen());
    QVERIFY(m_work.isValid());
}

void TestUpdaterProgram::runs_data() {
    QTest::addColumn<QString>("kind");        // what the server and the folder hold (see runs())
    QTest::addColumn<QStringList>("options"); // after -u URL
    QTest::addColumn<QByteArray>("settings"); // more updater settings
    // Afterwards in the program folder (besides the updater) and, as "downloads/NAME", in the user's
    // download folder; sorted.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("opened"); // the same way
    QTest::addColumn<int>("ends"); // the exit code when the updater ends by itself, -1 when it stays open

    const QStringList call{"-e", Setup, "-x"};
    const QStringList unzipCall{"-z", "-e", Setup, "-x"};
    const QString download = "downloads/" + Setup;
    QTest::newRow("current release") << "current" << call << QByteArray() << QStringList{download}
                                     << QStringList{download} << 0;
    QTest::newRow("older release under the new name")
        << "older-renamed" << call << QByteArray() << QStringList() << QStringList() << -1;
    QTest::newRow("older release from its own address")
        << "older-own-address" << call << QByteArray() << QStringList() << QStringList() << -1;
    QTest::newRow("-e names an unverified leftover")
        << "leftover" << QStringList{"-e", "leftover.exe", "-x"} << QByteArray()
        << QStringList{download, "downloads/leftover.exe"} << QStringList() << -1;
    QTest::newRow("-e names a file the archive does not hold")
        << "leftover-zip" << QStringList{"-z", "-e", "leftover.exe", "-x"} << QByteArray()
        << QStringList{Setup, "leftover.exe"} << QStringList() << -1;
    QTest::newRow("link planted at the partial download")
        << "part-link" << call << QByteArray() << QStringList() << QStringList() << -1;
    QTest::newRow("Cyrillic names in code page 866")
        << "cp866" << unzipCall << QByteArray() << QStringList{Setup, "Акт.txt", "Лог.txt"}
        << QStringList{Setup} << 0;
    QTest::newRow("one file of the archive can't be written")
        << "partial" << unzipCall << QByteArray() << QStringList{Setup} << QStringList() << -1;
    QTest::newRow("server sends a byte now and then")
        << "trickle" << call << QByteArray("DownloadTimeLimit=1\n") << QStringList() << QStringList() << -1;
    QTest::newRow("download larger than the size limit")
        << "large-download" << call << QByteArray("DownloadSizeLimit=10000\n") << QStringList()
        << QStringList() << -1;
    QTest::newRow("-e names a file that is not there")
        << "missing-open" << QStringList{"-e", "absent.exe", "-x"} << QByteArray() << QStringList{download}
        << QStringList() << 1;
    QTest::newRow("archive larger than the unpacked size limit")
        << "large" << unzipCall << QByteArray("UnpackedSizeLimit=10000\n") << QStringList() << QStringList()
        << -1;
}

void TestUpdaterProgram::runs() {
    QFETCH(QString, kind);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, files);
    QFETCH(QStringList, opened);
    QFETCH(int, ends);

    const QString folder = m_work.filePath(kind);
    QVERIFY(QDir().mkpath(folder));
    UpdaterRun updater(folder, m_signer.publicKey().toHex());
    const QString downloads = updater.downloadFolder();
    QVERIFY(QDir().mkpath(downloads));
    const QString outside = m_work.filePath(kind + "-outside.txt");
    QVERIFY(writeFile(outside, "outside the folder"));
    const QByteArray setup = "#!/bin/sh\necho setup " + kind.toUtf8() + "\n";
    QString path = "/" + kind + "/" + Setup;
    // The request after which the updater has nothing more to ask for.
    QString last = path + ".manifest.sig";

    if (kind == "current" || kind == "leftover" || kind == "missing-open") {
        publishRelease(m_http, m_signer, path, setup);
        if (kind == "leftover")
            QVERIFY(writeFile(downloads + "/leftover.exe", "never verified"));
    } else if (kind == "older-renamed" || kind == "older-own-address") {
        // A genuine older release, its file signed as a whole as well.
        const QByteArray old = "#!/bin/sh\necho setup 1.0.3.0\n";
        if (kind == "older-own-address") {
            path = "/" + kind + "/Domarix_1.0.3.0_setup.exe";
            last = path + ".manifest.sig";
        }
        publishRelease(m_http, m_signer, path, old, "Domarix_1.0.3.0_setup.exe", "1.0.3.0");
        m_http.serve(path + ".sig", m_signer.sign(old));
    } else if (kind == "part-link") {
        // An unsigned download, and a link where the partial download goes.
        m_http.serve(path, "unsigned download");
        QVERIFY(QFile::link(outside, downloads + "/" + Setup + ".part"));
        last = path + ".manifest";
    } else if (kind == "large-download") {
        m_http.serve(path, QByteArray(200000, 'x'));
        last = path;
    } else if (kind == "trickle") {
        m_http.trickle(path, 200);
        last = path;
    } else {
        path = "/" + kind + "/release.zip";
        last = path + ".manifest.sig";
        QList<QPair<QString, QByteArray>> entries{{Setup, setup}};
        ZipNames names = ZipNames::Local;
        if (kind == "leftover-zip") {
            QVERIFY(writeFile(folder + "/leftover.exe", "never verified"));
        } else if (kind == "cp866") {
            entries += {{"Акт.txt", "act"}, {"Лог.txt", "log"}};
            names = ZipNames::Cp866;
        } else if (kind == "partial") {
            entries += {{"core.dll", "core"}};
            QVERIFY(QDir().mkpath(folder + "/core.dll"));
        } else if (kind == "large") {
            entries += {{"zeros.bin", QByteArray(200000, '\0')}};
        }
        const QString archive = m_work.filePath(kind + ".zip");
        QVERIFY(makeZip(archive, entries, names));
        publishRelease(m_http, m_signer, path, readFile(archive), QString(), "1.0.5.0");
    }

    updater.setSettings(settings);
    QString error;
    QVERIFY2(updater.start(QStringList{"-u", m_http.url(path).toString()} + options, &error),
             qPrintable(error));
    if (ends >= 0) {
        QTRY_VERIFY_WITH_TIMEOUT(!updater.running(), 20000);
        QCOMPARE(updater.exitCode(), ends);
    } else {
        // The work ends (the updater says so), and the window stays open with its log.
        QVERIFY(updater.waitForWorkEnd(20000));
        QVERIFY(updater.running());
        QVERIFY(m_http.requestedPaths().contains(last));
        QCOMPARE(filesBelow(downloads).filter(".part"), QStringList());
    }
    QStringList found = filesBelow(folder);
    found.removeAll("updater");
    for (const QString& name : filesBelow(downloads))
        found.append("downloads/" + name);
    found.sort();
    QCOMPARE(found, files);
    QTRY_COMPARE_WITH_TIMEOUT(updater.opened(), opened, 5000);
    QCOMPARE(readFile(outside), QByteArray("outside the folder"));
}

// Run as the copy it makes of itself on Windows, the updater unpacks into the program folder it
// was told, not into the folder it runs from.
void TestUpdaterProgram::copyUnpacksIntoProgramFolder() {
    const QString installed = m_work.filePath("installed");
    QVERIFY(QDir().mkpath(installed));
    QVERIFY(writeFile(installed + "/Ferrolink.exe", "old relay"));
    const QString copyFolder = m_work.filePath("copy");
    const QString path = "/copy/release.zip";
    const QString archive = m_work.filePath("copy-release.zip");
    QVERIFY(makeZip(archive, {{Setup, "new setup"}, {"Ferrolink.exe", "new relay"}}));
    publishRelease(m_http, m_signer, path, readFile(archive), QString(), "1.0.5.0");

    UpdaterRun updater(copyFolder, m_signer.publicKey().toHex());
    updater.setVariable("DOMARIX_UPDATER_PROGRAM_FOLDER", installed);
    QString error;
    QVERIFY2(updater.start({"-u", m_http.url(path).toString(), "-z", "-e", Setup, "-x"}, &error),
             qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!updater.running(), 20000);
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(filesBelow(installed), (QStringList{Setup, "Ferrolink.exe"}));
    QCOMPARE(readFile(installed + "/Ferrolink.exe"), QByteArray("new relay"));
    QCOMPARE(filesBelow(copyFolder), QStringList{"updater"});
    QCOMPARE(updater.downloads(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(updater.opened(), QStringList{"../installed/" + Setup}, 5000);
}

QTEST_MAIN(TestUpdaterProgram)
#include "TestUpdaterProgram.moc"
