// The update path end to end: the real updater program downloads a setup and its signature from
// the real portal-server program and keeps it only when the signature is good. The releases are
// signed with updater/sign-release.sh, as the portal's start script signs its demo release; the
// last case takes the demo release that script prepared in the local portal's state folder.
#include "LocalPortalEnv.h"
#include "PortalServerProcess.h"
#include "SignReleaseScript.h"
#include "UpdaterRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The values of a KEY=VALUE file.
QMap<QString, QString> readEnvFile(const QString& path) {
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !line.startsWith(u'#'))
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

} // namespace

class TestDemoUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void goodSignatureIsAccepted();
    void tamperedSetupIsRefused();
    void otherKeysSignatureIsRefused();
    void missingSignatureIsRefused();
    void olderReleaseUnderNewNameIsRefused();
    void localPortalsDemoReleaseIsAccepted();

private:
    QString publish(const QString& name, const QByteArray& data);
    // Runs the updater as Domarix does (-u URL … -x, without opening the file) and checks it refuses.
    void expectRefused(const QString& name, const QByteArray& keyHex);

    QTemporaryDir m_work;
    std::unique_ptr<PortalServerProcess> m_server;
    QString m_key;
    QByteArray m_publicKey;
};

void TestDemoUpdate::initTestCase() {
    QVERIFY(m_work.isValid());
    // Downloads need no database.
    LocalPortalEnv env;
    env.dbHost = "127.0.0.1";
    env.dbPort = 9;
    env.dbUser = "nobody";
    m_server = std::make_unique<PortalServerProcess>(env, QMap<QString, QString>{});
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(QDir(m_server->workDir()).mkpath("files/download"));

    m_key = m_work.filePath("release-key.pem");
    m_publicKey = signrelease::newKey(m_key);
    QCOMPARE(m_publicKey.size(), 64);
    QCOMPARE(QFileInfo(m_key).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// Puts the file into the portal's download folder; its path there.
QString TestDemoUpdate::publish(const QString& name, const QByteArray& data) {
    const QString path = m_server->workDir() + "/files/download/" + name;
    return writeFile(path, data) ? path : QString();
}

void TestDemoUpdate::goodSignatureIsAccepted() {
    QByteArray setup = "#!/bin/sh\necho demo setup\n";
    setup.append(QByteArray(3000, '\0')).append("\r\n\xff\xfe tail");
    const QString path = publish("Domarix_1.0.5.0_setup.exe", setup);
    QVERIFY(!path.isEmpty());
    QVERIFY(signrelease::sign(m_key, path));

    UpdaterRun updater(m_work.filePath("good"), m_publicKey);
    QString error;
    QVERIFY2(updater.start({"-u", m_server->url("/download/Domarix_1.0.5.0_setup.exe"), "-x"}, &error),
             qPrintable(error));
    QVERIFY2(updater.waitForExit(30000), "the updater did not end after a good download");
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(updater.downloads(), QStringList{"Domarix_1.0.5.0_setup.exe"});
    QVERIFY(readFile(updater.downloadFolder() + "/Domarix_1.0.5.0_setup.exe") == setup);
    QVERIFY(m_server->log().contains("GET /download/Domarix_1.0.5.0_setup.exe.manifest.sig 200"));
}

void TestDemoUpdate::expectRefused(const QString& name, const QByteArray& keyHex) {
    UpdaterRun updater(m_work.filePath("refused-" + name), keyHex);
    QString error;
    QVERIFY2(updater.start({"-u", m_server->url("/download/" + name), "-x"}, &error), qPrintable(error));
    // The manifest is asked for; then the download is deleted and the window stays with its log.
    QTRY_VERIFY_WITH_TIMEOUT(m_server->log().contains("GET /download/" + name + ".manifest"), 30000);
    QVERIFY(updater.waitForWorkEnd(30000));
    QVERIFY2(updater.running(), "the updater ended as if the update had succeeded");
    QCOMPARE(updater.downloads(), QStringList());
}

void TestDemoUpdate::tamperedSetupIsRefused() {
    const QByteArray setup = "#!/bin/sh\necho genuine setup\n";
    const QString path = publish("Domarix_1.0.6.0_setup.exe", setup);
    QVERIFY(!path.isEmpty());
    QVERIFY(signrelease::sign(m_key, path));
    QByteArray tampered = setup;
    tampered[tampered.indexOf("genuine")] = 'G';
    QVERIFY(writeFile(path, tampered));
    expectRefused("Domarix_1.0.6.0_setup.exe", m_publicKey);
}

void TestDemoUpdate::otherKeysSignatureIsRefused() {
    const QString otherKey = m_work.filePath("other-key.pem");
    const QByteArray otherPublic = signrelease::newKey(otherKey);
    QCOMPARE(otherPublic.size(), 64);
    QVERIFY(otherPublic != m_publicKey);
    const QString path = publish("Domarix_1.0.7.0_setup.exe", "#!/bin/sh\necho foreign setup\n");
    QVERIFY(!path.isEmpty());
    QVERIFY(signrelease::sign(otherKey, path));
    expectRefused("Domarix_1.0.7.0_setup.exe", m_publicKey);
}

void TestDemoUpdate::missingSignatureIsRefused() {
    QVERIFY(!publish("Domarix_1.0.8.0_setup.exe", "#!/bin/sh\necho unsigned setup\n").isEmpty());
    expectRefused("Domarix_1.0.8.0_setup.exe", m_publicKey);
    QVERIFY(m_server->log().contains("GET /download/Domarix_1.0.8.0_setup.exe.manifest 404"));
}

// A genuine release with its signed manifest, published again under a newer release's name.
void TestDemoUpdate::olderReleaseUnderNewNameIsRefused() {
    const QString path = publish("Domarix_1.0.3.0_setup.exe", "#!/bin/sh\necho older setup\n");
    QVERIFY(!path.isEmpty());
    QVERIFY(signrelease::sign(m_key, path));
    const QString renamed = m_server->workDir() + "/files/download/Domarix_1.0.9.0_setup.exe";
    for (const QString suffix : {"", ".manifest", ".manifest.sig"})
        QVERIFY(QFile::copy(path + suffix, renamed + suffix));
    expectRefused("Domarix_1.0.9.0_setup.exe", m_publicKey);
}

// What portal-start.sh prepared: the announced setup and its signature in STATE/files/download, the
// download address in portal.env, the demo key private to the state folder. The updater trusting
// the demo public key takes the setup from a portal serving that folder.
void TestDemoUpdate::localPortalsDemoReleaseIsAccepted() {
    const QString state = qEnvironmentVariable("DOMARIX_STATE");
    QVERIFY2(!state.isEmpty(), "DOMARIX_STATE is not set (run the tests through ./test)");
    const QMap<QString, QString> env = readEnvFile(state + "/portal.env");
    const QString version = env.value("DOMARIX_PORTAL_VERSION");
    QVERIFY2(!version.isEmpty(), "portal.env announces no version");
    const QString setup = "Domarix_" + version + "_setup.exe";
    QCOMPARE(env.value("DOMARIX_PORTAL_APP_URL"),
             QString("http://127.0.0.1:%1/download/%2").arg(env.value("DOMARIX_PORTAL_PORT"), setup));

    const QFileInfo key(state + "/demo-release-key.pem");
    QVERIFY(key.isFile());
    QCOMPARE(key.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    const QByteArray publicKey = readFile(state + "/demo-release-key.pub").trimmed();
    QCOMPARE(publicKey.size(), 64);
    QVERIFY(QFileInfo::exists(state + "/files/download/" + setup + ".manifest.sig"));

    LocalPortalEnv dbless;
    dbless.dbHost = "127.0.0.1";
    dbless.dbPort = 9;
    dbless.dbUser = "nobody";
    PortalServerProcess portal(dbless, {}, {"--files", state + "/files"});
    QString error;
    QVERIFY2(portal.start(&error), qPrintable(error));
    UpdaterRun updater(m_work.filePath("demo"), publicKey);
    QVERIFY2(updater.start({"-u", portal.url("/download/" + setup), "-x"}, &error), qPrintable(error));
    QVERIFY2(updater.waitForExit(30000), "the updater did not end after the demo download");
    QCOMPARE(updater.exitCode(), 0);
    QCOMPARE(updater.downloads(), QStringList{setup});
    QCOMPARE(readFile(updater.downloadFolder() + "/" + setup), readFile(state + "/files/download/" + setup));
}

QTEST_MAIN(TestDemoUpdate)
#include "TestDemoUpdate.moc"
