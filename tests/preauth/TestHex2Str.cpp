// hex2str: the portal's hexadecimal error texts back to readable text.
#include "preauth.h"

#include <QTest>

// Each row gives an input and the exact text hex2str must return for it.
class TestHex2Str : public QObject {
    Q_OBJECT
private slots:
    void decodes_data();
    void decodes();
};

void TestHex2Str::decodes_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    const QString notFound = QStringLiteral("Сервер: файл не найден");
    // The hexadecimal form of the message's UTF-8 bytes, in lower case.
    const QString hex = QString::fromLatin1(notFound.toUtf8().toHex());
    QTest::newRow("cyrillic, lower-case digits") << hex << notFound;
    QTest::newRow("upper-case digits") << hex.toUpper() << notFound;
    // Leading blanks and a trailing CRLF must not stop the decoding.
    QTest::newRow("surrounding white space") << "  " + hex + "\r\n" << notFound;
    QTest::newRow("ascii") << "6f6b"
                           << "ok";
    // An encoded CR LF comes back as a real line break inside the text.
    QTest::newRow("line break inside the text") << "610d0a62"
                                                << "a\r\nb";
    QTest::newRow("empty") << ""
                           << "";
    // From this row on, input that is not a clean run of hex digit pairs comes back unchanged: an
    // odd digit count, letters outside the hex digits, a plain text reply, or a blank between the
    // digits.
    QTest::newRow("odd number of digits") << "6f6b6"
                                          << "6f6b6";
    QTest::newRow("not hexadecimal") << "ok"
                                     << "ok";
    QTest::newRow("plain text reply") << "Internal Server Error"
                                      << "Internal Server Error";
    QTest::newRow("digits with inner blank") << "6f 6b"
                                             << "6f 6b";
    // ff is not a valid UTF-8 byte, so it turns into one replacement character, and 41 still
    // decodes to A.
    QTest::newRow("bytes that are no UTF-8") << "ff41" << QString(QChar::ReplacementCharacter) + "A";
}

void TestHex2Str::decodes() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    // The comparison is exact, so any leftover white space or partial decoding fails the row.
    QCOMPARE(hex2str(input), output);
}

// A QCoreApplication is enough, since no widgets are used.
QTEST_GUILESS_MAIN(TestHex2Str)
#include "TestHex2Str.moc"
