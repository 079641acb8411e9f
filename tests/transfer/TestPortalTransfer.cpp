// The portal file transfer against the real portal server and its file scripts: every exchange,
// the size limit, error replies, the user and path checks, and a portal that stops answering.
#include "Errors.h"
#include "HSDialogs.h"
#include "MessageSeam.h"
#include "PortalFilesFixture.h"
#include "PortalTransfer.h"
#include "PortalUserHash.h"
#include "RawHttpClient.h"
#include "TestDb.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Encodes a solid-colour picture of the given size as JPEG in memory, giving a real image the
// portal accepts, unlike the filler of localFile, which it refuses as not JPEG.
QByteArray jpeg(int width, int height, QColor colour = Qt::darkCyan) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return bytes;
}

// Returns an empty array when the file cannot be opened, so a missing file compares as empty;
// tests that need the file to exist check for a non-empty result first.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loopback peer that answers every request with a fixed body, or never answers.
class FixedPeer : public QObject {
public:
    // Nothing is answered until the request holds two dashes and a line break, the end of a
    // multipart body, so the reply comes only after the whole upload; with answer false the peer
    // stays silent for good.
    explicit FixedPeer(QByteArray body, bool answer = true) : m_body(std::move(body)), m_answer(answer) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_received += socket->readAll();
                if (!m_answer || !m_received.contains("--\r\n"))
                    return;
                // Content-Length follows the fixed body, so an empty body gives a zero-length
                // reply.
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                              "\r\nConnection: close\r\n\r\n" + m_body);
                socket->disconnectFromHost();
            });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QByteArray m_body;
    bool m_answer;
    QByteArray m_received;
};

// A loopback peer that answers "ok" slowly: the head at once, then one byte of the body every
// `gapMs`, so the whole reply takes longer than a gap.
class TricklePeer : public QObject {
public:
    // The timer sends one byte per gap: with a 250 ms gap, 'o' goes at about 250 ms and 'k' at
    // about 500 ms, so no gap reaches a 400 ms limit while the whole reply exceeds it.
    explicit TricklePeer(int gapMs) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, gapMs] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, gapMs] {
                m_received += socket->readAll();
                // An active timer marks that the answer has started, so later pieces of data
                // neither write a second head nor connect the timer again.
                if (!m_received.contains("--\r\n") || m_timer.isActive())
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n");
                m_timer.setInterval(gapMs);
                connect(&m_timer, &QTimer::timeout, socket, [this, socket] {
                    // m_sent counts the bytes written: the first tick writes 'o', the second 'k',
                    // and then the timer stops and the connection closes.
                    socket->write(m_sent++ == 0 ? "o" : "k");
                    if (m_sent == 2) {
                        m_timer.stop();
                        socket->disconnectFromHost();
                    }
                });
                m_timer.start();
            });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    QTimer m_timer;
    QByteArray m_received;
    int m_sent = 0;
};

// The exact text expected for a file over the limit, refused before anything is sent; compared for
// both document and photo uploads.
const QString SizeMessage = QStringLiteral(
    "Размер выбранного файла превышает максимально допустимую величину (10mb)\r\nЗагрузка невозможна.");

} // namespace

class TestPortalTransfer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void documentUploadAndDeletion();
    void sizeLimit();
    void photoUploadWritesRowAndPreview();
    void photoRefusedWhenNotJpeg();
    void albumDeletion();
    void photoGuidInUseAndLinksRefused();
    void foreignOrganizationRefused();
    void administratorMayActForAnyOrganization();
    void traversalNamesRefused_data();
    void traversalNamesRefused();
    void onlyExactOkIsSuccess_data();
    void onlyExactOkIsSuccess();
    void silentPortalEndsWithTimeLimit();
    void slowButMovingReplyGoesThrough();
    void receiptsArchive();
    void previewPlaceholderWhenMissing();
    void resultToldAsAMessage_data();
    void resultToldAsAMessage();

private:
    // Opened once in initTestCase and shared by every test, so rows left by earlier tests stay;
    // tests compare counts before and after rather than expecting fixed totals.
    std::unique_ptr<TestDb> m_db;
    // The running portal server plus the settings the transfer functions read (organization, link,
    // progress records); tests that check the progress fields reset them first.
    PortalFilesFixture m_portal;
};

void TestPortalTransfer::initTestCase() {
    m_db = std::make_unique<TestDb>(TestDb::Content::Demo);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    QString error;
    // Starts the portal server for the whole run against the test database.
    QVERIFY2(m_portal.start(*m_db, &error), qPrintable(error));
}

void TestPortalTransfer::init() {
    // Each test starts with no recorded messages, the plain user signed in, the demo organization
    // and a link to the real server, because some tests relink to a loopback peer or change the
    // organization.
    MessageSeam::reset();
    PortalFilesFixture::signIn(QStringLiteral("user"), QStringLiteral("user"));
    m_portal.inn = PortalFilesFixture::DemoOrg;
    m_portal.link(m_portal.server->url());
}

void TestPortalTransfer::cleanup() {
    // Every answer a test queued must have been used; a leftover means a message the test expected
    // was never shown.
    QCOMPARE(MessageSeam::pendingAnswers(), 0);
}

void TestPortalTransfer::documentUploadAndDeletion() {
    // The explicit size of 20 keeps the zero byte in the middle, where construction from a plain C
    // string would stop, and the trailing one; 500 repeats give 10000 bytes.
    const QByteArray data = QByteArray("%PDF-1.4\r\n\0\xff binary", 20).repeated(500);
    // Cyrillic, spaces and an upper-case extension: the name comes back without the extension, and
    // the extension comes back lower-cased.
    const QString path = m_portal.localFileWith(QStringLiteral("Отчёт за год.PDF"), data);
    m_portal.progressStarts = 0;
    m_portal.progressPeak = 0;
    TUploadedFile file;
    QVERIFY(UploadDocFile(path, file));
    QCOMPARE(file.name, QStringLiteral("Отчёт за год"));
    QCOMPARE(file.ext, QStringLiteral("pdf"));
    QCOMPARE(file.size, qint64(data.size()));
    // 36 characters: a GUID written with hyphens, which names the stored file together with the
    // extension.
    QCOMPARE(file.guid.size(), 36);
    QCOMPARE(readAll(m_portal.docPath(file.ServerName())), data);
    // The bar followed the body up to the file's size and is back at 0.
    QCOMPARE(m_portal.progressStarts, 1);
    QCOMPARE(m_portal.progressMax, data.size());
    QCOMPARE(m_portal.progressPeak, data.size());
    QCOMPARE(m_portal.progressPos, 0);

    QVERIFY(DeleteDocFile(file.ServerName()));
    QVERIFY(!QFile::exists(m_portal.docPath(file.ServerName())));
    // Already gone: still a success, and nothing is shown.
    QVERIFY(DeleteDocFile(file.ServerName()));
    QVERIFY(MessageSeam::history().isEmpty());

    // Without an extension: stored as GUID + ".".
    TUploadedFile bare;
    QVERIFY(UploadDocFile(m_portal.localFile(QStringLiteral("README"), 10), bare));
    QCOMPARE(bare.ext, QString());
    QVERIFY(QFile::exists(m_portal.docPath(bare.guid + u'.')));
}

void TestPortalTransfer::sizeLimit() {
    TUploadedFile file;
    // A file of exactly the limit is accepted and stored whole, so the limit itself is allowed.
    QVERIFY(UploadDocFile(m_portal.localFile(QStringLiteral("exact.bin"), MaxUploadSize), file));
    QCOMPARE(QFileInfo(m_portal.docPath(file.ServerName())).size(), MaxUploadSize);

    const QString over = m_portal.localFile(QStringLiteral("over.bin"), MaxUploadSize + 1);
    // Counted before the attempt, to show that the refused upload adds no file to the
    // organization's document folder.
    const int filesBefore = QDir(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/docs")).count();
    m_portal.progressStarts = 0;
    TUploadedFile refused;
    const TTransferResult doc = UploadDocFile(over, refused);
    QVERIFY(!doc);
    QCOMPARE(doc.Message(), SizeMessage);
    QCOMPARE(m_portal.progressStarts, 0); // nothing was sent
    QCOMPARE(QDir(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/docs")).count(), filesBefore);
    // The photo upload is refused by the same local check with the same text, again before any
    // progress starts.
    const TTransferResult photo = UploadPhotoFile(over, 0, refused);
    QVERIFY(!photo);
    QCOMPARE(photo.Message(), SizeMessage);
    QCOMPARE(m_portal.progressStarts, 0);
    QVERIFY(MessageSeam::history().isEmpty()); // the window that asked tells the user

    // The server refuses a body over the limit too.
    const QByteArray boundary = "b0undary";
    // Built by hand so that a body over the limit bypasses the client's own check and reaches the
    // server; the fields copy a document upload, with a fixed user digest and a GUID name.
    const QByteArray body =
        "--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n5CC32E366C87C4CB49E4309B75F57D64\r\n--" +
        boundary + "\r\nContent-Disposition: form-data; name=\"org_inn\"\r\n\r\n3519796527\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"dfilename\"\r\n\r\n"
        "11111111-2222-3333-4444-555555555555.bin\r\n--" +
        boundary + "\r\nContent-Disposition: form-data; name=\"fsize\"\r\n\r\n10485761\r\n--" + boundary +
        "\r\nContent-Disposition: form-data; name=\"sfile\"; filename=\"a\"\r\n\r\n" +
        QByteArray(MaxUploadSize + 1, 'y') + "\r\n--" + boundary + "--\r\n";
    RawHttpClient raw;
    QVERIFY(raw.connectTo(m_portal.server->port()));
    raw.send("POST /fm.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: multipart/form-data; "
             "boundary=" +
             boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    const RawHttpResponse reply = raw.readResponse(20000);
    QCOMPARE(reply.status, 200);
    // The refusal comes as status 200 with a hex-encoded text body, decoded here before it is
    // compared.
    QCOMPARE(QString::fromUtf8(QByteArray::fromHex(reply.body)),
             QStringLiteral("Сервер: размер файла превышает 10 МБ"));
    QVERIFY(!QFile::exists(m_portal.docPath("11111111-2222-3333-4444-555555555555.bin")));
}

void TestPortalTransfer::photoUploadWritesRowAndPreview() {
    // An 800 by 400 picture under a Cyrillic name with an upper-case extension.
    const QString path = m_portal.localFileWith(QStringLiteral("Двор после ремонта.JPG"), jpeg(800, 400));
    TUploadedFile file;
    QVERIFY(UploadPhotoFile(path, 2, file));
    QCOMPARE(file.ext, QStringLiteral("jpg"));
    QSqlQuery q = m_db->dm().query(
        QStringLiteral("SELECT album_id, photo_name, photo_note, org_inn FROM Photos WHERE photo_guid = '%1'")
            .arg(file.guid));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    // The stored photo name keeps the original name with the extension lower-cased; the note is
    // the name without the extension.
    QCOMPARE(q.value(1).toString(), QStringLiteral("Двор после ремонта.jpg"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("Двор после ремонта"));
    QCOMPARE(q.value(3).toString(), PortalFilesFixture::DemoOrg);

    QImage preview;
    // The preview keeps the 2:1 shape: 800 by 400 comes back as 180 by 90, so the 170 by 120
    // placeholder was not used.
    FetchPhotoThumb(2, file.guid, preview, QImage(170, 120, QImage::Format_RGB32));
    QCOMPARE(preview.size(), QSize(180, 90));

    QVERIFY(DeletePhotoFile(file.guid, 2));
    // Deleting removes the photo's row as well as its files, including the preview stored with the
    // _t suffix.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM Photos WHERE photo_guid = '%1'").arg(file.guid))
                 .toInt(),
             0);
    QVERIFY(
        !QFile::exists(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/photos/2/" + file.guid + "_t.jpg")));
    QVERIFY(DeletePhotoFile(file.guid, 2)); // gone already: a success
    QVERIFY(MessageSeam::history().isEmpty());
}

// An upload under the GUID of a stored photo is refused before anything is written: the photo, its
// preview and its row stay as they were. A planted link is never written through.
void TestPortalTransfer::photoGuidInUseAndLinksRefused() {
    TUploadedFile first;
    QVERIFY(UploadPhotoFile(m_portal.localFileWith(QStringLiteral("a.jpg"), jpeg(60, 40)), 2, first));
    const QString stored =
        m_portal.areaPath(PortalFilesFixture::DemoOrg + "/photos/2/" + first.guid + ".jpg");
    const QByteArray before = readAll(stored);
    QVERIFY(!before.isEmpty());
    // Posts a photo straight to the server under a chosen GUID and album, which UploadPhotoFile
    // never lets a caller pick; an empty string on a failed connection makes the comparison fail.
    const auto post = [&](const QString& guid, const QString& album) {
        const QByteArray boundary = "b0undary";
        const auto field = [&](const char* name, const QString& value) {
            return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                   value.toUtf8() + "\r\n";
        };
        const QByteArray picture = jpeg(30, 30);
        const QByteArray body =
            field("user", PortalUserHash()) + field("fname", guid) + field("photo_name", "b.jpg") +
            field("photo_note", "b") + field("org_inn", PortalFilesFixture::DemoOrg) +
            field("fsize", QString::number(picture.size())) + field("album_id", album) + "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"sfile\"; filename=\"b.jpg\"\r\n\r\n" + picture +
            "\r\n--" + boundary + "--\r\n";
        RawHttpClient raw;
        if (!raw.connectTo(m_portal.server->port()))
            return QString();
        raw.send(
            "POST /fp.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: multipart/form-data; "
            "boundary=" +
            boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The server's reply text is hex-encoded, as in the size check.
        return QString::fromUtf8(QByteArray::fromHex(raw.readResponse(20000).body));
    };
    // The first post reuses the stored photo's GUID in its own album.
    QCOMPARE(post(first.guid, QStringLiteral("2")), QStringLiteral("Сервер: файл с таким именем уже есть"));
    QCOMPARE(readAll(stored), before);
    QCOMPARE(
        m_db->value(QStringLiteral("SELECT COUNT(*) FROM Photos WHERE photo_guid = '%1'").arg(first.guid))
            .toInt(),
        1);

    // An album folder that is a link to a folder outside the area.
    QTemporaryDir outside;
    // Album 9 is made a link to a temporary folder outside the area, so a write into the album
    // would land outside it.
    QVERIFY(QFile::link(outside.path(), m_portal.areaPath(PortalFilesFixture::DemoOrg + "/photos/9")));
    const QString guid = QStringLiteral("99999999-8888-7777-6666-555555555555");
    QCOMPARE(post(guid, QStringLiteral("9")), QStringLiteral("Сервер: не удалось сохранить файл"));
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList());
    // The link and the photo are removed so that later tests find neither in the shared area and
    // database.
    QVERIFY(QFile::remove(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/photos/9")));
    QVERIFY(DeletePhotoFile(first.guid, 2));
}

void TestPortalTransfer::photoRefusedWhenNotJpeg() {
    // 2000 bytes of filler named .jpg: the name alone does not make the file a photo.
    const QString path = m_portal.localFile(QStringLiteral("fake.jpg"), 2000);
    const int rowsBefore = m_db->value(QStringLiteral("SELECT COUNT(*) FROM Photos")).toInt();
    TUploadedFile file;
    const TTransferResult sent = UploadPhotoFile(path, 0, file);
    QVERIFY(!sent);
    // The message is the local failure line, a blank line and then the server's text; no row is
    // added and the bar returns to 0.
    QCOMPARE(sent.Message(),
             QStringLiteral(
                 "Передача файла заверщилась неудачей:\r\n\r\nСервер: файл не является изображением JPEG"));
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM Photos")).toInt(), rowsBefore);
    QCOMPARE(m_portal.progressPos, 0);
}

void TestPortalTransfer::albumDeletion() {
    // Album 7 is created straight in the database so its deletion cannot touch the demo albums.
    QVERIFY(m_db->exec(QStringLiteral(
        "INSERT INTO Photo_albums (org_inn, album_id, album_note) VALUES ('3519796527', 7, 'Удаляемый')")));
    TUploadedFile a, b;
    QVERIFY(UploadPhotoFile(m_portal.localFileWith("a.jpg", jpeg(50, 50)), 7, a));
    // The second photo uses the .jpeg extension, so both spellings end up in the album's folder.
    QVERIFY(UploadPhotoFile(m_portal.localFileWith("b.jpeg", jpeg(60, 50)), 7, b));
    QVERIFY(QDir(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/photos/7")).exists());
    // Counted before, so the check after deletion shows that only album 7's photos went.
    const int otherAlbums =
        m_db->value(QStringLiteral("SELECT COUNT(*) FROM Photos WHERE album_id <> 7")).toInt();

    // Deleting an album removes its photo rows, its album row and its folder with the files in it.
    QVERIFY(DeleteAlbum(7));
    QCOMPARE(m_db->value(QStringLiteral(
                             "SELECT COUNT(*) FROM Photos WHERE org_inn = '3519796527' AND album_id = 7"))
                 .toInt(),
             0);
    QCOMPARE(
        m_db->value(QStringLiteral(
                        "SELECT COUNT(*) FROM Photo_albums WHERE org_inn = '3519796527' AND album_id = 7"))
            .toInt(),
        0);
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM Photos WHERE album_id <> 7")).toInt(),
             otherAlbums);
    QVERIFY(!QDir(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/photos/7")).exists());
}

void TestPortalTransfer::foreignOrganizationRefused() {
    // The user of one organization sends another organization's INN.
    m_portal.inn = PortalFilesFixture::AdminOrg;
    TUploadedFile file;
    const TTransferResult photo = UploadPhotoFile(m_portal.localFileWith("x.jpg", jpeg(20, 20)), 0, file);
    QVERIFY(!photo);
    QCOMPARE(photo.Message(),
             QStringLiteral("Передача файла заверщилась неудачей:\r\n\r\nСервер: пользователь не имеет "
                            "доступа к файлам организации"));
    const TTransferResult deletion =
        DeleteDocFile(QStringLiteral("11111111-2222-3333-4444-555555555555.pdf"));
    QVERIFY(!deletion);
    QCOMPARE(deletion.Message(),
             QStringLiteral("Удаление файла заверщилась неудачей:\r\n\r\nСервер: пользователь не имеет "
                            "доступа к файлам организации"));
    // The refusals created no folder for the other organization.
    QVERIFY(!QDir(m_portal.areaPath(PortalFilesFixture::AdminOrg)).exists());

    // A wrong password gives another digest: refused for the user's own organization too.
    m_portal.inn = PortalFilesFixture::DemoOrg;
    // The message then holds only the failure line, with no server text after it.
    PortalFilesFixture::signIn(QStringLiteral("user"), QStringLiteral("wrong"));
    const TTransferResult doc = UploadDocFile(m_portal.localFile("y.txt", 5), file);
    QVERIFY(!doc);
    QCOMPARE(doc.Message(), QStringLiteral("Передача файла заверщилась неудачей"));
}

void TestPortalTransfer::administratorMayActForAnyOrganization() {
    // The administrator uploads first for the demo organization left by init, then for its own.
    PortalFilesFixture::signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TUploadedFile file;
    QVERIFY(UploadDocFile(m_portal.localFile("for-user-org.txt", 15), file));
    QVERIFY(QFile::exists(m_portal.docPath(file.ServerName(), PortalFilesFixture::DemoOrg)));
    m_portal.inn = PortalFilesFixture::AdminOrg;
    QVERIFY(UploadDocFile(m_portal.localFile("own.txt", 15), file));
    QVERIFY(QFile::exists(m_portal.docPath(file.ServerName(), PortalFilesFixture::AdminOrg)));
}

void TestPortalTransfer::traversalNamesRefused_data() {
    QTest::addColumn<QString>("name");
    // Three names try to leave the folder with parent steps or a backslash; the fourth has no GUID
    // at all.
    QTest::newRow("parent folders") << QStringLiteral("../../../portal.env");
    QTest::newRow("guid then parent") << QStringLiteral("11111111-2222-3333-4444-555555555555.pdf/../../x");
    QTest::newRow("backslash") << QStringLiteral("11111111-2222-3333-4444-555555555555.a\\b");
    QTest::newRow("no guid") << QStringLiteral("report.pdf");
}

void TestPortalTransfer::traversalNamesRefused() {
    QFETCH(QString, name);
    // A file the name would reach if it were pasted into a path.
    const QString victim = m_portal.areaPath(PortalFilesFixture::DemoOrg + "/x");
    QDir().mkpath(QFileInfo(victim).absolutePath());
    // Opening for writing creates the empty file.
    QFile(victim).open(QIODevice::WriteOnly);
    const TTransferResult doc = DeleteDocFile(name);
    QVERIFY(!doc);
    QCOMPARE(doc.Message(),
             QStringLiteral("Удаление файла заверщилась неудачей:\r\n\r\nСервер: неверный запрос"));
    // The photo deletion refuses the same names.
    QVERIFY(!DeletePhotoFile(name, 0));
    QVERIFY(QFile::exists(victim));
    // The first row points at portal.env in the server's working folder, which must still be
    // there.
    QVERIFY(QFile::exists(QDir(m_portal.server->workDir()).filePath("portal.env")));

    // Reading: only plain segments under the file area.
    RawHttpClient raw;
    QVERIFY(raw.connectTo(m_portal.server->port()));
    raw.send("GET /orgs_files/3519796527/../../portal.env HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(raw.readResponse().status, 404);
}

void TestPortalTransfer::onlyExactOkIsSuccess_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("success");
    // Only the exact two bytes count: a different case or a trailing line break is a failure.
    QTest::newRow("ok") << QByteArray("ok") << true;
    QTest::newRow("OK") << QByteArray("OK") << false;
    QTest::newRow("ok and line break") << QByteArray("ok\r\n") << false;
}

void TestPortalTransfer::onlyExactOkIsSuccess() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, success);
    FixedPeer peer(reply);
    // Uploads go to the peer instead of the real server; init relinks for the next test.
    m_portal.link(peer.address());
    TUploadedFile file;
    QCOMPARE(bool(UploadDocFile(m_portal.localFile("any.txt", 100), file)), success);
    QCOMPARE(m_portal.progressPos, 0);
}

void TestPortalTransfer::silentPortalEndsWithTimeLimit() {
    FixedPeer peer("", false);
    // The second argument is the time limit, 400 ms here, so the silent peer is given up on
    // quickly.
    m_portal.link(peer.address(), 400);
    TUploadedFile file;
    // While the transfer waits, the program goes on: timers fire (and windows repaint).
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // At 40 ms a tick, three ticks need about 120 ms of the wait to pass with the loop running.
    ticker.start(40);
    QElapsedTimer clock;
    clock.start();
    // A portal that never answers ends the upload with an exception, not with a false result.
    try {
        (void)UploadDocFile(m_portal.localFile("slow.txt", 1000), file);
        QFAIL("the upload should end with an error");
    } catch (const EDomarixError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Портал не ответил")), qPrintable(e.message()));
    }
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    // Even after the exception, the bar is back at 0.
    QCOMPARE(m_portal.progressPos, 0);
    // A preview from the silent portal: the placeholder, no error.
    QImage preview;
    const QImage placeholder(170, 120, QImage::Format_RGB32);
    FetchPhotoThumb(0, QStringLiteral("11111111-2222-3333-4444-555555555555"), preview, placeholder);
    QCOMPARE(preview, placeholder);
}

// The time limit counts time without progress: a reply that keeps arriving, slower in all than
// the limit, goes through.
void TestPortalTransfer::slowButMovingReplyGoesThrough() {
    TricklePeer peer(250);
    m_portal.link(peer.address(), 400);
    QElapsedTimer clock;
    clock.start();
    TUploadedFile file;
    QVERIFY(UploadDocFile(m_portal.localFile("slow.txt", 1000), file));
    // The reply took longer than the limit in all, yet it succeeded, because each gap of about 250
    // ms was shorter than 400 ms.
    QVERIFY(clock.elapsed() > 400);
}

void TestPortalTransfer::receiptsArchive() {
    // Four leading bytes given with an explicit length, then 3000 filler bytes: 3004 in all, the
    // size the message reports.
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(3000, 'z');
    const TTransferResult sent = UploadReceipts(m_portal.localFileWith("receipts.zip", zip));
    QVERIFY(sent);
    // The message names what was sent (the size as the locale writes numbers).
    QCOMPARE(sent.Message(), QStringLiteral("Передача файла завершена:\r\nreceipts.zip, ") +
                                 QLocale().toString(zip.size()) + QStringLiteral(" байт"));
    // Kept outside the files the portal serves: residents' receipts are nobody else's to read.
    const QString folder =
        QDir(m_portal.server->workDir()).filePath("files/receipts/" + PortalFilesFixture::DemoOrg);
    const QFileInfoList stored = QDir(folder).entryInfoList(QDir::Files);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(readAll(stored.first().filePath()), zip);
    QVERIFY(!QFileInfo::exists(m_portal.areaPath(PortalFilesFixture::DemoOrg + "/receipts")));
    // Even with the stored file's name, a request under the served folder finds nothing.
    RawHttpClient raw;
    QVERIFY(raw.connectTo(m_portal.server->port()));
    raw.send("GET /orgs_files/" + PortalFilesFixture::DemoOrg.toLatin1() + "/receipts/" +
             stored.first().fileName().toLatin1() + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(raw.readResponse(20000).status, 404);
}

void TestPortalTransfer::previewPlaceholderWhenMissing() {
    // Filled so the comparison shows this very image came back.
    QImage placeholder(170, 120, QImage::Format_RGB32);
    placeholder.fill(Qt::lightGray);
    QImage preview;
    // The real server has no photo with this GUID: the placeholder comes back and no message is
    // shown.
    FetchPhotoThumb(0, QStringLiteral("11111111-2222-3333-4444-555555555555"), preview, placeholder);
    QCOMPARE(preview, placeholder);
    QVERIFY(MessageSeam::history().isEmpty());
}

// The window tells the user a transfer's result: a refusal as an error message, what a finished
// transfer sent as an information message (each the very message MsgError and MsgInfo show), and
// nothing when there is nothing to tell.
void TestPortalTransfer::resultToldAsAMessage_data() {
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("message");
    QTest::newRow("done") << true << QString();
    // A failure with no message means the user was told already, so nothing is shown.
    QTest::newRow("not done, told already") << false << QString();
    QTest::newRow("refused") << false << QStringLiteral("Передача файла заверщилась неудачей");
    // The size written with a group separator, as a locale may write 3004.
    QTest::newRow("sent") << true << QStringLiteral("Передача файла завершена:\r\nreceipts.zip, 3 004 байт");
}

void TestPortalTransfer::resultToldAsAMessage() {
    QFETCH(bool, done);
    QFETCH(QString, message);
    // With no message the result is only done or not done; otherwise Done or Failed carries the
    // text.
    const TTransferResult result = message.isEmpty() ? TTransferResult(done)
                                   : done            ? TTransferResult::Done(message)
                                                     : TTransferResult::Failed(message);
    // An answer is queued only when a box will appear, since cleanup fails on a leftover answer.
    if (!message.isEmpty())
        MessageSeam::setNextAnswer(mrOk);
    QCOMPARE(ShowTransferResult(result), done);
    if (message.isEmpty()) {
        QVERIFY(MessageSeam::history().isEmpty());
        return;
    }
    QCOMPARE(MessageSeam::history().size(), 1);
    const MessageSeam::Message shown = MessageSeam::history().last();
    // Showing the same text directly gives a reference message; every field must match the one
    // ShowTransferResult produced.
    MessageSeam::setNextAnswer(mrOk);
    if (done)
        MsgInfo(message);
    else
        MsgError(message);
    const MessageSeam::Message direct = MessageSeam::history().last();
    QCOMPARE(shown.text, message);
    // A finished transfer is shown as a custom-kind message, a refusal as an error.
    QCOMPARE(shown.kind, done ? mtCustom : mtError);
    QCOMPARE(shown.style, direct.style);
    QCOMPARE(shown.kind, direct.kind);
    QCOMPARE(shown.buttons, direct.buttons);
    QCOMPARE(shown.title, direct.title);
    QCOMPARE(shown.anchorName, direct.anchorName);
}

QTEST_MAIN(TestPortalTransfer)
#include "TestPortalTransfer.moc"
