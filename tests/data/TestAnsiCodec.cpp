#include "AnsiCodec.h"

#include <QSet>
#include <QStringDecoder>
#include <QTest>

namespace {

// The characters of the bytes 0x80–0xFF, in order, as the published Windows-1251 chart shows them
// (0x98, unassigned there, stands for U+0098).
const QString HighHalfChart = QString::fromUtf16(u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏ"
                                                 u"ђ‘’“”•–—\u0098™љ›њќћџ"
                                                 u"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї"
                                                 u"°±Ііґµ¶·ё№є»јЅѕї"
                                                 u"АБВГДЕЖЗИЙКЛМНОП"
                                                 u"РСТУФХЦЧШЩЪЫЬЭЮЯ"
                                                 u"абвгдежзийклмноп"
                                                 u"рстуфхцчшщъыьэюя");

QByteArray allBytes() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

class TestAnsiCodec : public QObject {
    Q_OBJECT
private slots:
    // Every high byte, one at a time, both ways.
    void highBytesBothWays() {
        QCOMPARE(HighHalfChart.size(), 128);
        for (int i = 0; i < 128; ++i) {
            const QByteArray byte(1, char(0x80 + i));
            const QString character(HighHalfChart.at(i));
            QCOMPARE(FromAnsi(byte), character);
            QCOMPARE(ToAnsi(character), byte);
        }
    }

    // Where the system's converter knows the code page, it agrees on all 128 (0x98 aside, which
    // converters treat differently).
    void agreesWithSystemConverter() {
        QStringDecoder system("windows-1251");
        if (!system.isValid())
            QSKIP("no windows-1251 converter on this system");
        for (int b = 0x80; b < 0x100; ++b) {
            if (b == 0x98)
                continue;
            const QByteArray byte(1, char(b));
            QCOMPARE(FromAnsi(byte), system.decode(byte));
        }
    }

    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << QStringLiteral("Area 12,5; 01.02.2024\r\n")
                               << QByteArray("Area 12,5; 01.02.2024\r\n");
        QTest::newRow("invoice") << QStringLiteral("Счёт №5 — «Дом»")
                                 << QByteArray::fromHex("d1f7b8f220b935209720abc4eeecbb");
        QTest::newRow("edges") << QStringLiteral("АаЯяЁё") << QByteArray::fromHex("c0e0dfffa8b8");
        QTest::newRow("tab and nul") << QString::fromUtf16(u"д\t\0е", 4) << QByteArray("\xe4\t\0\xe5", 4);
    }
    void texts() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsi(text), bytes);
        QCOMPARE(FromAnsi(bytes), text);
    }

    // All 256 bytes read and written back unchanged, as 256 different characters.
    void roundTrip() {
        const QByteArray bytes = allBytes();
        const QString text = FromAnsi(bytes);
        QCOMPARE(text.size(), 256);
        QCOMPARE(QSet<QChar>(text.cbegin(), text.cend()).size(), 256);
        QCOMPARE(ToAnsi(text), bytes);
    }

    // Characters the code page lacks become one "?" each, a character outside the basic plane
    // included; the characters around them are kept.
    void unmappable_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin umlaut") << QStringLiteral("Mädchen") << QByteArray("M?dchen");
        QTest::newRow("cjk between cyrillic") << QStringLiteral("д日е") << QByteArray("\xe4?\xe5");
        QTest::newRow("emoji") << QStringLiteral("Я😀!") << QByteArray("\xdf?!");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
        QTest::newRow("replacement character") << QString(QChar(0xFFFD)) << QByteArray("?");
    }
    void unmappable() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsi(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodec)
#include "TestAnsiCodec.moc"
