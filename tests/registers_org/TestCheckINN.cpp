/*
 * Checks CheckINN against a table of taxpayer numbers. A ten-digit number carries one check digit
 * and a twelve-digit number carries two. Any other length, and any character other than an ASCII
 * digit, must be refused. checkINN runs once per data row and compares the function's answer with
 * the row's expected flag.
 */
#include "uCheckINN.h"

#include <QTest>

// The check digits of the taxpayer number.
class TestCheckINN : public QObject {
    Q_OBJECT
private slots:
    void checkINN_data() {
        QTest::addColumn<QString>("inn");
        QTest::addColumn<bool>("valid");
        // 10 digits: one check digit
        QTest::newRow("10: 1..9 then 4") << "1234567894" << true;
        QTest::newRow("10: 1..9 then 3") << "1234567893" << false;
        QTest::newRow("10: 1..9 then 5") << "1234567895" << false;
        QTest::newRow("10: real") << "7707083893" << true;
        QTest::newRow("10: leading zero") << "0123456788" << true;
        QTest::newRow("10: leading zero, wrong digit") << "0123456789" << false;
        // Only the 7 in the fourth place counts: 7*3 = 21 and 21 mod 11 = 10, and a remainder of
        // 10 is taken as check digit 0.
        QTest::newRow("10: remainder 10 gives 0") << "0007000000" << true;
        QTest::newRow("10: remainder 10 is not 1") << "0007000001" << false;
        QTest::newRow("10: all zeros") << "0000000000" << true;
        // 12 digits: two check digits
        QTest::newRow("12: 1..9,0 then 4 7") << "123456789047" << true;
        QTest::newRow("12: first check wrong") << "123456789057" << false;
        QTest::newRow("12: second check wrong") << "123456789046" << false;
        QTest::newRow("12: a valid 10-digit number padded") << "123456789400" << false;
        QTest::newRow("12: real") << "500100732259" << true;
        // wrong length
        QTest::newRow("empty") << "" << false;
        QTest::newRow("9 digits") << "123456789" << false;
        QTest::newRow("11 digits") << "12345678904" << false;
        QTest::newRow("13 digits") << "1234567890470" << false;
        // not digits
        QTest::newRow("letter inside") << "12345a7894" << false;
        QTest::newRow("blank inside") << "12345 7894" << false;
        QTest::newRow("blank around") << " 1234567894" << false;
        QTest::newRow("sign") << "+234567894" << false;
        QTest::newRow("letters of the right length") << "abcdefghij" << false;
        QTest::newRow("full-width digits") << QStringLiteral("１２３４５６７８９４") << false;
    }
    void checkINN() {
        QFETCH(QString, inn);
        QFETCH(bool, valid);
        QCOMPARE(CheckINN(inn), valid);
    }
};

QTEST_APPLESS_MAIN(TestCheckINN)
#include "TestCheckINN.moc"
