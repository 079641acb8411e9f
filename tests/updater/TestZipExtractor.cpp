#include "TestFiles.h"
#include "ZipExtractor.h"
#include "ZipMaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

} // namespace

Q_DECLARE_METATYPE(Entries)

class TestZipExtractor : public QObject {
    Q_OBJECT
private slots:
    void unpacksIntoFolder();
    void refusesEscapingEntries_data();
    void refusesEscapingEntries();
    void unreadableArchive();
};

void TestZipExtractor::unpacksIntoFolder() {
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    QFile old(folder + "/Domarix.exe");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old version");
    old.close();

    const QString archive = work.filePath("release.zip");
    QVERIFY(makeZip(archive, {{"Domarix.exe", "new version"},
                              {"lib/", QByteArray()},
                              {"lib/core.dll", QByteArray(200000, 'c')},
                              {"doc/readme.txt", "read me"}}));
    ZipExtractor extractor;
    QSignalSpy extracted(&extractor, &ZipExtractor::fileExtracted);
    QVERIFY(extractor.extract(archive, folder));

    QStringList names;
    for (const auto& arguments : extracted)
        names.append(arguments.at(0).toString());
    QCOMPARE(names, (QStringList{"Domarix.exe", "lib/core.dll", "doc/readme.txt"}));
    QCOMPARE(readFile(folder + "/Domarix.exe"), QByteArray("new version"));
    QCOMPARE(readFile(folder + "/lib/core.dll"), QByteArray(200000, 'c'));
    QCOMPARE(readFile(folder + "/doc/readme.txt"), QByteArray("read me"));
}

void TestZipExtractor::refusesEscapingEntries_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("parent") << Entries{{"good.txt", "g"}, {"../evil", "e"}} << QStringList{"../evil"};
    QTest::newRow("parent deeper") << Entries{{"lib/../../evil", "e"}, {"good.txt", "g"}}
                                   << QStringList{"lib/../../evil"};
    QTest::newRow("backslashes") << Entries{{"good.txt", "g"}, {"..\\evil", "e"}} << QStringList{"..\\evil"};
    QTest::newRow("absolute") << Entries{{"good.txt", "g"}, {"/tmp/updater-test-evil", "e"}}
                              << QStringList{"/tmp/updater-test-evil"};
    QTest::newRow("drive letter") << Entries{{"C:/evil.exe", "e"}, {"good.txt", "g"}}
                                  << QStringList{"C:/evil.exe"};
    QTest::newRow("two bad ones") << Entries{{"../a", "e"}, {"good.txt", "g"}, {"/b", "e"}}
                                  << QStringList{"../a", "/b"};
}

// An archive with a name that leaves the folder is refused as a whole: nothing is written,
// neither outside the folder nor inside it.
void TestZipExtractor::refusesEscapingEntries() {
    QFETCH(Entries, entries);
    QFETCH(QStringList, refused);

    QTemporaryDir work;
    const QString folder = work.filePath("program/bin");
    QVERIFY(QDir().mkpath(folder));
    const QString archive = work.filePath("evil.zip");
    QVERIFY(makeZip(archive, entries));

    ZipExtractor extractor;
    QSignalSpy refusedSpy(&extractor, &ZipExtractor::entryRefused);
    QSignalSpy extracted(&extractor, &ZipExtractor::fileExtracted);
    QVERIFY(!extractor.extract(archive, folder));

    QStringList names;
    for (const auto& arguments : refusedSpy)
        names.append(arguments.at(0).toString());
    QCOMPARE(names, refused);
    QCOMPARE(extracted.count(), 0);
    QCOMPARE(filesBelow(work.path()), QStringList{"evil.zip"});
    QVERIFY(!QFile::exists("/tmp/updater-test-evil"));
}

void TestZipExtractor::unreadableArchive() {
    QTemporaryDir work;
    const QString archive = work.filePath("broken.zip");
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK this is not an archive");
    file.close();
    ZipExtractor extractor;
    QVERIFY(!extractor.extract(archive, work.path()));
    QVERIFY(!extractor.extract(work.filePath("missing.zip"), work.path()));
    QCOMPARE(filesBelow(work.path()), QStringList{"broken.zip"});
}

QTEST_GUILESS_MAIN(TestZipExtractor)
#include "TestZipExtractor.moc"
