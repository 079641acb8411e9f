/*
 * Checks MD5Hex against fixed digests and against Qt's own MD5 for generated inputs. The result
 * must be uppercase hexadecimal text. Each _data slot builds a table of rows, and Qt Test passes
 * them one at a time to the slot of the same name without the suffix.
 */
#include "md5Hash.h"

#include <QCryptographicHash>
#include <QTest>

class TestMd5Hash : public QObject {
    Q_OBJECT
private slots:
    // RFC 1321, appendix A.5.
    void rfcVectors_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        // Expected digests are 32 uppercase hex characters, so a lowercase result from MD5Hex
        // would fail every row.
        QTest::newRow("empty") << QByteArray("") << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("a") << QByteArray("a") << "0CC175B9C0F1B6A831C399E269772661";
        QTest::newRow("abc") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("message digest") << QByteArray("message digest") << "F96B697D7CB7938D525A2F31AAF161D0";
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                                  << "C3FCD3D76192E4007DFB496CCA67E13B";
        QTest::newRow("alnum") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                               << "D174AB98D277D9F5A5611C2C9F419D9F";
        QTest::newRow("digits80")
            << QByteArray("12345678901234567890123456789012345678901234567890123456789012345678901234567890")
            << "57EDF4A22BE3C955AC49DA2E2107B67A";
    }
    void rfcVectors() {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        QCOMPARE(MD5Hex(input), digest);
    }

    // Inputs around and beyond one 64-byte block, with every byte value present.
    void longInputs_data() {
        QTest::addColumn<int>("size");
        // The sizes straddle the padding boundary. 55 bytes plus the 0x80 byte and the 8-byte
        // length fill exactly one 64-byte block, 56 to 63 need a second padding block, 64 and 65
        // cross a full block, and 100000 spans many blocks.
        for (int size : {55, 56, 60, 63, 64, 65, 200, 100000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void longInputs() {
        QFETCH(int, size);
        QByteArray input(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            input[i] = char((i * 7 + 3) & 0xFF);
        const QString expected =
            QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Md5).toHex().toUpper());
        QCOMPARE(MD5Hex(input), expected);
    }
};

// No application object is created, because these slots only compute hashes.
QTEST_APPLESS_MAIN(TestMd5Hash)
#include "TestMd5Hash.moc"
