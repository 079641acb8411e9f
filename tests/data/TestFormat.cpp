/*
 * Checks Format against fixed expectations. Each directives row gives a format string and an
 * argument list, and the text returned must match. Each errors row must make Format throw
 * EDomarixError. The rows cover text, signed and 64-bit integers, zero-padded widths, hex and
 * literal percent signs. The error rows are a missing argument, text given for a number, an
 * unknown directive and a lone trailing percent.
 */
#include "Errors.h"
#include "Format.h"

#include <QTest>

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void directives_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << "a %s b" << QVariantList{QStringLiteral("x'y")} << "a x'y b";
        QTest::newRow("int") << "id = %d" << QVariantList{-42} << "id = -42";
        // The shift gives 2 to the 40th, 1099511627776, a value that needs more than 32 bits.
        QTest::newRow("int64") << "%d" << QVariantList{qlonglong(1) << 40} << "1099511627776";
        QTest::newRow("two digits") << "%.2d.%.2d" << QVariantList{5, 12} << "05.12";
        // Padding counts digits only, with the sign first: -7 at precision 3 becomes -007.
        QTest::newRow("negative padded") << "%.3d" << QVariantList{-7} << "-007";
        QTest::newRow("hex") << "%.4x%.4x" << QVariantList{0x0409, 0x04e4} << "040904e4";
        QTest::newRow("percent") << "LIKE '%%%s%%'" << QVariantList{QStringLiteral("дом")} << "LIKE '%дом%'";
        QTest::newRow("no args") << "plain" << QVariantList{} << "plain";
    }
    void directives() {
        QFETCH(QString, format);
        QFETCH(QVariantList, args);
        QFETCH(QString, expected);
        QCOMPARE(Format(format, args), expected);
    }

    void errors_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("missing argument") << "%s %s" << QVariantList{1};
        QTest::newRow("text for %d") << "%d" << QVariantList{QStringLiteral("1; DROP TABLE x")};
        QTest::newRow("unknown directive") << "%q" << QVariantList{1};
        QTest::newRow("trailing percent") << "50%" << QVariantList{};
    }
    void errors() {
        QFETCH(QString, format);
        QFETCH(QVariantList, args);
        QVERIFY_THROWS_EXCEPTION(EDomarixError, Format(format, args));
    }
};

QTEST_APPLESS_MAIN(TestFormat)
#include "TestFormat.moc"
