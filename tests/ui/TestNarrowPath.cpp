// Which name of the temporary folder the workbook library gets: calls that stand for a Windows
// machine (its ANSI code page and the volume's short names) with the real Windows-1251 table and a
// Latin-1 one.
#include "AnsiCodec.h"
#include "NarrowPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::optional<QByteArray> encode1251(const QString& text) {
    const QByteArray bytes = ToAnsi(text);
    if (FromAnsi(bytes) != text)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> encodeLatin1(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return std::nullopt;
    }
    return text.toLatin1();
}

} // namespace

class TestNarrowPath : public QObject {
    Q_OBJECT
private slots:
    void folderName_data() {
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QByteArray>("expected");
        const QString cyrillic = QStringLiteral("C:\\Users\\Иван\\AppData\\Local\\Temp");
        const QString shortCyrillic = QStringLiteral("C:\\Users\\9E2A~1\\AppData\\Local\\Temp");
        QTest::newRow("Latin letters: the name itself")
            << "1252"
            << "C:\\Users\\ivan\\AppData\\Local\\Temp"
            << "" << QByteArray("C:\\Users\\ivan\\AppData\\Local\\Temp");
        QTest::newRow("Cyrillic on a 1251 machine: the name itself")
            << "1251" << cyrillic << shortCyrillic << ToAnsi(cyrillic);
        QTest::newRow("Cyrillic on a 1252 machine: the short name")
            << "1252" << cyrillic << shortCyrillic << shortCyrillic.toLatin1();
        QTest::newRow("Cyrillic, no short names on the volume: none")
            << "1252" << cyrillic << "" << QByteArray();
        QTest::newRow("short name not in the code page either: none")
            << "1252" << cyrillic << QStringLiteral("C:\\Users\\ИВАН~1\\Temp") << QByteArray();
        QTest::newRow("no folder") << "1252"
                                   << ""
                                   << "" << QByteArray();
    }
    void folderName() {
        QFETCH(QString, codePage);
        QFETCH(QString, folder);
        QFETCH(QString, shortName);
        QFETCH(QByteArray, expected);
        NarrowPathCalls calls;
        calls.encode = codePage == "1251" ? encode1251 : encodeLatin1;
        QStringList asked;
        calls.shortName = [&](const QString& path) {
            asked.append(path);
            return shortName;
        };
        QCOMPARE(NarrowFolderName(folder, calls), expected);
        // The short name is looked up only when the name itself does not fit.
        if (!folder.isEmpty())
            QCOMPARE(asked.isEmpty(), !expected.isEmpty() && expected != shortName.toLatin1());
    }

    // The system's own calls: the name they give opens a file in a folder with Cyrillic letters by
    // the C library's narrow call, as libxlsxwriter opens its temporary files (on Windows whatever
    // the ANSI code page; elsewhere a file name is bytes, the UTF-8 name itself).
    void systemCallsOpenTheFolder() {
        QTemporaryDir base;
        QVERIFY(base.isValid());
        const QString folder = QDir::toNativeSeparators(base.filePath(QStringLiteral("Выгрузка Иванова")));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray narrow = NarrowFolderName(folder);
        QVERIFY2(!narrow.isEmpty(), "no narrow name for a folder with Cyrillic letters");
#ifdef Q_OS_WIN
        const QByteArray file = narrow + "\\probe.tmp";
        const int fd = _open(file.constData(), _O_CREAT | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        QCOMPARE(narrow, folder.toUtf8());
        const QByteArray file = narrow + "/probe.tmp";
        const int fd = ::open(file.constData(), O_CREAT | O_RDWR, 0600);
#endif
        QVERIFY2(fd != -1, file.constData());
#ifdef Q_OS_WIN
        _close(fd);
#else
        ::close(fd);
#endif
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("probe.tmp"))));
    }
};

QTEST_GUILESS_MAIN(TestNarrowPath)
#include "TestNarrowPath.moc"
