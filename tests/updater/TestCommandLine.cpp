/*
 * A table-driven test of parseCommandLine. Each row gives the arguments after the program path and
 * the UpdaterOptions expected from them. The rows show that only lower-case options count, that a
 * missing or empty value is ignored, and that a later value replaces an earlier one. They also
 * show that only the first ten arguments are looked at as options, although the value of an option
 * in position 10 may come from position 11.
 */
#include "CommandLine.h"

#include <QTest>

namespace {

// Builds the expected options in one call; any field not given here keeps its UpdaterOptions
// default.
UpdaterOptions options(const QString& url, const QString& target, const QString& kill, const QString& open,
                       bool exitFlag, bool unzipFlag) {
    UpdaterOptions o;
    o.url = url;
    o.target = target;
    o.killName = kill;
    o.openFile = open;
    o.exitFlag = exitFlag;
    o.unzipFlag = unzipFlag;
    return o;
}

} // namespace

// Registers UpdaterOptions so that QTest::addColumn and QFETCH can carry it as row data.
Q_DECLARE_METATYPE(UpdaterOptions)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestCommandLine::parse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<UpdaterOptions>("expected");

    const QString url = QStringLiteral("http://h/Domarix_1.0.5.0_setup.exe");
    QTest::newRow("no arguments") << QStringList{} << UpdaterOptions{};
    QTest::newRow("the main program's call")
        << QStringList{"-u", url, "-e", "Domarix_1.0.5.0_setup.exe", "-x"}
        << options(url, {}, {}, "Domarix_1.0.5.0_setup.exe", true, false);
    QTest::newRow("every option") << QStringList{"-k", "Domarix", "-t", "a.zip", "-u",
                                                 url,  "-z",      "-e", "s.exe", "-x"}
                                  << options(url, "a.zip", "Domarix", "s.exe", true, true);
    QTest::newRow("upper case is no option") << QStringList{"-U", url, "-X", "-Z"} << UpdaterOptions{};
    QTest::newRow("missing value ignored") << QStringList{"-x", "-u"} << options({}, {}, {}, {}, true, false);
    QTest::newRow("empty value ignored") << QStringList{"-u", "", "-k", ""} << UpdaterOptions{};
    QTest::newRow("empty value keeps the earlier one")
        << QStringList{"-u", url, "-u", ""} << options(url, {}, {}, {}, false, false);
    QTest::newRow("later value wins")
        << QStringList{"-u", "a", "-u", "b"} << options("b", {}, {}, {}, false, false);
    // The argument after -e is taken as its value and is also read as an option, so -x sets both
    // openFile and exitFlag. The next row shows the same for -t followed by -u.
    QTest::newRow("value equal to an option acts as it")
        << QStringList{"-e", "-x"} << options({}, {}, {}, "-x", true, false);
    QTest::newRow("option value -u is also an option")
        << QStringList{"-t", "-u", "x"} << options("x", "-u", {}, {}, false, false);
    QTest::newRow("value of position 10 is argument 11")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "-u", url}
        << options(url, {}, {}, {}, false, false);
    // Here -u sits in position 11 and is ignored, as is -x after it, so nothing is set.
    QTest::newRow("position 11 ignored")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-u", url, "-x"}
        << UpdaterOptions{};
    QTest::newRow("flag in position 10 counts, 11 not")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "-z", "-x"}
        << options({}, {}, {}, {}, false, true);
}

void TestCommandLine::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(UpdaterOptions, expected);
    // Rows count positions from the first argument after the program path, which is prepended
    // here.
    arguments.prepend(QStringLiteral("/opt/domarix/updater"));
    const UpdaterOptions parsed = parseCommandLine(arguments);
    // Each field is compared separately, so a failure names the field that differs.
    QCOMPARE(parsed.url, expected.url);
    QCOMPARE(parsed.target, expected.target);
    QCOMPARE(parsed.killName, expected.killName);
    QCOMPARE(parsed.openFile, expected.openFile);
    QCOMPARE(parsed.exitFlag, expected.exitFlag);
    QCOMPARE(parsed.unzipFlag, expected.unzipFlag);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
