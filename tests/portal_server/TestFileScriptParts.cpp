// The pieces of the portal's file scripts: the multipart body as the client sends it and the checks
// of names and numbers before they become paths.
#include "FileArea.h"
#include "MultipartForm.h"
#include "ServerLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Each private slot is a test that QTest runs in the order declared, and each slot ending in _data
// supplies the rows for the slot of the same name without that suffix.
class TestFileScriptParts : public QObject {
    Q_OBJECT
private slots:
    void quotedPrintable_data();
    void quotedPrintable();
    void partsInOrder();
    void invalidBodies_data();
    void invalidBodies();
    void pathNames_data();
    void pathNames();
    void logLines();
    void writesRefuseLinks();
};

// The last two rows cover edge cases. A "=" before CR LF is a soft break, so "ab=\r\ncd" joins to
// "abcd". "=Z" is not two hex digits and the final "=" has nothing after it, so both are expected
// to pass through unchanged.
void TestFileScriptParts::quotedPrintable_data() {
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("plain") << QByteArray("abc 12") << QByteArray("abc 12");
    QTest::newRow("utf-8 escapes") << QByteArray("=D0=94=D0=B2=D0=BE=D1=80") << QString("Двор").toUtf8();
    QTest::newRow("soft break") << QByteArray("ab=\r\ncd") << QByteArray("abcd");
    QTest::newRow("equals") << QByteArray("a=3Db") << QByteArray("a=b");
    QTest::newRow("broken escape kept") << QByteArray("a=Zb=") << QByteArray("a=Zb=");
}

void TestFileScriptParts::quotedPrintable() {
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, decoded);
    // Byte arrays are compared rather than strings, so the decoder must return the raw decoded
    // bytes, and the caller decides how to read them as text.
    QCOMPARE(MultipartForm::decodeQuotedPrintable(encoded), decoded);
}

void TestFileScriptParts::partsInOrder() {
    // The explicit length of 27 keeps the NUL byte and the "bytes" after it, which a plain
    // C-string constructor would cut off. The content also holds "--notboundary" after a line
    // break, so only the exact "--XyZ" delimiter may end the part.
    const QByteArray file("line\r\n--notboundary\r\n\0bytes", 27);
    const QByteArray body =
        "--XyZ\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: quoted-printable\r\n"
        "Content-Disposition: form-data; name=\"photo_note\"\r\n\r\n=D0=AF=20\r\n"
        "--XyZ\r\nContent-Type: multipart/form-data\r\nContent-Transfer-Encoding: binary\r\n"
        "Content-Disposition: form-data; name=\"sfile\"; filename=\"a b.jpg\"\r\n\r\n" +
        file + "\r\n--XyZ--\r\n";
    // The boundary is quoted in the content type, so the parser has to strip the quotes before it
    // searches the body for "--XyZ".
    const MultipartForm form("multipart/form-data; boundary=\"XyZ\"", body);
    QVERIFY(form.isValid());
    QCOMPARE(form.parts().size(), 2);
    // The trailing "=20" escape gives the space that is kept at the end of the value, while the CR
    // LF before the next delimiter is not part of the value.
    QCOMPARE(form.text("photo_note"), QStringLiteral("Я "));
    QVERIFY(!form.part("photo_note")->isFile);
    // The content is compared byte for byte, so the CR LF that precedes "--XyZ--" must be counted
    // as part of the delimiter and not as part of the file.
    QCOMPARE(form.part("sfile")->content, file);
    QCOMPARE(form.part("sfile")->fileName, QStringLiteral("a b.jpg"));
    QVERIFY(form.part("sfile")->isFile);
}

// Each row is one body that MultipartForm must reject: the media type is not multipart, there is
// no boundary parameter, a part never reaches a delimiter, or a part has no name in its
// Content-Disposition.
void TestFileScriptParts::invalidBodies_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not multipart") << QByteArray("application/x-www-form-urlencoded") << QByteArray("a=b");
    QTest::newRow("no boundary") << QByteArray("multipart/form-data") << QByteArray("--\r\n");
    QTest::newRow("unterminated part")
        << QByteArray("multipart/form-data; boundary=B")
        << QByteArray("--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue");
    QTest::newRow("part without name") << QByteArray("multipart/form-data; boundary=B")
                                       << QByteArray("--B\r\nContent-Type: text/plain\r\n\r\nv\r\n--B--");
}

void TestFileScriptParts::invalidBodies() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QVERIFY(!MultipartForm(contentType, body).isValid());
}

// Each row states which of the four checks accept the string. The rows expect INNs of 10 and 12
// digits but not 11. A doc name is g, then a dot, then one extension that may be empty or
// non-Latin but has no further dot or slash. "0" is an album id, and "-1" and ".." are not.
void TestFileScriptParts::pathNames_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inn");
    QTest::addColumn<bool>("guid");
    QTest::addColumn<bool>("doc");
    QTest::addColumn<bool>("album");
    const QString g = QStringLiteral("0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D");
    QTest::newRow("inn 10") << QStringLiteral("0276412185") << true << false << false << false;
    QTest::newRow("inn 12") << QStringLiteral("770123456789") << true << false << false << false;
    QTest::newRow("inn 11") << QStringLiteral("77012345678") << false << false << false << false;
    QTest::newRow("guid") << g << false << true << false << false;
    QTest::newRow("doc") << g + QStringLiteral(".pdf") << false << false << true << false;
    QTest::newRow("doc without ext") << g + u'.' << false << false << true << false;
    QTest::newRow("doc cyrillic ext") << g + QStringLiteral(".док") << false << false << true << false;
    QTest::newRow("doc two dots") << g + QStringLiteral(".tar.gz") << false << false << false << false;
    QTest::newRow("doc slash") << g + QStringLiteral(".p/df") << false << false << false << false;
    // A leading "../" must fail every check, so a name taken from a request cannot reach a folder
    // above its own.
    QTest::newRow("doc parent") << QStringLiteral("../") + g + QStringLiteral(".pdf") << false << false
                                << false << false;
    QTest::newRow("album 0") << QStringLiteral("0") << false << false << false << true;
    QTest::newRow("album negative") << QStringLiteral("-1") << false << false << false << false;
    QTest::newRow("album dots") << QStringLiteral("..") << false << false << false << false;
    // A line break at the end is not part of a name.
    QTest::newRow("inn and line break") << QStringLiteral("0276412185\n") << false << false << false << false;
    QTest::newRow("guid and line break") << g + u'\n' << false << false << false << false;
    QTest::newRow("album and line break") << QStringLiteral("7\n") << false << false << false << false;
}

void TestFileScriptParts::pathNames() {
    QFETCH(QString, text);
    QFETCH(bool, inn);
    QFETCH(bool, guid);
    QFETCH(bool, doc);
    QFETCH(bool, album);
    // All four checks run on every row, so each row also asserts that the other three checks
    // reject the string.
    QCOMPARE(filearea::isInn(text), inn);
    QCOMPARE(filearea::isGuid(text), guid);
    QCOMPARE(filearea::isDocName(text), doc);
    QCOMPARE(filearea::isAlbumId(text), album);
}

// Values from requests never start a log line of their own.
void TestFileScriptParts::logLines() {
    // CR and LF come out as the literal text "\x0d\x0a", so the forged date stays on the same log
    // line as the path.
    QCOMPARE(loggableText(QStringLiteral("/fm.php\r\n2026-01-01 forged")),
             QStringLiteral("/fm.php\\x0d\\x0a2026-01-01 forged"));
    // A backslash already present in the input is doubled. Otherwise input holding "\x0a" would
    // read the same in the log as an escaped real line feed.
    QCOMPARE(loggableText(QStringLiteral("a\\x0a")), QStringLiteral("a\\\\x0a"));
    QCOMPARE(loggableText(QStringLiteral("Сервер ok")), QStringLiteral("Сервер ok"));
}

// Nothing is written through a link planted in the file area.
void TestFileScriptParts::writesRefuseLinks() {
    QTemporaryDir area;
    QTemporaryDir outside;
    PortalConfig config;
    config.filesDir = area.path();
    // The parent of the documents folder is created, and the documents folder itself is then made
    // a symbolic link to a directory outside the file area.
    const QString docs = filearea::docsDir(config, QStringLiteral("3519796527"));
    QVERIFY(QDir().mkpath(QFileInfo(docs).path()));
    QVERIFY(QFile::link(outside.path(), docs));
    const QString target = QDir(docs).filePath(QStringLiteral("11111111-2222-3333-4444-555555555555.pdf"));
    // The target file does not exist yet, so linkOnPath has to find the link among the folders on
    // the way to the target.
    QVERIFY(filearea::linkOnPath(config, target));
    QVERIFY(!filearea::writeFile(config, target, "data"));
    // Besides writeFile returning false, the outside directory must stay empty, which shows that
    // no file got through the link.
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList());
    // This path is in the same area but has no link on its way, so the check is false and the
    // write succeeds. That shows the refusal above comes from the link.
    const QString plain = filearea::albumDir(config, QStringLiteral("3519796527"), QStringLiteral("1")) +
                          QStringLiteral("/x.jpg");
    QVERIFY(!filearea::linkOnPath(config, plain));
    QVERIFY(filearea::writeFile(config, plain, "data"));
}

// This macro supplies main with a non-GUI application object. The moc include that follows is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFileScriptParts)
#include "TestFileScriptParts.moc"
