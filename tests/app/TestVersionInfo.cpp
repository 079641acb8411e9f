/*
 * Tests TVersionInfo, which reads named values from a block framed by a begin marker and an end
 * marker inside a file. The helpers build such blocks from records (a path, a NUL, four hex digits
 * of length, then the value), write them to temporary files, and turn the error thrown on the
 * first value read into its message. The tests cover the test program's own embedded block, the
 * program executable and its Windows resource script. They also cover a block in another language
 * and the malformed inputs behind each of the two error messages.
 */
#include "Errors.h"
#include "VersionInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The block's frame, spelled backwards in this file so that the test program's only forward copy
// is its own embedded block.
QByteArray marker(const char* reversed) {
    QByteArray m(reversed);
    std::reverse(m.begin(), m.end());
    return m;
}

QByteArray record(const QByteArray& path, const QByteArray& value) {
    // The length is the value's byte count in lowercase hex, padded with zeros to four digits. For
    // example, record("\\x", "ab") gives "\\x", a NUL, "0002", then "ab". Values of 65536 bytes or
    // more would give more than four digits.
    return path + '\0' + QByteArray::number(value.size(), 16).rightJustified(4, '0') + value;
}

QByteArray framed(const QByteArray& block) {
    // The bytes before and after the markers keep the block away from both ends of the file, so
    // the reader has to find it by its markers.
    return QByteArray("some leading bytes") +
           marker("\x01"
                  "NIGEB-OFNINOISREV-XMD\x7f") +
           block +
           marker("\x01"
                  "DNE-OFNINOISREV-XMD\x7f") +
           QByteArray("trailing");
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    // Returns an empty path when the file cannot be created. The QFile is closed and its data
    // flushed when it leaves scope, after its name has been taken.
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(content);
    return f.fileName();
}

// Reading ProductVersion makes TVersionInfo load its block, so any load error surfaces here. An
// empty result means nothing was thrown.
QString errorOf(TVersionInfo& info) {
    try {
        info.ProductVersion();
    } catch (const EDomarixError& e) {
        return e.message();
    }
    return {};
}

} // namespace

// Each private slot is a separate case, and errors runs once for each row of errors_data.
class TestVersionInfo : public QObject {
    Q_OBJECT
private slots:
    // A default TVersionInfo reads the running test program's file. GetValue reports a missing
    // path by returning false, and GetLocalValue gives an empty string for a missing name rather
    // than throwing.
    void ownExecutableCarriesTheVersion() {
        TVersionInfo info;
        QCOMPARE(info.FileName(), QCoreApplication::applicationFilePath());
        QCOMPARE(info.LangCharSet(), QStringLiteral("040904e4"));
        QCOMPARE(info.ProductVersion(), QStringLiteral("1.0.4.0"));
        QCOMPARE(info.property("ProductName").toString(), QStringLiteral("Domarix"));
        QByteArrayView translation;
        QVERIFY(info.GetValue(QStringLiteral("\\VarFileInfo\\Translation"), translation));
        QCOMPARE(translation.toByteArray(), QByteArray("\x09\x04\xe4\x04", 4));
        QVERIFY(!info.GetValue(QStringLiteral("\\StringFileInfo\\040904e4\\Nothing"), translation));
        QCOMPARE(info.GetLocalValue(QStringLiteral("Nothing")), QString());
    }

    void programFileCarriesTheVersion() {
        TVersionInfo info;
        // DOMARIX_EXECUTABLE is a path supplied by the build, so this reads the program's file
        // rather than the test's.
        info.SetFileName(QStringLiteral(DOMARIX_EXECUTABLE));
        QCOMPARE(info.ProductVersion(), QStringLiteral("1.0.4.0"));
    }

    // The Windows build carries the same values as a version resource, which TVersionInfo reads there.
    void windowsResourceHasTheSameValues() {
        QFile rc(QStringLiteral(DOMARIX_VERSION_RESOURCE));
        // The file's name goes into the failure message, so a missing resource script shows which
        // path was tried.
        QVERIFY2(rc.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(rc.fileName()));
        const QString text = QString::fromUtf8(rc.readAll());
        TVersionInfo info;
        info.SetFileName(QStringLiteral(DOMARIX_EXECUTABLE));
        // The language block name is the one TVersionInfo reports for the executable, so the
        // script and the embedded block must agree on it.
        QVERIFY(text.contains(QStringLiteral("BLOCK \"%1\"").arg(info.LangCharSet())));
        QVERIFY(text.contains(QStringLiteral("VALUE \"Translation\", 0x409, 1252")));
        QVERIFY(text.contains(QStringLiteral("FILEVERSION 1,0,4,0")));
        const QStringList names{QStringLiteral("CompanyName"),    QStringLiteral("FileDescription"),
                                QStringLiteral("FileVersion"),    QStringLiteral("InternalName"),
                                QStringLiteral("LegalCopyright"), QStringLiteral("OriginalFilename"),
                                QStringLiteral("ProductName"),    QStringLiteral("ProductVersion")};
        // Each value must be non-empty in the executable's block and must appear verbatim in the
        // script as VALUE "name", "value". A failure names the value that broke the check.
        for (const QString& name : names) {
            const QString value = info.GetLocalValue(name);
            QVERIFY2(!value.isEmpty(), qPrintable(name));
            QVERIFY2(text.contains(QStringLiteral("VALUE \"%1\", \"%2\"").arg(name, value)),
                     qPrintable(name));
        }
    }

    void otherLanguageAndValues() {
        QTemporaryDir dir;
        // The translation selects language block 041904e3, so the ProductVersion filed under
        // 040904e4 must be ignored. A name absent from the block, such as CompanyName, reads as an
        // empty string.
        const QString file =
            writeFile(dir, QStringLiteral("other.bin"),
                      framed(record("\\VarFileInfo\\Translation", QByteArray("\x19\x04\xe3\x04", 4)) +
                             record("\\StringFileInfo\\041904e3\\ProductVersion", "2.0") +
                             record("\\StringFileInfo\\040904e4\\ProductVersion", "wrong language")));
        TVersionInfo info;
        info.SetFileName(file);
        QCOMPARE(info.LangCharSet(), QStringLiteral("041904e3"));
        QCOMPARE(info.ProductVersion(), QStringLiteral("2.0"));
        QCOMPARE(info.CompanyName(), QString());

        // Choosing another file discards the loaded block.
        info.SetFileName(QStringLiteral(DOMARIX_EXECUTABLE));
        QCOMPARE(info.ProductVersion(), QStringLiteral("1.0.4.0"));
    }

    // Two messages are expected. The size message comes when no complete, non-empty framed block
    // is found or the file cannot be read. The broken message comes when a block exists but its
    // records or its translation cannot be used.
    void errors_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        const QString size = QStringLiteral("Error in detecting VersionInfo size!");
        const QString broken = QStringLiteral("Error in detecting VersionInfo!");
        const QByteArray translation =
            record("\\VarFileInfo\\Translation", QByteArray("\x09\x04\xe4\x04", 4));
        QTest::newRow("no block") << QByteArray("just a file") << size;
        // Only the begin marker is present, so the block has no end and counts as not found.
        QTest::newRow("no end marker") << marker("\x01"
                                                 "NIGEB-OFNINOISREV-XMD\x7f") +
                                              translation
                                       << size;
        QTest::newRow("empty block") << framed({}) << size;
        // The trailing record is a backslash, an x, a NUL, then "00ff" and "ab". It claims 255
        // bytes of value, but only 2 remain before the end marker.
        QTest::newRow("length beyond the block") << framed(translation + QByteArray("\\x\0"
                                                                                    "00ffab",
                                                                                    9))
                                                 << broken;
        // Here the length field is "zz01", which is not hexadecimal; the trailing "a" is the
        // value's only byte.
        QTest::newRow("length not hexadecimal") << framed(translation + QByteArray("\\x\0"
                                                                                   "zz01a",
                                                                                   8))
                                                << broken;
        // A block without a Translation record leaves no language block to look in.
        QTest::newRow("no translation")
            << framed(record("\\StringFileInfo\\040904e4\\ProductVersion", "1")) << broken;
        // A Translation value of two bytes is shorter than the four bytes the other cases use.
        QTest::newRow("short translation") << framed(record("\\VarFileInfo\\Translation", "ab")) << broken;
    }
    void errors() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        TVersionInfo info;
        // SetFileName runs outside errorOf's try, so it must not throw. Errors are expected only
        // when a value is first read.
        info.SetFileName(writeFile(dir, QStringLiteral("file.bin"), content));
        QCOMPARE(errorOf(info), error);
    }

    void missingFile() {
        TVersionInfo info;
        // A missing file gives the same message as a file without a block.
        info.SetFileName(QStringLiteral("/nonexistent/Domarix"));
        QCOMPARE(errorOf(info), QStringLiteral("Error in detecting VersionInfo size!"));
    }
};

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "TestVersionInfo.moc"
