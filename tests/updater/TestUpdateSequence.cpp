/*
 * Runs UpdateSequence end to end against a loopback HTTP server that serves releases signed at run
 * time. Every test publishes a file with its manifest and signature, builds the options a command
 * line would give, starts one Run and waits for the finished signal. It then checks the log lines
 * from the message signal, the files left in the temporary work folder, the paths handed to the
 * file opener, the exit requests and the HTTP requests the server saw. The server and the signer
 * are shared by all tests. Its tests cover redirects, TLS trust, zip handling, refused signatures,
 * releases, archive entries and names, failed downloads, the kill loop's two timers, the separate
 * download folder, and copying the updater program.
 */
#include "LoopbackHttpServer.h"
#include "PublishRelease.h"
#include "ReleaseSigner.h"
#include "TestCertificate.h"
#include "TestFiles.h"
#include "UpdateSequence.h"
#include "UpdaterFolders.h"
#include "ZipMaker.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

// One updater run in a fresh program folder, with everything it reports recorded.
struct Run {
    // The work folder is removed with everything below it when the Run ends, so each run starts
    // from an empty program folder.
    QTemporaryDir work;
    QString folder;
    std::unique_ptr<UpdateSequence> sequence;
    QStringList log;
    QStringList opened;
    int exitRequests = 0;
    QList<bool> results;

    // The sequence gets the program folder with a trailing slash. The opener check below compares
    // canonical paths, so the slash does not matter there.
    Run(const UpdaterOptions& options, const QByteArray& key) {
        folder = work.filePath(QStringLiteral("program"));
        QDir().mkpath(folder);
        sequence = std::make_unique<UpdateSequence>(options, folder + "/", key);
        // The lambdas capture this, so the Run must outlive the sequence's signals; the sequence
        // is a member and is destroyed with the Run.
        QObject::connect(sequence.get(), &UpdateSequence::message,
                         [this](const QString& m) { log.append(m); });
        QObject::connect(sequence.get(), &UpdateSequence::finished, [this](bool ok) { results.append(ok); });
        QObject::connect(sequence.get(), &UpdateSequence::exitRequested, [this] { ++exitRequests; });
        // Replaces the real opener. Paths are recorded relative to the program folder instead of
        // being started, and the working folder must be the program folder.
        sequence->setFileOpener([this](const QString& path, const QString& workingFolder) {
            opened.append(QDir(folder).relativeFilePath(path));
            QCOMPARE(QDir(workingFolder).canonicalPath(), QDir(folder).canonicalPath());
        });
    }

    // start() returns at once and the sequence proceeds through the event loop. qWaitFor keeps the
    // loop running until finished has been emitted, and returns false if the timeout passes first.
    bool run(int timeout = 15000) {
        sequence->start();
        return QTest::qWaitFor([this] { return !results.isEmpty(); }, timeout);
    }
    QString path(const QString& name) const { return folder + "/" + name; }
};

// Options with only a URL; every other field keeps its default.
UpdaterOptions withUrl(const QString& url) {
    UpdaterOptions options;
    options.url = url;
    return options;
}

// A copy of sleep under a name no other process has.
struct SleepingChild {
    QTemporaryDir dir;
    // The copy of /bin/sleep is started under this name, so the kill loop finds this child and
    // nothing else.
    QString name = QStringLiteral("dmx%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    QProcess process;

    bool start() {
        const QString program = dir.filePath(name);
        if (!QFile::copy(QStringLiteral("/bin/sleep"), program))
            return false;
        process.start(program, {QStringLiteral("60")});
        return process.waitForStarted();
    }
    // Ends the child if a test left it running, so no 60-second sleeper outlives the test.
    ~SleepingChild() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

class TestUpdateSequence : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void noArguments();
    void downloadsSignedFileAndOpensIt();
    void followsRedirects();
    void httpsWithTrustedCertificateOnly();
    void targetOptionAndMissingOpenFile();
    void zipWithoutUnzipFlagIsKept();
    void unzipFlagWithOtherFileDoesNotUnpack();
    void unpacksSignedZip();
    void refusesBadSignatures_data();
    void refusesBadSignatures();
    void refusesOtherRelease_data();
    void refusesOtherRelease();
    void refusesEscapingArchive_data();
    void refusesEscapingArchive();
    void refusesUnsafeNames_data();
    void refusesUnsafeNames();
    void failedDownloadDoesNotEnd_data();
    void failedDownloadDoesNotEnd();
    void killOfProcessNotRunning();
    void killsRunningProcess();
    void givesUpWhenProcessStays();
    void downloadFolderApartFromProgramFolder();
    void copyOfTheProgram();

private:
    // Publishes with the manifest name and version that publishRelease works out from the path.
    void publish(const QString& path, const QByteArray& data);
    QString url(const QString& path) const { return m_http.url(path).toString(); }

    LoopbackHttpServer m_http;
    ReleaseSigner m_signer;
};

void TestUpdateSequence::initTestCase() {
    // The server listens once for the whole test case, and every test shares it and its list of
    // requested paths.
    QVERIFY(m_http.listen());
    QCOMPARE(m_signer.publicKey().size(), 32);
}

void TestUpdateSequence::publish(const QString& path, const QByteArray& data) {
    publishRelease(m_http, m_signer, path, data);
}

void TestUpdateSequence::noArguments() {
    // The shared server keeps the requests of earlier tests, so the count is taken first; an
    // unchanged count afterwards means this run requested nothing.
    const int requests = m_http.requestedPaths().size();
    Run run(UpdaterOptions{}, m_signer.publicKey());
    QVERIFY(run.run());
    // With no options, nothing is logged, requested or written, but finished is still emitted, or
    // run() would time out.
    QCOMPARE(run.log, QStringList());
    QCOMPARE(run.exitRequests, 0);
    QCOMPARE(filesBelow(run.work.path()), QStringList());
    QCOMPARE(m_http.requestedPaths().size(), requests);
}

// The main program's own call: -u URL -e <the URL's file> -x.
void TestUpdateSequence::downloadsSignedFileAndOpensIt() {
    const QByteArray setup(150000, 's');
    publish("/files/Domarix_1.0.5.0_setup.exe", setup);
    UpdaterOptions options = withUrl(url("/files/Domarix_1.0.5.0_setup.exe"));
    options.openFile = "Domarix_1.0.5.0_setup.exe";
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());

    // The file name is the URL's last segment. The third line comes after the manifest and its
    // signature have been checked.
    QCOMPARE(run.log, (QStringList{"Downloading: Domarix_1.0.5.0_setup.exe", "File downloaded",
                                   "Signature verified"}));
    QCOMPARE(run.results, QList<bool>{true});
    // Only the downloaded file stays in the program folder; no manifest or signature file is left
    // beside it.
    QCOMPARE(filesBelow(run.folder), QStringList{"Domarix_1.0.5.0_setup.exe"});
    QCOMPARE(readFile(run.path("Domarix_1.0.5.0_setup.exe")), setup);
    QCOMPARE(run.opened, QStringList{"Domarix_1.0.5.0_setup.exe"});
    // With exitFlag set, a successful run asks for exit exactly once.
    QCOMPARE(run.exitRequests, 1);
}

void TestUpdateSequence::followsRedirects() {
    const QByteArray setup("redirected setup");
    // The release is published under the name it is asked for.
    publishRelease(m_http, m_signer, "/files/setup-2.exe", setup, "setup.exe");
    // The file, the manifest and the signature are each fetched through their own redirect.
    for (const QString suffix : {"", ".manifest", ".manifest.sig"})
        m_http.redirect("/latest/setup.exe" + suffix, url("/files/setup-2.exe" + suffix));
    Run run(withUrl(url("/latest/setup.exe")), m_signer.publicKey());
    QVERIFY(run.run());
    QCOMPARE(run.results, QList<bool>{true});
    // The file is saved under the name from the first URL, not the redirect target's name.
    QCOMPARE(readFile(run.path("setup.exe")), setup);
}

void TestUpdateSequence::httpsWithTrustedCertificateOnly() {
    const TestCertificate trusted = TestCertificate::make();
    const TestCertificate untrusted = TestCertificate::make();
    QVERIFY(!trusted.certificatePem.isEmpty() && !untrusted.certificatePem.isEmpty());
    // Builds a server TLS setup from one certificate; QSsl::Ec is used because TestCertificate
    // makes a P-256 key.
    const auto serverTls = [](const TestCertificate& certificate) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certificate.certificatePem));
        tls.setPrivateKey(QSslKey(certificate.privateKeyPem, QSsl::Ec));
        return tls;
    };
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration client = original;
    client.addCaCertificate(QSslCertificate(trusted.certificatePem));
    // The change is made to the process-wide default configuration. The scope guard restores it
    // even when a check fails and the test returns early.
    QSslConfiguration::setDefaultConfiguration(client);
    const auto restore = qScopeGuard([&original] { QSslConfiguration::setDefaultConfiguration(original); });

    const QByteArray setup("setup over TLS");
    LoopbackHttpServer good(serverTls(trusted));
    LoopbackHttpServer impostor(serverTls(untrusted));
    // Both servers serve the same signed release, so the two runs differ only in the server's
    // certificate.
    for (LoopbackHttpServer* server : {&good, &impostor}) {
        QVERIFY(server->listen());
        publishRelease(*server, m_signer, "/s/setup.exe", setup);
    }

    Run run(withUrl(good.url("/s/setup.exe").toString()), m_signer.publicKey());
    QVERIFY(run.run());
    QCOMPARE(run.results, QList<bool>{true});
    QCOMPARE(readFile(run.path("setup.exe")), setup);

    Run refused(withUrl(impostor.url("/s/setup.exe").toString()), m_signer.publicKey());
    QVERIFY(refused.run());
    // Two lines: the download line and the TLS error. The next check shows nothing was written.
    QCOMPARE(refused.log.size(), 2);
    QVERIFY2(refused.log[1].startsWith("Download error: TLS: "), qPrintable(refused.log[1]));
    QCOMPARE(filesBelow(refused.work.path()), QStringList());
}

void TestUpdateSequence::targetOptionAndMissingOpenFile() {
    // publishRelease gives the manifest the name build.bin and version 1.0, which matches the
    // requested URL.
    publish("/files/build.bin", "payload");
    UpdaterOptions options = withUrl(url("/files/build.bin"));
    // target renames the saved file, while the log still names the URL's segment.
    options.target = "renamed.exe";
    options.openFile = "not-there.exe";
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());
    QCOMPARE(run.log.first(), QString("Downloading: build.bin"));
    QCOMPARE(filesBelow(run.folder), QStringList{"renamed.exe"});
    QCOMPARE(run.opened, QStringList());
    // The file to open is not there: said, and the run counts as failed.
    QCOMPARE(run.log.last(), QString("File to open not found: not-there.exe"));
    // A missing file to open makes finished report false. Unlike a failed download or signature
    // check, it still leads to one exit request.
    QCOMPARE(run.results, QList<bool>{false});
    QCOMPARE(run.exitRequests, 1);
}

void TestUpdateSequence::zipWithoutUnzipFlagIsKept() {
    const QByteArray zip = zipBytes({{"setup.exe", "inside"}});
    publish("/files/kept.zip", zip);
    Run run(withUrl(url("/files/kept.zip")), m_signer.publicKey());
    QVERIFY(run.run());
    // Without the unzip flag, a .zip file is saved exactly as downloaded and no unpacking line is
    // logged.
    QCOMPARE(run.log, (QStringList{"Downloading: kept.zip", "File downloaded", "Signature verified"}));
    QCOMPARE(filesBelow(run.folder), QStringList{"kept.zip"});
    QCOMPARE(readFile(run.path("kept.zip")), zip);
}

void TestUpdateSequence::unzipFlagWithOtherFileDoesNotUnpack() {
    // A ZIP archive served under another name stays packed.
    const QByteArray zip = zipBytes({{"setup.exe", "inside"}});
    // The name ends in .exe, so the unzip flag does not unpack it, although the bytes are an
    // archive.
    publish("/files/archive.zip.exe", zip);
    UpdaterOptions options = withUrl(url("/files/archive.zip.exe"));
    options.unzipFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());
    QVERIFY(!run.log.contains("ZIP Downloaded, unpacking.."));
    QCOMPARE(filesBelow(run.folder), QStringList{"archive.zip.exe"});
}

void TestUpdateSequence::unpacksSignedZip() {
    // An upper-case .ZIP still counts as an archive name.
    publish("/files/Release.ZIP", zipBytes({{"setup.exe", "new setup"}, {"lib/core.dll", "core"}}));
    UpdaterOptions options = withUrl(url("/files/Release.ZIP"));
    options.unzipFlag = true;
    options.openFile = "setup.exe";
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());

    // Each entry is logged as it is written, in archive order.
    QCOMPARE(run.log, (QStringList{"Downloading: Release.ZIP", "File downloaded", "Signature verified",
                                   "ZIP Downloaded, unpacking..", "unp: setup.exe", "unp: lib/core.dll",
                                   "Successfully unpacked!"}));
    // The archive itself is not left in the program folder after unpacking.
    QCOMPARE(filesBelow(run.folder), (QStringList{"lib/core.dll", "setup.exe"}));
    QCOMPARE(readFile(run.path("setup.exe")), QByteArray("new setup"));
    QCOMPARE(run.opened, QStringList{"setup.exe"});
    QCOMPARE(run.exitRequests, 1);
}

void TestUpdateSequence::refusesBadSignatures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<QByteArray>("manifest");  // not served when null
    QTest::addColumn<QByteArray>("signature"); // not served when null

    const QByteArray zip = zipBytes({{"setup.exe", "new setup"}});
    QByteArray tampered = zip;
    // Flips the lowest bit of the middle byte; for a 120-byte archive that is byte 60.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
    ReleaseSigner other;
    // Every manifest here describes the untouched zip, version 1.0, under the row's name.
    const auto manifest = [&zip](const QString& name) { return releaseManifest(name, "1.0", zip); };
    const QByteArray good = manifest("tampered.zip");
    QTest::newRow("tampered file") << "tampered.zip" << tampered << good << m_signer.sign(good);
    // No manifest is served, only a signature of empty data, so a missing manifest must not count
    // as an empty one.
    QTest::newRow("manifest missing") << "unlisted.zip" << zip << QByteArray() << m_signer.sign({});
    QTest::newRow("signature missing") << "unsigned.zip" << zip << manifest("unsigned.zip") << QByteArray();
    QTest::newRow("signed with another key")
        << "foreign.zip" << zip << manifest("foreign.zip") << other.sign(manifest("foreign.zip"));
    // A non-null empty array is served, so the .manifest.sig request succeeds with an empty body.
    QTest::newRow("empty signature") << "empty-sig.zip" << zip << manifest("empty-sig.zip") << QByteArray("");
    // The correct signature as base64 text; the .sig response must hold the raw signature bytes.
    QTest::newRow("signature as text") << "text-sig.zip" << zip << manifest("text-sig.zip")
                                       << m_signer.sign(manifest("text-sig.zip")).toBase64();
    // The manifest changed after signing to describe the tampered file.
    QTest::newRow("manifest altered")
        << "altered.zip" << tampered << releaseManifest("altered.zip", "1.0", tampered)
        << m_signer.sign(manifest("altered.zip"));
    // Correctly signed manifests that break the manifest rules: one has no checksum, the other
    // gives the name twice.
    const QByteArray noSum = "name=nosum.zip\nversion=1.0\n";
    QTest::newRow("manifest without checksum") << "nosum.zip" << zip << noSum << m_signer.sign(noSum);
    const QByteArray twice = manifest("twice.zip") + "name=other.zip\n";
    QTest::newRow("name given twice") << "twice.zip" << zip << twice << m_signer.sign(twice);
}

void TestUpdateSequence::refusesBadSignatures() {
    QFETCH(QString, name);
    QFETCH(QByteArray, served);
    QFETCH(QByteArray, manifest);
    QFETCH(QByteArray, signature);

    // The parts are served directly instead of through publishRelease, so each one can be altered
    // or left out.
    m_http.serve("/files/" + name, served);
    if (!manifest.isNull())
        m_http.serve("/files/" + name + ".manifest", manifest);
    if (!signature.isNull())
        m_http.serve("/files/" + name + ".manifest.sig", signature);
    UpdaterOptions options = withUrl(url("/files/" + name));
    options.unzipFlag = true;
    options.openFile = "setup.exe";
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());

    // Every row stops at the signature check after the download: the work folder ends empty,
    // nothing is opened and no exit is requested.
    QCOMPARE(run.log, (QStringList{"Downloading: " + name, "File downloaded", "Signature check failed"}));
    QCOMPARE(run.results, QList<bool>{false});
    QCOMPARE(filesBelow(run.work.path()), QStringList());
    QCOMPARE(run.opened, QStringList());
    QCOMPARE(run.exitRequests, 0);
}

// Genuine releases that are not the one asked for: the main program's call (-u URL -e
// Domarix_<version>_setup.exe -x) takes only the release of that name and version.
void TestUpdateSequence::refusesOtherRelease_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("manifestName");
    QTest::addColumn<QString>("manifestVersion");
    QTest::addColumn<bool>("unzip");

    // Every row is validly signed with the test key. Per these rows, the manifest must name the
    // requested file and carry the version found in the open file's name; a mismatch in either is
    // refused.
    QTest::newRow("older release under the new name") << "/r1/Domarix_1.0.5.0_setup.exe"
                                                      << "Domarix_1.0.3.0_setup.exe"
                                                      << "1.0.3.0" << false;
    QTest::newRow("older release from its own address") << "/r2/Domarix_1.0.3.0_setup.exe"
                                                        << "Domarix_1.0.3.0_setup.exe"
                                                        << "1.0.3.0" << false;
    QTest::newRow("new name, old version") << "/r3/Domarix_1.0.5.0_setup.exe"
                                           << "Domarix_1.0.5.0_setup.exe"
                                           << "1.0.3.0" << false;
    QTest::newRow("archive of an older version") << "/r4/release.zip"
                                                 << "release.zip"
                                                 << "1.0.3.0" << true;
}

void TestUpdateSequence::refusesOtherRelease() {
    QFETCH(QString, path);
    QFETCH(QString, manifestName);
    QFETCH(QString, manifestVersion);
    QFETCH(bool, unzip);

    // In the archive row the zip holds a file of the wanted name, so only the manifest's version
    // can refuse it.
    const QByteArray data = unzip ? zipBytes({{"Domarix_1.0.5.0_setup.exe", "old setup"}}) : "old setup";
    publishRelease(m_http, m_signer, path, data, manifestName, manifestVersion);
    UpdaterOptions options = withUrl(url(path));
    options.unzipFlag = unzip;
    options.openFile = "Domarix_1.0.5.0_setup.exe";
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());

    // The log names the URL's last segment; for example, /r4/release.zip gives release.zip.
    const QString segment = path.mid(path.lastIndexOf('/') + 1);
    QCOMPARE(run.log, (QStringList{"Downloading: " + segment, "File downloaded",
                                   "Wrong release: " + manifestName + ", version " + manifestVersion}));
    QCOMPARE(run.results, QList<bool>{false});
    QCOMPARE(filesBelow(run.work.path()), QStringList());
    QCOMPARE(run.opened, QStringList());
    QCOMPARE(run.exitRequests, 0);
}

void TestUpdateSequence::refusesEscapingArchive_data() {
    QTest::addColumn<QString>("entry");
    QTest::newRow("parent") << "../evil";
    QTest::newRow("parent of the work folder") << "../../evil";
    QTest::newRow("absolute") << "/tmp/updater-sequence-evil";
}

void TestUpdateSequence::refusesEscapingArchive() {
    QFETCH(QString, entry);
    // The entry's hash gives each row its own file name and server path.
    const QString name = "evil-" + QString::number(qHash(entry)) + ".zip";
    publish("/files/" + name, zipBytes({{"setup.exe", "looks fine"}, {entry, "evil"}}));
    UpdaterOptions options = withUrl(url("/files/" + name));
    options.unzipFlag = true;
    options.openFile = "setup.exe";
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());

    // No "unp:" line appears, not even for setup.exe, which comes first in the archive, and the
    // work folder ends empty.
    QCOMPARE(run.log, (QStringList{"Downloading: " + name, "File downloaded", "Signature verified",
                                   "ZIP Downloaded, unpacking..", "Refused archive entry: " + entry,
                                   "Unpacking stopped"}));
    QCOMPARE(filesBelow(run.work.path()), QStringList());
    // ../../evil from the program folder points to the work folder's parent, which the work-folder
    // listing above does not cover.
    QVERIFY(!QFile::exists(QDir(run.folder).filePath("../../evil")));
    QVERIFY(!QFile::exists("/tmp/updater-sequence-evil"));
    QCOMPARE(run.opened, QStringList());
    QCOMPARE(run.exitRequests, 0);
}

void TestUpdateSequence::refusesUnsafeNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refused");

    // The name checked is the URL's last segment, or the target when one is given. /files/ yields
    // an empty segment, and an empty name is refused too.
    QTest::newRow("URL ending in ..") << "/files/.."
                                      << ""
                                      << "..";
    QTest::newRow("URL ending in /") << "/files/"
                                     << ""
                                     << "";
    QTest::newRow("target with parent") << "/files/x.exe"
                                        << "../x.exe"
                                        << "../x.exe";
    QTest::newRow("absolute target") << "/files/x.exe"
                                     << "/tmp/updater-target-evil.exe"
                                     << "/tmp/updater-target-evil.exe";
    QTest::newRow("drive letter target") << "/files/x.exe"
                                         << "C:\\x.exe"
                                         << "C:\\x.exe";
}

void TestUpdateSequence::refusesUnsafeNames() {
    QFETCH(QString, path);
    QFETCH(QString, target);
    QFETCH(QString, refused);
    publish("/files/x.exe", "x");
    const int requests = m_http.requestedPaths().size();
    UpdaterOptions options = withUrl(url(path));
    options.target = target;
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());
    // The refusal comes before any request: there is a single log line and the server's request
    // count is unchanged.
    QCOMPARE(run.log, QStringList{"Refused file name: " + refused});
    QCOMPARE(m_http.requestedPaths().size(), requests);
    QCOMPARE(filesBelow(run.work.path()), QStringList());
    QVERIFY(!QFile::exists("/tmp/updater-target-evil.exe"));
    QCOMPARE(run.exitRequests, 0);
}

void TestUpdateSequence::failedDownloadDoesNotEnd_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("segment");
    QTest::addColumn<QString>("reason");

    // Listening and then closing leaves a local port that, very likely, nothing listens on any
    // more.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QTest::newRow("not found") << url("/files/missing.exe") << "missing.exe"
                               << "HTTP status 404";
    QTest::newRow("nobody listening")
        << QString("http://127.0.0.1:%1/setup.exe").arg(closedPort) << "setup.exe"
        << "Connection refused";
    // The ftp scheme is refused as not HTTP, so the closed port plays no part here.
    QTest::newRow("not HTTP") << QString("ftp://127.0.0.1:%1/setup.exe").arg(closedPort) << "setup.exe"
                              << "not an HTTP or HTTPS address";
}

void TestUpdateSequence::failedDownloadDoesNotEnd() {
    QFETCH(QString, url);
    QFETCH(QString, segment);
    QFETCH(QString, reason);
    UpdaterOptions options = withUrl(url);
    options.openFile = segment;
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    QVERIFY(run.run());
    QCOMPARE(run.log.size(), 2);
    QCOMPARE(run.log[0], "Downloading: " + segment);
    // Only the start of the error is fixed; the rest of the line may carry details.
    QVERIFY2(run.log[1].startsWith("Download error: " + reason), qPrintable(run.log[1]));
    QCOMPARE(run.results, QList<bool>{false});
    QCOMPARE(filesBelow(run.work.path()), QStringList());
    QCOMPARE(run.opened, QStringList());
    // exitFlag is set, but a failed download asks for no exit.
    QCOMPARE(run.exitRequests, 0);
}

// With the default intervals the first check comes after one second and finds nothing to end.
void TestUpdateSequence::killOfProcessNotRunning() {
    publish("/files/after-kill.exe", "setup");
    const QString name =
        QStringLiteral("dmx-none-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    UpdaterOptions options = withUrl(url("/files/after-kill.exe"));
    options.killName = name;
    Run run(options, m_signer.publicKey());
    // The timers are found by object name. By default the kill check comes every second and the
    // give-up comes after 20 seconds.
    QCOMPARE(run.sequence->findChild<QTimer*>("killTimer")->interval(), 1000);
    QCOMPARE(run.sequence->findChild<QTimer*>("failtimer")->interval(), 20000);

    const int requests = m_http.requestedPaths().size();
    QElapsedTimer clock;
    clock.start();
    run.sequence->start();
    // Checked right after start: "Killing:" is logged at once, before any timer fires.
    QCOMPARE(run.log, QStringList{"Killing: " + name});
    QVERIFY(QTest::qWaitFor([&] { return run.log.size() > 1; }, 5000));
    // 950 ms leaves room for timer precision below the 1000 ms interval.
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
    // No download starts while the kill loop is still waiting.
    QCOMPARE(m_http.requestedPaths().size(), requests);
    QVERIFY(QTest::qWaitFor([&] { return !run.results.isEmpty(); }, 15000));
    QCOMPARE(run.log, (QStringList{"Killing: " + name, "Process " + name + " killed",
                                   "Downloading: after-kill.exe", "File downloaded", "Signature verified"}));
    QCOMPARE(readFile(run.path("after-kill.exe")), QByteArray("setup"));
}

void TestUpdateSequence::killsRunningProcess() {
#ifdef Q_OS_WIN
    QSKIP("runs a copy of /bin/sleep");
#endif
    SleepingChild child;
    QVERIFY(child.start());
    publish("/files/after-end.exe", "setup");
    UpdaterOptions options = withUrl(url("/files/after-end.exe"));
    options.killName = child.name;
    Run run(options, m_signer.publicKey());
    // The first value is the kill check interval and the second the give-up time, here 50 ms and
    // 10 s, so the test does not wait the one-second default.
    run.sequence->setKillIntervals(50, 10000);
    QVERIFY(run.run());

    // The child was ended (and reaped) before the loop reported it gone.
    QCOMPARE(child.process.state(), QProcess::NotRunning);
    QCOMPARE(child.process.exitStatus(), QProcess::CrashExit);
    // The log starts with at least two "Killing:" lines, one from start and one more from a check
    // that still found the child.
    QCOMPARE(run.log.mid(0, 2), (QStringList{"Killing: " + child.name, "Killing: " + child.name}));
    // However many kill lines come first, the run goes from the "killed" line straight on to the
    // download.
    QCOMPARE(run.log.mid(run.log.indexOf("Process " + child.name + " killed")),
             (QStringList{"Process " + child.name + " killed", "Downloading: after-end.exe",
                          "File downloaded", "Signature verified"}));
    QCOMPARE(run.results, QList<bool>{true});
}

void TestUpdateSequence::givesUpWhenProcessStays() {
#ifdef Q_OS_WIN
    QSKIP("runs a copy of /bin/sleep");
#endif
    SleepingChild child;
    QVERIFY(child.start());
    publish("/files/never.exe", "setup");
    const int requests = m_http.requestedPaths().size();
    UpdaterOptions options = withUrl(url("/files/never.exe"));
    options.killName = child.name;
    options.exitFlag = true;
    Run run(options, m_signer.publicKey());
    // The give-up timer runs out before the first try to end the process; it stops both timers.
    run.sequence->setKillIntervals(150, 100);
    QVERIFY(run.run());

    QCOMPARE(run.log, (QStringList{"Killing: " + child.name, "Error can't kill process " + child.name,
                                   "Updating stopped..."}));
    QCOMPARE(run.results, QList<bool>{false});
    QCOMPARE(child.process.state(), QProcess::Running);
    // No request was made, because the download never starts after giving up.
    QCOMPARE(m_http.requestedPaths().size(), requests);
    // exitFlag was set, yet giving up asks for no exit.
    QCOMPARE(run.exitRequests, 0);
    // Both timers are off: nothing more happens.
    QTest::qWait(300);
    // 300 ms spans two of the 150 ms kill intervals, so a timer left running would have logged
    // again.
    QCOMPARE(run.log.size(), 3);
}

// Downloads go to the user's folder, archives are unpacked into the program folder, and a file to
// open is looked for where it came to be.
void TestUpdateSequence::downloadFolderApartFromProgramFolder() {
    publish("/apart/Domarix_1.0.5.0_setup.exe", "setup");
    publish("/apart/release.zip", zipBytes({{"setup.exe", "unpacked setup"}}));
    // Runs once for a plain file and once for an archive, each in a fresh Run.
    for (const bool unzip : {false, true}) {
        UpdaterOptions options =
            withUrl(url(unzip ? "/apart/release.zip" : "/apart/Domarix_1.0.5.0_setup.exe"));
        options.unzipFlag = unzip;
        options.openFile = unzip ? "setup.exe" : "Domarix_1.0.5.0_setup.exe";
        Run run(options, m_signer.publicKey());
        const QString downloads = run.work.filePath("user/Updates");
        QVERIFY(QDir().mkpath(downloads));
        // Set before run(), so the download is saved in this folder instead of the program folder.
        run.sequence->setDownloadFolder(downloads);
        QStringList opened;
        // Replaces Run's opener, which requires the program folder as working folder; for the
        // plain file the working folder here is the download folder.
        run.sequence->setFileOpener([&opened](const QString& path, const QString& workingFolder) {
            opened << path << workingFolder;
        });
        QVERIFY(run.run());
        QCOMPARE(run.results, QList<bool>{true});
        if (unzip) {
            QCOMPARE(filesBelow(run.folder), QStringList{"setup.exe"});
            // After the archive has been unpacked into the program folder, nothing is left in the
            // download folder.
            QCOMPARE(filesBelow(downloads), QStringList());
            QCOMPARE(opened, (QStringList{run.path("setup.exe"), run.folder + "/"}));
        } else {
            QCOMPARE(filesBelow(run.folder), QStringList());
            QCOMPARE(filesBelow(downloads), QStringList{"Domarix_1.0.5.0_setup.exe"});
            // A plain file is opened where it was downloaded, with the download folder as its
            // working folder.
            QCOMPARE(opened, (QStringList{downloads + "/Domarix_1.0.5.0_setup.exe", downloads + "/"}));
        }
    }
}

// The copy the updater runs from on Windows: the program's bytes, runnable, an older copy
// replaced.
void TestUpdateSequence::copyOfTheProgram() {
    // UPDATER_EXECUTABLE must name the built updater program.
    const QString program = qEnvironmentVariable("UPDATER_EXECUTABLE");
    QVERIFY(QFileInfo(program).isExecutable());
    QTemporaryDir work;
    const QString folder = work.filePath("user/Updater");
    QVERIFY(QDir().mkpath(folder));
    QFile older(folder + "/" + QFileInfo(program).fileName());
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older updater");
    older.close();

    const QString copy = copyUpdaterProgram(program, folder);
    // The copy keeps the program's file name and overwrites the older file of that name.
    QCOMPARE(copy, older.fileName());
    QCOMPARE(readFile(copy), readFile(program));
    QVERIFY(QFileInfo(copy).isExecutable());
    // A folder under /proc that does not exist and can't be created makes the copy fail and return
    // an empty path.
    QCOMPARE(copyUpdaterProgram(program, "/proc/none"), QString());
}

QTEST_MAIN(TestUpdateSequence)
#include "TestUpdateSequence.moc"
