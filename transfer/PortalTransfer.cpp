/*
 * Sends files to the portal's two scripts, deletes them there and reads photo previews back. Each
 * routine checks the size where it applies, starts the progress bar and builds a FormBody of
 * quoted-printable text fields followed by the raw file part. It passes the body to Post, which
 * refuses a second transfer while one runs, hands the body to the reply and blocks in WaitForReply
 * until the reply ends or the idle limit runs out. All routines read the one shared TTransferLink
 * for the client, address, identity fields, progress callbacks and time limit; without a client
 * set there, Post throws. A reply of "ok" is success, and other text is decoded by hex2str into
 * the refusal's message.
 */
#include "PortalTransfer.h"

#include "Errors.h"
#include "Format.h"
#include "PortalUserHash.h"
#include "SQLUtils.h"
#include "preauth.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

namespace {

// The link is a function-local static built on first use, so it exists before any reader;
// SetTransferLink replaces it whole.
TTransferLink& link() {
    static TTransferLink theLink;
    return theLink;
}

// A deletion reply that decodes to exactly this text means the portal no longer holds the file,
// which DeletionResult counts as success.
const QString NotFoundReply = QStringLiteral("Сервер: файл не найден");

// The bar goes back to 0 however the transfer ends.
struct ProgressReset {
    // Runs on a normal return and on a thrown error alike; without a progressSet callback it does
    // nothing.
    ~ProgressReset() {
        if (link().progressSet)
            link().progressSet(0);
    }
};

// The position goes to 0 before the new maximum is set, and the maximum is clamped to int, so a 3
// GiB file gives a bar whose maximum is INT_MAX.
void ProgressStart(qint64 maximum) {
    if (link().progressSet)
        link().progressSet(0);
    if (link().progressStart)
        link().progressStart(int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
}

// Printable ASCII other than "=" and the blank stays as it is, and every other byte becomes "="
// plus two upper-case hex digits, e.g. "a=b\n" becomes "a=3Db=0A".
QByteArray QuotedPrintable(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int lineLength = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        QByteArray piece;
        if (c >= 33 && c <= 126 && c != '=')
            piece = QByteArray(1, ch);
        else if (c == ' ')
            piece = " ";
        else
            piece = QByteArray{"="} + hex[c >> 4] + hex[c & 15];
        // A piece that would push the line past 75 characters starts a new line after "=\r\n", so
        // a three-character escape is never split across lines.
        if (lineLength + piece.size() > 75) { // soft line break
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += int(piece.size());
    }
    // A blank at the end of a line would be lost.
    if (out.endsWith(' '))
        out.replace(out.size() - 1, 1, "=20");
    return out;
}

// A multipart form body built field by field, in the order the portal's scripts expect.
class FormBody {
public:
    // The multipart is owned here until Release; if a throw stops the body before it is sent, the
    // destructor deletes it together with any QFile parented to it.
    FormBody() : m_body(new QHttpMultiPart(QHttpMultiPart::FormDataType)) {}
    ~FormBody() { delete m_body; }

    // Text is UTF-8 and then quoted-printable, so Cyrillic values and line breaks travel in ASCII.
    FormBody& Field(const char* name, const QString& value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        part.setRawHeader("Content-Transfer-Encoding", "quoted-printable");
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + name + '"');
        part.setBody(QuotedPrintable(value.toUtf8()));
        m_body->append(part);
        return *this;
    }

    // The file part `sfile`: the local file's bytes unchanged, under its base name.
    FormBody& File(const QString& path) {
        // The QFile is a child of the multipart, so it is freed with the body, whether the reply
        // or the destructor deletes it.
        auto* file = new QFile(path, m_body);
        if (!file->open(QIODevice::ReadOnly))
            throw EDomarixError(Format(QStringLiteral("Не удалось открыть файл %s:\r\n%s"),
                                       {QDir::toNativeSeparators(path), file->errorString()}));
        QByteArray baseName = QFileInfo(path).fileName().toUtf8();
        // A quote mark or a line break would end the Content-Disposition header early: quotes
        // become %22 and CR and LF are dropped.
        baseName.replace('"', "%22").replace('\r', "").replace('\n', "");
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data"));
        part.setRawHeader("Content-Transfer-Encoding", "binary");
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"sfile\"; filename=\"") + baseName + '"');
        // The device is read while the body is sent, so the file is never loaded into memory as a
        // whole.
        part.setBodyDevice(file);
        m_body->append(part);
        return *this;
    }

    // Hands the body over to the reply that sends it.
    QHttpMultiPart* Release() { return std::exchange(m_body, nullptr); }

private:
    QHttpMultiPart* m_body;
};

// Set by Post for the length of one request. The wait loop keeps timers running, and without this
// flag a timer could start a second transfer inside the first.
bool g_transferRunning = false;

// Waits for the reply: painting and timers go on, user input is held back until it is done. A
// request that moves no byte either way for the time limit is ended with an error; progress of the
// upload or the download starts the limit again, so a large file on a slow link goes through.
QByteArray WaitForReply(QNetworkReply* reply) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Aborting also makes the reply emit finished, so timedOut tells this case apart; it is
    // checked before error() because an aborted reply reports a cancel error.
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    // Each progress signal restarts the single-shot timer: with timeoutMs 120000, an upload that
    // moves a block every 5 s never runs out, while 120 s without a byte ends it with the message
    // "120 с".
    const auto restart = [&limit] { limit.start(link().timeoutMs); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, &limit, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &limit, restart);
    limit.start(link().timeoutMs);
    // A reply that has already finished would never emit finished again, so the loop is entered
    // only for one still running.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (timedOut)
        throw EDomarixError(Format(QStringLiteral("Портал не ответил за %d с. Передача прервана."),
                                   {link().timeoutMs / 1000}));
    // A connection failure or an HTTP error status arrives here as error() and is thrown with the
    // reply's error text.
    if (reply->error() != QNetworkReply::NoError)
        throw EDomarixError(
            Format(QStringLiteral("Ошибка обмена с порталом:\r\n%s"), {reply->errorString()}));
    return reply->readAll();
}

QNetworkRequest ScriptRequest(const QString& script) {
    QNetworkRequest request(QUrl(link().portalAddress + script));
    // Redirects are followed except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// Posts the body to the script and returns the reply text.
QString Post(const QString& script, FormBody& body) {
    // These checks come before the flag is set, so a refused call leaves the flag as it was.
    if (!link().http)
        throw EDomarixError(QStringLiteral("Обмен с порталом недоступен"));
    if (g_transferRunning)
        throw EDomarixError(QStringLiteral("Дождитесь окончания передачи файла"));
    g_transferRunning = true;
    // The guard clears the flag on every exit, return or throw, so a failed transfer does not
    // block the next one.
    struct Running {
        ~Running() { g_transferRunning = false; }
    } running;
    // Release empties the FormBody so that its destructor leaves alone the multipart the reply now
    // reads. setParent then ties the body to the reply, and the unique_ptr deletes both when Post
    // returns or throws.
    QHttpMultiPart* multipart = body.Release();
    std::unique_ptr<QNetworkReply> reply(link().http->post(ScriptRequest(script), multipart));
    multipart->setParent(reply.get());
    return QString::fromUtf8(WaitForReply(reply.get()));
}

// The link's own hash function takes precedence; without one, the session's PortalUserHash is
// sent.
QString UserField() {
    return link().userHash ? link().userHash() : PortalUserHash();
}

QString OrgField() {
    return link().orgINN ? link().orgINN() : QString();
}

// Whether the file is within MaxUploadSize: a larger one is refused before anything is sent.
bool WithinUploadSize(const QString& path) {
    // A missing file has size 0 and passes here; opening it then throws in FormBody::File.
    return GetFileSize(path) <= MaxUploadSize;
}

TTransferResult TooLarge() {
    return TTransferResult::Failed(QStringLiteral("Размер выбранного файла превышает максимально допустимую "
                                                  "величину (10mb)\r\nЗагрузка невозможна."));
}

// Each upload gets a fresh GUID, and its name and extension come from SplitFileName.
TUploadedFile DescribeUpload(const QString& path) {
    TUploadedFile file;
    SplitFileName(path, file.name, file.ext);
    file.size = GetFileSize(path);
    file.guid = NewGuidText();
    return file;
}

// The reply of a deletion: "ok", or the portal no longer holding the file, is a success.
TTransferResult DeletionResult(const QString& reply) {
    // "ok" is compared raw; any other reply is decoded first.
    if (reply == QLatin1String("ok"))
        return true;
    const QString text = hex2str(reply);
    if (text == NotFoundReply)
        return true;
    return TTransferResult::Failed(QStringLiteral("Удаление файла заверщилась неудачей:\r\n\r\n") + text);
}

} // namespace

void SetTransferLink(TTransferLink newLink) {
    link() = std::move(newLink);
}

const TTransferLink& TransferLink() {
    return link();
}

void SplitFileName(const QString& path, QString& name, QString& ext) {
    const QString base = QFileInfo(path).fileName();
    // A leading point belongs to the name (".pdf" is a name without extension), so a name is never
    // empty.
    const qsizetype dot = base.lastIndexOf(u'.');
    // dot <= 0 covers both no dot (-1) and a leading dot (0): "Act.Final.PDF" gives "Act.Final"
    // and "pdf", ".pdf" gives ".pdf" and "", and "a." gives "a" and "".
    name = dot <= 0 ? base : base.left(dot);
    ext = dot <= 0 ? QString() : base.mid(dot + 1).toLower();
}

// A name without * or ? is taken literally. Otherwise the folder is listed with the name as a
// pattern, hidden and system entries included, and the first match in name order gives the size.
qint64 GetFileSize(const QString& path) {
    const QFileInfo info(path);
    if (!info.fileName().contains(u'*') && !info.fileName().contains(u'?'))
        return info.exists() ? info.size() : 0;
    const QFileInfoList found =
        QDir(info.absolutePath())
            .entryInfoList({info.fileName()},
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return found.isEmpty() ? 0 : found.first().size();
}

TTransferResult UploadDocFile(const QString& path, TUploadedFile& file) {
    // The size check comes before the bar and the form, so a refused file sends nothing and leaves
    // the bar untouched.
    if (!WithinUploadSize(path))
        return TooLarge();
    const TUploadedFile upload = DescribeUpload(path);
    // Created after the check, the reset returns the bar to 0 on every later exit, including
    // throws from File or Post.
    ProgressReset reset;
    ProgressStart(upload.size);
    FormBody body;
    // Parts go into the body in call order: identity first, then the server name and size, and the
    // file last.
    body.Field("user", UserField())
        .Field("org_inn", OrgField())
        .Field("dfilename", upload.ServerName())
        .Field("fsize", QString::number(upload.size))
        .File(path);
    if (Post(QStringLiteral("/fm.php"), body) != QLatin1String("ok"))
        return TTransferResult::Failed(QStringLiteral("Передача файла заверщилась неудачей"));
    // `file` is written only after "ok", so a failed upload leaves the caller's value as it was.
    file = upload;
    return true;
}

TTransferResult DeleteDocFile(const QString& serverName) {
    ProgressReset reset;
    // A deletion sends no file, so the fixed maximum of 100 only gives the bar a range while the
    // reply is awaited.
    ProgressStart(100);
    FormBody body;
    body.Field("fname", serverName).Field("user", UserField()).Field("org_inn", OrgField());
    return DeletionResult(Post(QStringLiteral("/fm.php"), body));
}

TTransferResult UploadPhotoFile(const QString& path, int albumId, TUploadedFile& file) {
    if (!WithinUploadSize(path))
        return TooLarge();
    const TUploadedFile upload = DescribeUpload(path);
    ProgressReset reset;
    ProgressStart(upload.size);
    FormBody body;
    // Here fname is the bare GUID without extension, unlike the document's dfilename.
    body.Field("user", UserField())
        .Field("fname", upload.guid)
        .Field("photo_name", upload.name + u'.' + upload.ext)
        .Field("photo_note", upload.name)
        .Field("org_inn", OrgField())
        .Field("fsize", QString::number(upload.size))
        .Field("album_id", QString::number(albumId))
        .File(path);
    const QString reply = Post(QStringLiteral("/fp.php"), body);
    if (reply != QLatin1String("ok"))
        return TTransferResult::Failed(QStringLiteral("Передача файла заверщилась неудачей:\r\n\r\n") +
                                       hex2str(reply));
    file = upload;
    return true;
}

TTransferResult DeletePhotoFile(const QString& guid, int albumId) {
    ProgressReset reset;
    ProgressStart(100);
    FormBody body;
    body.Field("dfname", guid)
        .Field("user", UserField())
        .Field("org_inn", OrgField())
        .Field("album_id", QString::number(albumId));
    return DeletionResult(Post(QStringLiteral("/fp.php"), body));
}

// No progress bar is used, and unlike the two file deletions, any reply but "ok" is a refusal,
// "not found" included.
TTransferResult DeleteAlbum(int albumId) {
    FormBody body;
    body.Field("user", UserField())
        .Field("org_inn", OrgField())
        .Field("delalbum_id", QString::number(albumId));
    const QString reply = Post(QStringLiteral("/fp.php"), body);
    if (reply == QLatin1String("ok"))
        return true;
    return TTransferResult::Failed(QStringLiteral("Удаление альбома завершилось неудачей:\r\n\r\n") +
                                   hex2str(reply));
}

TTransferResult UploadReceipts(const QString& path) {
    // No MaxUploadSize check is made, so an archive of any size is sent; a missing file gives size
    // 0, and File then throws.
    const qint64 size = GetFileSize(path);
    ProgressReset reset;
    ProgressStart(size);
    FormBody body;
    body.Field("user", UserField())
        .Field("org_inn", OrgField())
        .Field("fname", QStringLiteral("receipts"))
        .Field("fsize", QString::number(size))
        .File(path);
    const QString reply = Post(QStringLiteral("/fp.php"), body);
    if (reply == QLatin1String("ok"))
        return TTransferResult::Done(Format(QStringLiteral("Передача файла завершена:\r\n%s, %s байт"),
                                            {QFileInfo(path).fileName(), QLocale().toString(size)}));
    return TTransferResult::Failed(QStringLiteral("Передача файла заверщилась неудачей:\r\n\r\n") +
                                   hex2str(reply));
}

// For an organization field "7701", album 5 and GUID "g", this gives portalAddress +
// "/orgs_files/7701/photos/5/g_t.jpg".
QString PhotoThumbUrl(int albumId, const QString& guid) {
    return link().portalAddress +
           Format(QStringLiteral("/orgs_files/%s/photos/%d/%s_t.jpg"), {OrgField(), albumId, guid});
}

void FetchPhotoThumb(int albumId, const QString& guid, QImage& target, const QImage& placeholder) {
    // The placeholder goes in first, so every early return or failure leaves it there.
    target = placeholder;
    // This GET neither checks nor sets Post's one-transfer flag and moves no progress bar.
    if (!link().http)
        return;
    std::unique_ptr<QNetworkReply> reply(
        link().http->get(QNetworkRequest(QUrl(PhotoThumbUrl(albumId, guid)))));
    try {
        QImage picture;
        // Empty or non-JPEG data fails to load and keeps the placeholder; the catch takes only
        // EDomarixError, which is what WaitForReply throws.
        if (picture.loadFromData(WaitForReply(reply.get()), "JPEG") && !picture.isNull())
            target = picture;
    } catch (const EDomarixError&) {
        // A preview that cannot be read shows the placeholder.
    }
}
