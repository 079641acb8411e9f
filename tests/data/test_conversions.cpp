/*
 * Tests the text and value helpers in SQLUtils.h. These split and cut delimited text, replace
 * substrings, and convert QVariant values to integers, floats, currency, dates and booleans, with
 * a default for unreadable input. Month helpers and GUID text are tested as well. Table-driven
 * slots take rows from the _data slot of the same name. The slot that depends on the default
 * locale sets it only around the conversions and restores it before comparing.
 */
#include "Errors.h"
#include "SQLUtils.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    void nthField_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        // Fields are numbered from 1 and empty fields still count, so in a;;c field 2 is empty and
        // field 3 is c. A number past the last field gives an empty string.
        QTest::newRow("middle") << 2 << "a;b;c"
                                << "b";
        QTest::newRow("after empty field") << 3 << "a;;c"
                                           << "c";
        QTest::newRow("empty field") << 2 << "a;;c"
                                     << "";
        QTest::newRow("past the end") << 4 << "a;b"
                                      << "";
        QTest::newRow("last") << 2 << "a;b"
                              << "b";
        // A trailing delimiter makes one more field, which is empty.
        QTest::newRow("trailing delimiter") << 3 << "a;b;"
                                            << "";
        QTest::newRow("no delimiter") << 1 << "abc"
                                      << "abc";
    }
    void nthField() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(NthField(n, text, u';'), field);
    }

    void replaceAll_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::newRow("commas") << "1,5,7"
                                << ","
                                << "."
                                << "1.5.7";
        // An empty search text leaves the input unchanged instead of inserting the replacement
        // between every character.
        QTest::newRow("empty search") << "abc"
                                      << ""
                                      << "x"
                                      << "abc";
        // Matches are taken from the left without overlap. aaa holds one aa at the start and a
        // single a is left, so the result is ba.
        QTest::newRow("non-overlapping") << "aaa"
                                         << "aa"
                                         << "b"
                                         << "ba";
        // Replaced text is not searched again, so a replacement that contains the search text
        // cannot loop.
        QTest::newRow("replacement holds search") << "ab"
                                                  << "a"
                                                  << "aa"
                                                  << "aab";
    }
    void replaceAll() {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAll(text, search, replacement), result);
    }

    void cutFirst() {
        // CutFirst returns the text before the first separator and removes that text and the
        // separator from its argument. When no separator is left, it returns the rest and empties
        // the string.
        QString text = QStringLiteral("one;;two;;three");
        QCOMPARE(CutFirst(";;", text), QStringLiteral("one"));
        QCOMPARE(text, QStringLiteral("two;;three"));
        QCOMPARE(CutFirst(";;", text), QStringLiteral("two"));
        QCOMPARE(CutFirst(";;", text), QStringLiteral("three"));
        QCOMPARE(text, QString());
    }

    void textBeforeAfter() {
        QCOMPARE(TextBefore("key=value=x", u'='), QStringLiteral("key"));
        QCOMPARE(TextAfter("key=value=x", u'='), QStringLiteral("value=x"));
        // With no delimiter, TextBefore gives an empty string while TextAfter gives the whole
        // text.
        QCOMPARE(TextBefore("novalue", u'='), QString());
        QCOMPARE(TextAfter("novalue", u'='), QStringLiteral("novalue"));
    }

    // Numbers stored as text carry a point; the user's comma is read too in a comma locale.
    void varToNumbers_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<double>("asFloat");
        QTest::newRow("null") << "C" << QVariant() << 0 << 0.0;
        QTest::newRow("int text") << "C" << QVariant("42") << 42 << 42.0;
        // Decimal text read as an integer gives the default 0, not a truncated 2.
        QTest::newRow("decimal text") << "C" << QVariant("2.5") << 0 << 2.5;
        QTest::newRow("garbage") << "C" << QVariant("x1") << 0 << 0.0;
        QTest::newRow("double") << "C" << QVariant(3.25) << 0 << 3.25;
        QTest::newRow("int") << "C" << QVariant(-7) << -7 << -7.0;
        // In a comma locale the stored point form is still read, and the typed comma form 6188,99
        // is accepted as well.
        QTest::newRow("ru: stored decimal text") << "ru" << QVariant("563.73") << 0 << 563.73;
        QTest::newRow("ru: negative stored text") << "ru" << QVariant("-0.5") << 0 << -0.5;
        QTest::newRow("ru: typed with comma") << "ru" << QVariant("6188,99") << 0 << 6188.99;
        // Two commas are no number in either form, so both readings fall back to 0.
        QTest::newRow("ru: garbage") << "ru" << QVariant("1,2,3") << 0 << 0.0;
        QTest::newRow("ru: double") << "ru" << QVariant(3.25) << 0 << 3.25;
    }
    void varToNumbers() {
        QFETCH(QString, locale);
        QFETCH(QVariant, value);
        QFETCH(int, asInt);
        QFETCH(double, asFloat);
        const QLocale saved;
        // The locale is switched only around the two conversions and restored before the compares,
        // so a failing compare cannot carry it into later rows.
        QLocale::setDefault(locale == QLatin1String("ru") ? QLocale(QLocale::Russian, QLocale::Russia)
                                                          : QLocale::c());
        const int i = VarToIntDef(value);
        const double f = VarToFloatDef(value);
        QLocale::setDefault(saved);
        QCOMPARE(i, asInt);
        QCOMPARE(f, asFloat);
    }

    void varToCurrRoundsToFourDecimals() {
        // Raw currency is in ten-thousandths, rounded to the nearest unit. 12.34567 is 123456.7
        // and becomes 123457, and -1.23456 is -12345.6 and becomes -12346.
        QCOMPARE(VarToCurrDef(QVariant(12.34567)).raw, qint64(123457));
        QCOMPARE(VarToCurrDef(QVariant(-1.23456)).raw, qint64(-12346));
        QCOMPARE(VarToCurrDef(QVariant("12.3456")).raw, qint64(123456));
        QCOMPARE(VarToCurrDef(QVariant()).raw, qint64(0));
    }

    void varToDate() {
        QVERIFY(!VarToDateDef(QVariant()).isValid());
        QVERIFY(!VarToDateDef(QVariant(QString())).isValid());
        // Both the dd.MM.yyyy form and the ISO form with a time are read. A date alone means
        // midnight.
        QCOMPARE(VarToDateDef(QVariant("05.03.2024")), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(VarToDateDef(QVariant("2024-03-05 10:11:12")),
                 QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
        // Unreadable date text throws, unlike null or empty input, which give an invalid date.
        QVERIFY_THROWS_EXCEPTION(EDomarixError, VarToDateDef(QVariant("not a date")));
    }

    void varToBool_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("result");
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        // Text 0 is false and 1 is true. The word True is accepted, and a nonzero number such as 5
        // is true.
        QTest::newRow("0") << QVariant("0") << false;
        QTest::newRow("1") << QVariant("1") << true;
        QTest::newRow("true") << QVariant("True") << true;
        QTest::newRow("int 5") << QVariant(5) << true;
        QTest::newRow("bool false") << QVariant(false) << false;
    }
    void varToBool() {
        QFETCH(QVariant, value);
        QFETCH(bool, result);
        QCOMPARE(VarToBoolDef(value), result);
    }

    void monthHelpers() {
        // 2024 is a leap year, so February ends on the 29th, and 2023 ends on the 28th. A date
        // already on the last day returns itself.
        QCOMPARE(LastDayOfMonth(QDate(2024, 2, 10)), QDate(2024, 2, 29));
        QCOMPARE(LastDayOfMonth(QDate(2023, 2, 1)), QDate(2023, 2, 28));
        QCOMPARE(LastDayOfMonth(QDate(2023, 12, 31)), QDate(2023, 12, 31));
        QCOMPARE(YearOfDate(QDate(2023, 12, 31)), 2023);
        QCOMPARE(MonthOfDate(QDate(2023, 12, 1)), 12);
    }

    void newGuidText() {
        // The GUID text must be 8-4-4-4-12 uppercase hex digits with no braces.
        static const QRegularExpression shape(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        const QString a = NewGuidText(), b = NewGuidText();
        QVERIFY2(shape.match(a).hasMatch(), qPrintable(a));
        // Two calls in a row must give different texts.
        QVERIFY(a != b);
    }
};

QTEST_APPLESS_MAIN(TestConversions)
#include "test_conversions.moc"
