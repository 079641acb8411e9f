/*
 * Tests the functions that turn typed values into SQL literal text and build INSERT and UPDATE
 * statements from a value list and a field list. Each _data table pairs an input with the exact
 * expected text, and the matching slot compares one row. Strings are quoted by doubling single
 * quotes, and numbers use a point whatever the default locale. An invalid value becomes the bare
 * word null, while the string "null" stays quoted. The builders must raise EDomarixError with a
 * specific message when the value and field counts differ.
 */
#include "Errors.h"
#include "SQLUtils.h"

#include <QLocale>
#include <QTest>

class TestSqlLiterals : public QObject {
    Q_OBJECT
private slots:
    void strToSQL_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        QTest::newRow("quote") << "O'Brien"
                               << "'O''Brien'";
        // Typed text stays text, whatever it says.
        QTest::newRow("the word null") << "null"
                                       << "'null'";
        QTest::newRow("NULL is text") << "NULL"
                                      << "'NULL'";
        QTest::newRow("empty") << ""
                               << "''";
        // The backslash is kept as an ordinary character and only the quote is doubled. This
        // matches the NO_BACKSLASH_ESCAPES session mode that TestSqlQueries checks on the live
        // connection.
        QTest::newRow("backslash kept") << R"(a\'b)"
                                        << R"('a\''b')";
        QTest::newRow("cyrillic") << "Дом №5"
                                  << "'Дом №5'";
    }
    void strToSQL() {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(StrToSQL(text), literal);
    }

    void floatToSQL_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("2") << 2.0 << "2";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -12.25 << "-12.25";
        // Up to 15 significant digits print in fixed form. 1234567890123456 has 16 integer digits,
        // so the last row switches to exponent form rounded to 15 digits.
        QTest::newRow("15 digits") << 123456789.123456 << "123456789.123456";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("small fixed") << 0.00005 << "0.00005";
        QTest::newRow("threshold fixed") << 0.00001 << "0.00001";
        // Values from 0.00001 upward stay in fixed notation. 0.000001 falls below that and is
        // written 1E-6, with an uppercase E and no padding on the exponent.
        QTest::newRow("below threshold") << 0.000001 << "1E-6";
        QTest::newRow("below threshold mantissa") << -0.0000015 << "-1.5E-6";
        QTest::newRow("16 integer digits") << 1234567890123456.0 << "1.23456789012346E15";
    }
    void floatToSQL() {
        QFETCH(double, value);
        QFETCH(QString, literal);
        QCOMPARE(FloatToSQL(value), literal);
    }

    void floatToSQLIgnoresUserSeparator() {
        // A default-constructed QLocale holds the current default, so it can be restored after the
        // comma-decimal locale is set.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QString literal = FloatToSQL(1.5);
        // The old locale is restored before the compare, because a failing QCOMPARE returns from
        // the slot and would leave the comma locale set for later slots.
        QLocale::setDefault(saved);
        QCOMPARE(literal, QStringLiteral("1.5"));
    }

    void decStrToSQL_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        // A comma decimal separator becomes a point. The digits, including trailing zeros as in
        // 12.50, are kept as typed rather than reformatted.
        QTest::newRow("comma") << "12,50"
                               << "12.50";
        QTest::newRow("point") << "3.5"
                               << "3.5";
        QTest::newRow("negative") << "-1,0"
                                  << "-1.0";
        QTest::newRow("integer") << "7"
                                 << "7";
    }
    void decStrToSQL() {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(DecStrToSQL(text), literal);
    }

    void decStrToSQLRefusesNonNumbers_data() {
        QTest::addColumn<QString>("text");
        // Text that is not a single number with at most one separator must throw instead of
        // reaching the statement. One comma is accepted, but 1,2,3 is not.
        QTest::newRow("injection") << "1); DROP TABLE Rates; --";
        QTest::newRow("empty") << "";
        QTest::newRow("two commas") << "1,2,3";
        QTest::newRow("letters") << "abc";
    }
    void decStrToSQLRefusesNonNumbers() {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(EDomarixError, DecStrToSQL(text));
    }

    void dateToSQL_data() {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("literal");
        // An invalid QDateTime becomes the unquoted null. Exactly midnight gives a date-only
        // literal, and any nonzero time, even one second, adds the full hh:mm:ss part.
        QTest::newRow("no date") << QDateTime() << "null";
        QTest::newRow("midnight") << QDateTime(QDate(2024, 3, 9), QTime(0, 0)) << "'2024-03-09'";
        QTest::newRow("one second") << QDateTime(QDate(2024, 3, 9), QTime(0, 0, 1))
                                    << "'2024-03-09 00:00:01'";
        QTest::newRow("afternoon") << QDateTime(QDate(1999, 12, 31), QTime(23, 5, 7))
                                   << "'1999-12-31 23:05:07'";
    }
    void dateToSQL() {
        QFETCH(QDateTime, value);
        QFETCH(QString, literal);
        QCOMPARE(DateToSQL(value), literal);
    }

    void varToSQL_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("literal");
        QTest::newRow("int") << QVariant(-5) << "-5";
        QTest::newRow("short") << QVariant::fromValue(short(12)) << "12";
        QTest::newRow("byte") << QVariant::fromValue(uchar(200)) << "200";
        QTest::newRow("int64") << QVariant(qlonglong(9000000000)) << "9000000000";
        QTest::newRow("double") << QVariant(2.75) << "2.75";
        // The raw value is in ten-thousandths: 123450 / 10000 = 12.345, printed without trailing
        // zeros.
        QTest::newRow("currency") << QVariant::fromValue(Currency::fromRaw(123450)) << "12.345";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0))) << "'2020-01-02'";
        QTest::newRow("text") << QVariant(QStringLiteral("it's")) << "'it''s'";
        // A boolean becomes the number 1 rather than a word, so the literal fits the TINYINT flag
        // column used in TestSqlQueries.
        QTest::newRow("bool") << QVariant(true) << "1";
        QTest::newRow("null") << QVariant() << "null";
        QTest::newRow("the word null") << QVariant(QStringLiteral("null")) << "'null'";
        // A variant type the converter does not handle, such as unsigned 64-bit, yields null
        // rather than an error.
        QTest::newRow("unsigned 64") << QVariant(qulonglong(5)) << "null";
    }
    void varToSQL() {
        QFETCH(QVariant, value);
        QFETCH(QString, literal);
        QCOMPARE(VarToSQL(value), literal);
    }

    void makeInsertSQL() {
        // Statements use CRLF line breaks and the field list has no spaces. In the VALUES part,
        // each value after the first goes on its own line after a comma.
        QCOMPARE(MakeInsertSQL("T", {1}, {"a"}), QStringLiteral("INSERT INTO T\r\n(a)\r\nVALUES (1)\r\n"));
        QCOMPARE(MakeInsertSQL("Rates", {1, QStringLiteral("x'y"), QVariant()}, {"a", "b", "c"}),
                 QStringLiteral("INSERT INTO Rates\r\n(a,b,c)\r\nVALUES (1,\r\n'x''y',\r\nnull)\r\n"));
    }

    void makeUpdateSQL() {
        // Each field=value pair goes on its own line, joined by a comma and CRLF. The WHERE text
        // is appended unchanged.
        QCOMPARE(MakeUpdateSQL("T", "id = 3", {1, 2.5}, {"a", "b"}),
                 QStringLiteral("UPDATE T SET\r\na=1,\r\nb=2.5\r\nWHERE id = 3\r\n"));
    }

    void builderCountMismatch_data() {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("values");
        QTest::addColumn<QString>("message");
        // Every row gives three fields, and 2 or 4 values picks the message. Insert and update
        // have different wordings for too few and too many, and the test matches each text
        // exactly.
        QTest::newRow("insert fewer") << true << 2 << "SQL Update - Переменных меньше, чем параметров";
        QTest::newRow("insert more") << true << 4 << "SQL Update - Переменных больше, чем параметров";
        QTest::newRow("update fewer") << false << 2 << "SQL Update - Недостаточно переменных";
        QTest::newRow("update more") << false << 4 << "SQL Update - Слишком много переменных";
    }
    void builderCountMismatch() {
        QFETCH(bool, insert);
        QFETCH(int, values);
        QFETCH(QString, message);
        const QStringList fields{"a", "b", "c"};
        // Every value is the integer 1, because only the count matters here.
        const QVariantList list(values, QVariant(1));
        try {
            insert ? MakeInsertSQL("T", list, fields) : MakeUpdateSQL("T", "1=1", list, fields);
            // This line is reached only if the builder returned normally, which counts as a
            // failure.
            QFAIL("no error raised");
        } catch (const EDomarixError& e) {
            QCOMPARE(e.message(), message);
        }
    }
};

QTEST_APPLESS_MAIN(TestSqlLiterals)
#include "TestSqlLiterals.moc"
