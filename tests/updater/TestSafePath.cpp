/*
 * Tests isSafeRelativeName and resolveInside. A table marks each name as accepted or refused, and
 * each row also requires resolveInside to return an empty path for exactly the refused names. Two
 * more tests check the path that resolveInside builds, and check that a symbolic link already in
 * the folder cannot lead a write outside it.
 */
#include "SafePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSafePath : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void resolvesBelowFolder();
    void linkOutOfFolderRefused();
};

void TestSafePath::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");

    QTest::newRow("plain file") << "Domarix_1.0.5.0_setup.exe" << true;
    QTest::newRow("subfolder") << "lib/core.dll" << true;
    // A trailing slash and a leading ./ component are accepted, while any .. component is refused.
    QTest::newRow("folder entry") << "lib/" << true;
    QTest::newRow("dot folder") << "./setup.exe" << true;
    QTest::newRow("dots inside a name") << "a..b.exe" << true;
    // Empty names, the folder itself and every rooted, drive or drive-relative form are refused,
    // because none of them names something below the folder.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("parent first") << "../evil" << false;
    QTest::newRow("parent inside") << "lib/../../evil" << false;
    QTest::newRow("parent even when it stays inside") << "lib/../setup.exe" << false;
    QTest::newRow("backslash parent") << "..\\evil" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash root") << "\\Windows\\evil.exe" << false;
    QTest::newRow("drive letter") << "C:/Windows/evil.exe" << false;
    QTest::newRow("drive relative") << "c:evil.exe" << false;
    QTest::newRow("the folder itself") << "." << false;
    QTest::newRow("control character") << QStringLiteral("a\nb") << false;

    // Names Windows treats specially, refused on every platform.
    QTest::newRow("CON") << "CON" << false;
    QTest::newRow("con in lower case") << "con" << false;
    QTest::newRow("PRN with extension") << "PRN.txt" << false;
    QTest::newRow("AUX in a subfolder") << "lib/aux.dll" << false;
    QTest::newRow("NUL as a folder") << "nul/setup.exe" << false;
    QTest::newRow("NUL with two extensions") << "Nul.tar.gz" << false;
    QTest::newRow("COM1") << "COM1" << false;
    QTest::newRow("COM9 with extension") << "com9.log" << false;
    QTest::newRow("LPT1") << "LPT1" << false;
    QTest::newRow("LPT9 behind a backslash") << "docs\\lpt9.txt" << false;
    // The superscript digit counts like 1–9, so COM¹ is refused, while COM0 and COM10 further down
    // are accepted.
    QTest::newRow("COM superscript one") << QStringLiteral("COM\u00B9") << false;
    // Windows strips blanks and dots from the end of a name part. That would turn "CON .txt" into
    // the device and "setup.exe." into another file, so both forms are refused.
    QTest::newRow("device name, blank before extension") << "CON .txt" << false;
    // A colon anywhere but the drive position is refused; on NTFS it would name an alternate data
    // stream.
    QTest::newRow("colon after the drive position") << "setup.exe:stream" << false;
    QTest::newRow("colon in a subfolder") << "lib/a:b.dll" << false;
    QTest::newRow("trailing dot") << "setup.exe." << false;
    QTest::newRow("trailing space") << "setup.exe " << false;
    QTest::newRow("folder with trailing dot") << "lib./core.dll" << false;
    QTest::newRow("folder with trailing space") << "lib /core.dll" << false;
    QTest::newRow("console input") << "CONIN$" << false;
    QTest::newRow("console output, lower case, extension") << "lib/conout$.txt" << false;
    QTest::newRow("less than") << "a<b.txt" << false;
    QTest::newRow("greater than in a folder") << "lib>/core.dll" << false;
    QTest::newRow("double quote") << "\"setup\".exe" << false;
    QTest::newRow("pipe") << "a|b.dll" << false;
    QTest::newRow("question mark") << "setup?.exe" << false;
    QTest::newRow("asterisk") << "*.dll" << false;
    // The accepted rows mark the edges of the device check. It looks at the part of each component
    // before its first dot, and that part must equal a device name exactly. Longer names, other
    // digits and device names after the dot all pass.
    QTest::newRow("CONIN without the dollar is a plain name") << "conin.txt" << true;
    QTest::newRow("dollar in a plain name") << "price$.txt" << true;
    QTest::newRow("COM0 is a plain name") << "COM0" << true;
    QTest::newRow("COM10 is a plain name") << "COM10.txt" << true;
    QTest::newRow("LPT alone is a plain name") << "LPT.txt" << true;
    QTest::newRow("device name inside a longer name") << "console.exe" << true;
    QTest::newRow("device name after the first dot") << "setup.con" << true;
    // A component may begin with a blank or a dot; only its end is checked for them.
    QTest::newRow("leading blank and dot") << " .config/a.txt" << true;
}

void TestSafePath::names() {
    QFETCH(QString, name);
    QFETCH(bool, safe);
    // Every name is checked directly and through resolveInside, and both must agree.
    QCOMPARE(isSafeRelativeName(name), safe);
    QTemporaryDir dir;
    QCOMPARE(resolveInside(dir.path(), name).isEmpty(), !safe);
}

void TestSafePath::resolvesBelowFolder() {
    QTemporaryDir dir;
    // The trailing slash on the folder and the ./ in the name both vanish, so the result equals
    // QDir's plain join of the folder and the cleaned name.
    QCOMPARE(resolveInside(dir.path() + "/", "lib/core.dll"), QDir(dir.path()).filePath("lib/core.dll"));
    QCOMPARE(resolveInside(dir.path(), "./setup.exe"), QDir(dir.path()).filePath("setup.exe"));
}

// A link that already sits in the folder must not carry a write outside it.
void TestSafePath::linkOutOfFolderRefused() {
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut (.lnk) on Windows, which file names do not go through");
#endif
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QString folder = dir.filePath("program");
    QVERIFY(QDir().mkpath(folder));
    // lib points to another temporary folder, and setup.exe points to a file there that does not
    // exist yet. A path through either would reach outside the program folder.
    QVERIFY(QFile::link(outside.path(), folder + "/lib"));
    QVERIFY(QFile::link(outside.filePath("target.exe"), folder + "/setup.exe"));

    QVERIFY(resolveInside(folder, "lib/evil.exe").isEmpty());
    QVERIFY(resolveInside(folder, "setup.exe").isEmpty());
    // A name with no link in its way still resolves, which shows the refusals above come from the
    // links.
    QVERIFY(!resolveInside(folder, "other.exe").isEmpty());
}

QTEST_GUILESS_MAIN(TestSafePath)
#include "TestSafePath.moc"
