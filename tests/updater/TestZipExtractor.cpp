/*
 * Checks ZipExtractor against archives built on the spot with makeZip or zipBytes: ordinary
 * unpacking, refusal of whole archives whose names leave the target folder or name one file twice,
 * damaged or unwritable entries, a limit on the unpacked size, and the move-aside replacement of
 * files still in use. Results are read from the signals fileExtracted, entryRefused, fileFailed
 * and sizeLimitExceeded, caught with QSignalSpy, and from writtenPaths and the files left on disk.
 * An archive refused as a whole leaves no file behind, whereas a failing entry fails the result
 * while the other entries are still written.
 */
#include "FileAside.h"
#include "TestFiles.h"
#include "ZipExtractor.h"
#include "ZipMaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Entries = QList<QPair<QString, QByteArray>>;

} // namespace

// Registers the entry list as a meta type so that QTest::addColumn and QFETCH can carry it as a
// data column.
Q_DECLARE_METATYPE(Entries)

class TestZipExtractor : public QObject {
    Q_OBJECT
private slots:
    void unpacksIntoFolder();
    void refusesEscapingEntries_data();
    void refusesEscapingEntries();
    void unreadableArchive();
    void entryNames_data();
    void entryNames();
    void refusesDuplicateNames_data();
    void refusesDuplicateNames();
    void failedFileFailsTheArchive();
    void damagedDataIsNotWritten();
    void sizeLimit();
    void replacesRunningProgramMovingItAside();
    void asideNames();
};

void TestZipExtractor::unpacksIntoFolder() {
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // A file already in place is overwritten by the archive's entry of the same name.
    QFile old(folder + "/Domarix.exe");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old version");
    old.close();

    const QString archive = work.filePath("release.zip");
    // 'lib/' is a folder entry and brings no fileExtracted signal; 'doc/' has no entry of its own
    // and is still made for its file.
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
    // Signals come in archive order and for files only.
    QCOMPARE(names, (QStringList{"Domarix.exe", "lib/core.dll", "doc/readme.txt"}));
    QCOMPARE(readFile(folder + "/Domarix.exe"), QByteArray("new version"));
    QCOMPARE(readFile(folder + "/lib/core.dll"), QByteArray(200000, 'c'));
    QCOMPARE(readFile(folder + "/doc/readme.txt"), QByteArray("read me"));
}

void TestZipExtractor::refusesEscapingEntries_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("refused");

    // Each row pairs an archive with the names expected from entryRefused, in archive order; the
    // bad name comes first in some rows and last in others, so the refusal can't depend on
    // position.
    QTest::newRow("parent") << Entries{{"good.txt", "g"}, {"../evil", "e"}} << QStringList{"../evil"};
    QTest::newRow("parent deeper") << Entries{{"lib/../../evil", "e"}, {"good.txt", "g"}}
                                   << QStringList{"lib/../../evil"};
    // Backslashes count as separators, so '..\\evil' leaves the folder as well.
    QTest::newRow("backslashes") << Entries{{"good.txt", "g"}, {"..\\evil", "e"}} << QStringList{"..\\evil"};
    QTest::newRow("absolute") << Entries{{"good.txt", "g"}, {"/tmp/updater-test-evil", "e"}}
                              << QStringList{"/tmp/updater-test-evil"};
    // A drive-letter name is refused on this platform too, where no drives exist.
    QTest::newRow("drive letter") << Entries{{"C:/evil.exe", "e"}, {"good.txt", "g"}}
                                  << QStringList{"C:/evil.exe"};
    // Every bad name is reported, not just the first, before the archive is refused.
    QTest::newRow("two bad ones") << Entries{{"../a", "e"}, {"good.txt", "g"}, {"/b", "e"}}
                                  << QStringList{"../a", "/b"};
}

// An archive with a name that leaves the folder is refused as a whole: nothing is written,
// neither outside the folder nor inside it.
void TestZipExtractor::refusesEscapingEntries() {
    QFETCH(Entries, entries);
    QFETCH(QStringList, refused);

    QTemporaryDir work;
    // The target is two levels deep, so a name climbing out of it would still land inside the work
    // folder, where filesBelow would find it.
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
    // filesBelow lists files only, so the empty 'program/bin' folder doesn't show and the archive
    // must be the only file anywhere below the work folder.
    QCOMPARE(filesBelow(work.path()), QStringList{"evil.zip"});
    QVERIFY(!QFile::exists("/tmp/updater-test-evil"));
}

void TestZipExtractor::unreadableArchive() {
    QTemporaryDir work;
    const QString archive = work.filePath("broken.zip");
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Starts with the ZIP signature letters, yet it is no archive.
    file.write("PK this is not an archive");
    file.close();
    ZipExtractor extractor;
    QVERIFY(!extractor.extract(archive, work.path()));
    // A missing archive is refused the same way; neither attempt writes anything.
    QVERIFY(!extractor.extract(work.filePath("missing.zip"), work.path()));
    QCOMPARE(filesBelow(work.path()), QStringList{"broken.zip"});
}

void TestZipExtractor::entryNames_data() {
    QTest::addColumn<int>("names");
    // The enum travels through the data column as an int and is turned back into ZipNames for
    // makeZip.
    QTest::newRow("code page 866 without the Unicode flag") << int(ZipNames::Cp866);
    QTest::newRow("UTF-8 with the Unicode flag") << int(ZipNames::Utf8);
}

// Cyrillic names of the same length: read in the wrong code page they come out garbled and equal.
void TestZipExtractor::entryNames() {
    QFETCH(int, names);
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString archive = work.filePath("release.zip");
    // Had the names been misdecoded, the two equal-length ones would collide and be refused as
    // duplicates, so success shows each was read in its own encoding; the nested name also makes a
    // folder with a non-ASCII name.
    QVERIFY(makeZip(archive, {{"Акт.txt", "act"}, {"Лог.txt", "log"}, {"Справка/Ёлка.txt", "tree"}},
                    ZipNames(names)));
    ZipExtractor extractor;
    QSignalSpy extracted(&extractor, &ZipExtractor::fileExtracted);
    QVERIFY(extractor.extract(archive, folder));
    QCOMPARE(extracted.count(), 3);
    // The reported name is checked as well, not just the file on disk.
    QCOMPARE(extracted.at(0).at(0).toString(), QString("Акт.txt"));
    QCOMPARE(filesBelow(folder), (QStringList{"Акт.txt", "Лог.txt", "Справка/Ёлка.txt"}));
    QCOMPARE(readFile(folder + "/Акт.txt"), QByteArray("act"));
    QCOMPARE(readFile(folder + "/Лог.txt"), QByteArray("log"));
}

void TestZipExtractor::refusesDuplicateNames_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("refused");
    // The second entry is the one reported; names match regardless of letter case (Cyrillic
    // included), with '\\' read as '/' and '.' parts dropped.
    QTest::newRow("same name") << Entries{{"setup.exe", "a"}, {"setup.exe", "b"}} << "setup.exe";
    QTest::newRow("letter case") << Entries{{"Setup.exe", "a"}, {"setup.EXE", "b"}} << "setup.EXE";
    QTest::newRow("Cyrillic letter case") << Entries{{"Акт.txt", "a"}, {"АКТ.txt", "b"}} << "АКТ.txt";
    QTest::newRow("other separator") << Entries{{"lib/core.dll", "a"}, {"lib\\core.dll", "b"}}
                                     << "lib\\core.dll";
    QTest::newRow("dot part") << Entries{{"lib/core.dll", "a"}, {"lib/./core.dll", "b"}} << "lib/./core.dll";
}

// Two entries for one file would overwrite each other: the archive is refused as a whole.
void TestZipExtractor::refusesDuplicateNames() {
    QFETCH(Entries, entries);
    QFETCH(QString, refused);
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString archive = work.filePath("twice.zip");
    QVERIFY(makeZip(archive, entries, ZipNames::Utf8));
    ZipExtractor extractor;
    QSignalSpy refusedSpy(&extractor, &ZipExtractor::entryRefused);
    QVERIFY(!extractor.extract(archive, folder));
    QCOMPARE(refusedSpy.count(), 1);
    QCOMPARE(refusedSpy.at(0).at(0).toString(), refused);
    // Not even the first of the two entries gets written.
    QCOMPARE(filesBelow(folder), QStringList());
}

// A file that can't be written (a folder stands in its place) makes the whole unpacking fail,
// though the other files are unpacked and reported.
void TestZipExtractor::failedFileFailsTheArchive() {
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    // A folder named core.dll stands where that file would go, so writing it can't succeed.
    QVERIFY(QDir().mkpath(folder + "/core.dll"));
    const QString archive = work.filePath("release.zip");
    QVERIFY(makeZip(archive, {{"setup.exe", "setup"}, {"core.dll", "core"}}));
    ZipExtractor extractor;
    QSignalSpy failed(&extractor, &ZipExtractor::fileFailed);
    QVERIFY(!extractor.extract(archive, folder));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("core.dll"));
    // writtenPaths holds the full paths of the files that were written, here only setup.exe.
    QCOMPARE(extractor.writtenPaths(), QStringList{folder + "/setup.exe"});
}

// An entry whose data was damaged on the way (it no longer inflates, or fails its checksum) leaves
// the file it would replace as it was; the other entries are still unpacked.
void TestZipExtractor::damagedDataIsNotWritten() {
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    QFile old(folder + "/big.txt");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QByteArray big;
    for (int i = 0; i < 5000; ++i)
        big += QByteArray::number(i) + " строка\n";
    // 'big.txt' is 7 bytes, so its data starts at offset 37; the bytes at 42 and 77 are XORed with
    // 0x55 below.
    QByteArray bytes = zipBytes({{"big.txt", big}, {"small.txt", "small"}});
    // The first entry's data starts after its local header (30 bytes and the name).
    for (int offset : {30 + 7 + 5, 30 + 7 + 40})
        bytes[offset] = char(bytes[offset] ^ 0x55);
    const QString archive = work.filePath("release.zip");
    QFile file(archive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ZipExtractor extractor;
    QSignalSpy failed(&extractor, &ZipExtractor::fileFailed);
    QVERIFY(!extractor.extract(archive, folder));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString("big.txt"));
    // The old file still holds its old contents, since the damaged entry never replaced it.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(extractor.writtenPaths(), QStringList{folder + "/small.txt"});
}

void TestZipExtractor::sizeLimit() {
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    const QString archive = work.filePath("bomb.zip");
    // Compresses to a few hundred bytes.
    QVERIFY(makeZip(archive, {{"a.bin", QByteArray(600, 'a')}, {"b.bin", QByteArray(600, 'b')}}));

    // The entries add up to 1200 unpacked bytes, each one under 1000: a limit of 1000 is exceeded
    // only by the total, and a limit of 1200 is met exactly and passes.
    ZipExtractor limited;
    limited.setSizeLimit(1000);
    QSignalSpy exceeded(&limited, &ZipExtractor::sizeLimitExceeded);
    QVERIFY(!limited.extract(archive, folder));
    // Exceeding the limit is reported once, and nothing is written.
    QCOMPARE(exceeded.count(), 1);
    QCOMPARE(filesBelow(folder), QStringList());

    ZipExtractor enough;
    enough.setSizeLimit(1200);
    QVERIFY(enough.extract(archive, folder));
    QCOMPARE(filesBelow(folder), (QStringList{"a.bin", "b.bin"}));
}

// The way files in use are replaced on Windows, driven here: the old file is moved aside, the new
// one takes its name, the aside file is removed where it can be, and what earlier updates left
// aside is cleaned up first.
void TestZipExtractor::replacesRunningProgramMovingItAside() {
    QTemporaryDir work;
    const QString folder = work.filePath("program");
    QVERIFY(QDir().mkpath(folder + "/lib"));
    // A copy of /bin/sleep, named like an archive entry, plays the running program.
    const QString relay = folder + "/Ferrolink.exe";
    QVERIFY(QFile::copy("/bin/sleep", relay));
    QProcess running;
    running.start(relay, {"60"});
    QVERIFY(running.waitForStarted());
    // Leftovers of earlier updates, one of them with a numbered suffix; both have to be gone
    // afterwards.
    for (const char* leftover : {"Domarix.exe.~old", "lib/core.dll.~old3"}) {
        QFile file(folder + "/" + QString::fromLatin1(leftover));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile oldCore(folder + "/lib/core.dll");
    QVERIFY(oldCore.open(QIODevice::WriteOnly));
    oldCore.write("old core");
    oldCore.close();
    QVERIFY(oldCore.open(QIODevice::ReadOnly)); // held open, as a loaded library is

    const QString archive = work.filePath("release.zip");
    QVERIFY(makeZip(archive, {{"Ferrolink.exe", "new relay"}, {"lib/core.dll", "new core"}}));
    ZipExtractor extractor;
    // With move aside on, each existing file is renamed out of the way before the new one is
    // written under its name.
    extractor.setMoveAside(true);
    QVERIFY(extractor.extract(archive, folder));

    QCOMPARE(readFile(relay), QByteArray("new relay"));
    QCOMPARE(readFile(folder + "/lib/core.dll"), QByteArray("new core"));
    // The open handle still reads the old contents, so the old file was moved rather than
    // overwritten.
    QCOMPARE(oldCore.readAll(), QByteArray("old core"));
    QCOMPARE(running.state(), QProcess::Running);
    // No aside files remain, neither the old leftovers nor those made in this run.
    QCOMPARE(filesBelow(folder), (QStringList{"Ferrolink.exe", "lib/core.dll"}));
    running.kill();
    running.waitForFinished();
}

void TestZipExtractor::asideNames() {
    QTemporaryDir work;
    const QString path = work.filePath("core.dll");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A first aside name that is taken (and can't be removed: a folder) leads to the next one.
    QVERIFY(QDir().mkpath(path + ".~old"));
    // With '.~old' taken, the next numbered name, '.~old2', is used.
    QCOMPARE(moveAside(path), path + ".~old2");
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(isLeftAside("core.dll.~old2"));
    // isLeftAside accepts '.~old' with or without a number, but not a longer suffix such as
    // '.~older'.
    QVERIFY(isLeftAside("core.dll.~old"));
    QVERIFY(!isLeftAside("core.dll"));
    QVERIFY(!isLeftAside("notes.~older"));
    // The moved file is removed; the folder 'core.dll.~old' is no file, so it doesn't appear in
    // filesBelow.
    QCOMPARE(removeLeftAside(work.path()), 0);
    QCOMPARE(filesBelow(work.path()), QStringList());
    // A file that doesn't exist can't be moved aside, and an empty path comes back.
    QCOMPARE(moveAside(work.filePath("absent.dll")), QString());
}

QTEST_GUILESS_MAIN(TestZipExtractor)
#include "TestZipExtractor.moc"
