// The portal's download folder ("/download/NAME") served by the real portal-server program: files
// byte for byte with their signatures, and nothing outside the folder or under a crafted name.
#include "DownloadScript.h"
#include "PortalServerProcess.h"
#include "RawHttpClient.h"
#include "ScriptRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Succeeds only if every byte was written.
bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Sends one request over a raw socket so that the target reaches the server exactly as written,
// percent escapes and ".." included. Content-Length: 0 gives a POST an empty body.
RawHttpResponse get(quint16 port, const QByteArray& target, const QByteArray& method = "GET") {
    RawHttpClient client;
    if (!client.connectTo(port))
        return {};
    client.send(method + ' ' + target +
                " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    return client.readResponse();
}

// Returns the first header whose name matches without regard to case, trimmed. For example,
// "Content-Length: 70000\r" gives "70000". Returns an empty array when there is none.
QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith(name.toLower() + ':'))
            return trimmed.mid(name.size() + 1).trimmed();
    }
    return {};
}

// A stub script that answers with its own path, so the registry tests can tell which script find()
// chose by reading path().
class FolderScript : public PortalScript {
public:
    explicit FolderScript(const QString& path) : m_path(path) {}
    QString path() const override { return m_path; }
    HttpResponse handle(const HttpRequest&) override { return HttpResponse::text(200, m_path.toUtf8()); }

private:
    QString m_path;
};

} // namespace

// Checks the registry's path matching and DownloadScript::isPlainName in process, then probes the
// running portal-server over raw HTTP with the files laid out in initTestCase.
class TestDownloadScript : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void folderScriptAnswersOneSegmentBelow();
    void plainNames_data();
    void plainNames();
    void servesFileByteForByte();
    void servesSignatureBesideTheFile();
    void refusesNamesOutsideTheFolder_data();
    void refusesNamesOutsideTheFolder();
    void refusesOtherMethods();

private:
    std::unique_ptr<PortalServerProcess> m_server;
    QByteArray m_setup;
    QByteArray m_signature;
};

void TestDownloadScript::initTestCase() {
    // No database is needed for downloads.
    LocalPortalEnv env;
    env.dbHost = "127.0.0.1";
    env.dbPort = 9;
    env.dbUser = "nobody";
    m_server = std::make_unique<PortalServerProcess>(env, QMap<QString, QString>{});
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));

    // Every byte value, line ends and NULs among them, and more than one network read.
    for (int i = 0; i < 70000; ++i)
        m_setup.append(char((i * 7 + i / 256) & 0xff));
    // 64 bytes counting down by three, from 255 to 66, to match the signature's Content-Length of
    // 64 checked below.
    for (int i = 0; i < 64; ++i)
        m_signature.append(char(255 - i * 3));

    const QDir work(m_server->workDir());
    // The subfolder, the hidden file, the file one level up and the symlink pointing out of the
    // folder are decoys. The refusal rows use them, and their bodies are what
    // refusesNamesOutsideTheFolder looks for.
    QVERIFY(work.mkpath("files/download/folder"));
    QVERIFY(writeFile(work.filePath("files/download/Domarix_1.0.5.0_setup.exe"), m_setup));
    QVERIFY(writeFile(work.filePath("files/download/Domarix_1.0.5.0_setup.exe.sig"), m_signature));
    QVERIFY(writeFile(work.filePath("files/download/.hidden"), "hidden"));
    QVERIFY(writeFile(work.filePath("files/download/folder/inner.txt"), "inner"));
    QVERIFY(writeFile(work.filePath("files/secret.txt"), "SECRET"));
    QVERIFY(QFile::link(work.filePath("files/secret.txt"), work.filePath("files/download/link.txt")));
}

// A path ending in "/" matches exactly one more segment. An exact registration wins for its own
// name, and other paths match only themselves. So "/download" without the slash, two segments
// below, or a longer prefix such as "/downloads/" find nothing.
void TestDownloadScript::folderScriptAnswersOneSegmentBelow() {
    ScriptRegistry scripts;
    scripts.add(std::make_unique<FolderScript>("/download/"));
    scripts.add(std::make_unique<FolderScript>("/download/exact.txt"));
    scripts.add(std::make_unique<FolderScript>("/ap.php"));
    QVERIFY(scripts.find("/download/a.exe"));
    QCOMPARE(scripts.find("/download/a.exe")->path(), QString("/download/"));
    QCOMPARE(scripts.find("/download/exact.txt")->path(), QString("/download/exact.txt"));
    QCOMPARE(scripts.find("/ap.php")->path(), QString("/ap.php"));
    QVERIFY(!scripts.find("/download"));
    QVERIFY(!scripts.find("/download/a/b.exe"));
    QVERIFY(!scripts.find("/ap.php/x"));
    QVERIFY(!scripts.find("/downloads/a.exe"));
}

void TestDownloadScript::plainNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("setup") << "Domarix_1.0.5.0_setup.exe" << true;
    QTest::newRow("signature") << "Domarix_1.0.5.0_setup.exe.sig" << true;
    QTest::newRow("dots inside") << "a..b" << true;
    // Rows marked false cover every form that could leave the folder or name a hidden file. Dots
    // inside a name are still allowed.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("hidden") << ".env" << false;
    QTest::newRow("slash") << "../portal.env" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\portal.env" << false;
    // A drive prefix is refused as well as separators.
    QTest::newRow("drive") << "C:setup.exe" << false;
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
    QTest::newRow("line end") << "a\nb" << false;
}

void TestDownloadScript::plainNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(DownloadScript::isPlainName(name), plain);
}

void TestDownloadScript::servesFileByteForByte() {
    const RawHttpResponse r = get(m_server->port(), "/download/Domarix_1.0.5.0_setup.exe");
    QCOMPARE(r.status, 200);
    // m_setup has 70000 bytes, so the expected header value is "70000".
    QCOMPARE(headerValue(r.head, "Content-Length"), QByteArray::number(m_setup.size()));
    QCOMPARE(headerValue(r.head, "Content-Type"), QByteArray("application/octet-stream"));
    QVERIFY(r.body == m_setup);
}

void TestDownloadScript::servesSignatureBesideTheFile() {
    const RawHttpResponse r = get(m_server->port(), "/download/Domarix_1.0.5.0_setup.exe.sig");
    QCOMPARE(r.status, 200);
    QCOMPARE(headerValue(r.head, "Content-Length"), QByteArray("64"));
    QCOMPARE(r.body, m_signature);
}

void TestDownloadScript::refusesNamesOutsideTheFolder_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("unknown") << QByteArray("/download/Domarix_9.9.9.9_setup.exe");
    // Each target here must be answered with 404 or 400, covering plain and percent-encoded
    // traversal, subfolders, hidden files, the symlink and an embedded NUL.
    QTest::newRow("folder itself") << QByteArray("/download/");
    QTest::newRow("dot dot") << QByteArray("/download/..");
    QTest::newRow("dot dot encoded") << QByteArray("/download/%2e%2e");
    QTest::newRow("up and back") << QByteArray("/download/../secret.txt");
    QTest::newRow("up encoded") << QByteArray("/download/..%2fsecret.txt");
    QTest::newRow("up twice encoded") << QByteArray("/download/%2e%2e%2f%2e%2e%2fportal.env");
    QTest::newRow("backslash") << QByteArray("/download/..%5csecret.txt");
    QTest::newRow("absolute") << QByteArray("/download/%2fetc%2fpasswd");
    QTest::newRow("subfolder") << QByteArray("/download/folder/inner.txt");
    QTest::newRow("a folder") << QByteArray("/download/folder");
    QTest::newRow("hidden") << QByteArray("/download/.hidden");
    QTest::newRow("link out") << QByteArray("/download/link.txt");
    // %00 would cut the name at the NUL if it were decoded into a C string, which would leave the
    // setup's own name.
    QTest::newRow("nul") << QByteArray("/download/Domarix_1.0.5.0_setup.exe%00.sig");
}

void TestDownloadScript::refusesNamesOutsideTheFolder() {
    QFETCH(QByteArray, target);
    const RawHttpResponse r = get(m_server->port(), target);
    // Either refusal status passes; the status is printed when the check fails.
    QVERIFY2(r.status == 404 || r.status == 400, qPrintable(QString::number(r.status)));
    // The bodies must not leak any decoy content or anything that starts with the DOMARIX_ prefix.
    QVERIFY(!r.body.contains("SECRET"));
    QVERIFY(!r.body.contains("inner"));
    QVERIFY(!r.body.contains("hidden"));
    QVERIFY(!r.body.contains("DOMARIX_"));
}

void TestDownloadScript::refusesOtherMethods() {
    // The same file asked for with POST must get 405 with "Allow: GET", and none of its bytes.
    const RawHttpResponse r = get(m_server->port(), "/download/Domarix_1.0.5.0_setup.exe", "POST");
    QCOMPARE(r.status, 405);
    QCOMPARE(headerValue(r.head, "Allow"), QByteArray("GET"));
    QVERIFY(r.body != m_setup);
}

QTEST_MAIN(TestDownloadScript)
#include "TestDownloadScript.moc"
