#include "AnsiCodec.h"
#include "ImportChecks.h"
#include "ImportFile.h"
#include "ImportFormats.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Reading the billing files: the date in the name, the fields of a line in the 8-bit code page, and
// the checks a row passes before it is loaded.
class TestImportFile : public QObject {
    Q_OBJECT

private slots:
    void fileDate_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "A230131.txt" << QDate(2023, 1, 31) << "";
        QTest::newRow("folder with digits") << "/data/P991231x/P240229.TXT" << QDate(2024, 2, 29) << "";
        QTest::newRow("month 13") << "A991301.txt" << QDate()
                                  << "Не удалось преобразовать строку в дату (991301 -> 01.13.2099)";
        QTest::newRow("no leap day") << "M230229.txt" << QDate()
                                     << "Не удалось преобразовать строку в дату (230229 -> 29.02.2023)";
        QTest::newRow("letters") << "Accounts.txt" << QDate()
                                 << "Не удалось преобразовать строку в дату (ccount -> nt.ou.20cc)";
        QTest::newRow("short name") << "B2301" << QDate()
                                    << "Не удалось преобразовать строку в дату (2301 -> .01.2023)";
    }
    void fileDate() {
        QFETCH(QString, path);
        QFETCH(QDate, date);
        QFETCH(QString, error);
        const TImpFileDate d = ImpFileDate(path);
        QCOMPARE(d.date, date);
        if (!error.isEmpty())
            QCOMPARE(d.ErrorText(), error);
    }

    void fieldsOfLines() {
        // Fewer fields are filled with empty text, more are dropped, nothing is trimmed, an empty
        // line is a row of its own, CR LF and a final line break end lines.
        const QList<TImpRec> rows = ImpRowsFromText(QStringLiteral("1;2\r\n\r\n a ;b;c;d;e;f;g\r\n;;;\n"), 5);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].AFields, QStringList({"1", "2", "", "", ""}));
        QCOMPARE(rows[1].AFields, QStringList({"", "", "", "", ""}));
        QCOMPARE(rows[2].AFields, QStringList({" a ", "b", "c", "d", "e"}));
        QCOMPARE(rows[3].AFields, QStringList({"", "", "", "", ""}));
        for (const TImpRec& r : rows) {
            QCOMPARE(r.AStatus, quint16(TImpRec::NotProcessed));
            QVERIFY(r.ANote.isEmpty());
        }
        QVERIFY(ImpRowsFromText(QString(), 5).isEmpty());
        // The last line without a line break still counts.
        QCOMPARE(ImpRowsFromText(QStringLiteral("x\ny"), 1).size(), 2);
    }

    void readsWindows1251() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("P230131.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // "Касса «Ёлка» №1" in Windows-1251, written byte by byte (not by the code under test).
        const QByteArray bytes = "0123456789;100200;20230115;1500,50;"
                                 "\xCA\xE0\xF1\xF1\xE0 \xAB\xA8\xEB\xEA\xE0\xBB \xB9"
                                 "1\r\n";
        f.write(bytes);
        f.close();
        QList<TImpRec> rows;
        QVERIFY(ReadImpFile(path, ImpFileFormat(imPayments)->FieldCount(), rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].AFields.at(4), QStringLiteral("Касса «Ёлка» №1"));
        QCOMPARE(rows[0].AFields.at(0), QStringLiteral("0123456789"));

        QList<TImpRec> none;
        QVERIFY(!ReadImpFile(dir.filePath(QStringLiteral("missing.txt")), 5, none));
        QVERIFY(none.isEmpty());
    }

    void formats() {
        // Field counts per mode and the grid's columns: data columns, then the note.
        QCOMPARE(ImpFileFormat(imAccounts)->FieldCount(), 6);
        QCOMPARE(ImpFileFormat(imPayments)->FieldCount(), 5);
        QCOMPARE(ImpFileFormat(imCounters)->FieldCount(), 8);
        QCOMPARE(ImpFileFormat(imBalance)->FieldCount(), 7);
        QVERIFY(!ImpFileFormat(imReceipts));
        QVERIFY(!ImpFileFormat(imNorvexWorks));
        const QList<TImpColumn> counters = ImpModeColumns(imCounters);
        QCOMPARE(counters.size(), 9);
        QCOMPARE(counters.at(6).caption, QStringLiteral("Последние принятые показания"));
        QCOMPARE(counters.at(6).alignment, Qt::Alignment(Qt::AlignRight));
        QCOMPARE(counters.last().caption, QStringLiteral("Примечание"));
        QCOMPARE(counters.last().width, 330);
        QVERIFY(counters.at(1).fixed && !counters.at(0).fixed);
        const QList<TImpColumn> works = ImpModeColumns(imNorvexWorks);
        QCOMPARE(works.size(), 13);
        QCOMPARE(works.at(11).caption, QStringLiteral("Сумма, руб."));
        QVERIFY(works.at(3).fixed && !works.at(4).fixed);
    }

    void rowChecks_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("failed");
        const QString inn = QStringLiteral("0123456789");
        QTest::newRow("accounts ok") << int(imAccounts) << QStringList{inn, "1", "7", "12", "0", "0"} << true
                                     << QStringList{};
        QTest::newRow("accounts all missing")
            << int(imAccounts) << QStringList{"", "", "", "", "", ""} << false
            << QStringList{"Не введен ИНН управляющей организации",
                           "ИНН не совпадает с ИНН Вашей организации",
                           "Не указан лицевой счет",
                           "Не указан шифр дома",
                           "Не указана квартира",
                           "Не найден дом с шифром "};
        // The leading zero matters: the INN is compared as text.
        QTest::newRow("accounts inn as number")
            << int(imAccounts) << QStringList{"123456789", "1", "7", "12", "", ""} << true
            << QStringList{"ИНН не совпадает с ИНН Вашей организации"};
        QTest::newRow("accounts unknown building")
            << int(imAccounts) << QStringList{inn, "1", "77", "12", "", ""} << false
            << QStringList{"Не найден дом с шифром 77"};
        QTest::newRow("payments") << int(imPayments) << QStringList{inn, "1", "", "", ""} << true
                                  << QStringList{"Не указана дата поступления", "Не указана сумма",
                                                 "Не указан источник"};
        QTest::newRow("counters") << int(imCounters) << QStringList{inn, "", "c", "n", "", "", "", ""} << true
                                  << QStringList{"Не указан лицевой счет", "Не указан тип счетчика"};
        QTest::newRow("balance") << int(imBalance) << QStringList{inn, "5", "", "", "", "", ""} << true
                                 << QStringList{"Не указана дата начала периода",
                                                "Не указана дата окончания периода"};
        QTest::newRow("works empty inn")
            << int(imNorvexWorks) << QStringList{"g", "a", "", "n", "1", "2", "m", "", "", "", "", ""} << true
            << QStringList{"Не введен ИНН исполнителя", "ИНН не прошел проверку на контрольную сумму"};
        QTest::newRow("works 11 digits")
            << int(imNorvexWorks)
            << QStringList{"g", "a", "77123456789", "n", "1", "2", "m", "", "", "", "", ""} << true
            << QStringList{"ИНН не прошел проверку на контрольную сумму"};
        QTest::newRow("works valid inn")
            << int(imNorvexWorks)
            << QStringList{"g", "a", "7707083893", "n", "1", "2", "m", "", "", "", "", ""} << true
            << QStringList{};
    }
    void rowChecks() {
        QFETCH(int, mode);
        QFETCH(QStringList, fields);
        QFETCH(bool, found);
        QFETCH(QStringList, failed);
        TImpRec rec;
        rec.AFields = fields;
        QCOMPARE(ImpRowChecks(TImpMode(mode), rec, QStringLiteral("0123456789"), found), failed);
    }

    void paymentDate_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("valid") << "20230115" << true << "15.01.2023";
        QTest::newRow("month 13") << "20231315" << false
                                  << "Не удалось преобразовать строку в дату (20231315 -> 15.13.2023)";
        QTest::newRow("dotted") << "15.01.2023" << false
                                << "Не удалось преобразовать строку в дату (15.01.2023 -> 20.1..15.0)";
        QTest::newRow("short") << "2023011" << false
                               << "Не удалось преобразовать строку в дату (2023011 -> 1.01.2023)";
    }
    void paymentDate() {
        QFETCH(QString, field);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QString dmy, error;
        QCOMPARE(ImpPaymentDate(field, dmy, error), ok);
        QCOMPARE(ok ? dmy : error, text);
    }

    void digits() {
        QVERIFY(IsDigits(QStringLiteral("0012")));
        for (const char* bad : {"", "1 ", "-1", "1e3", "12;DROP", "١٢"})
            QVERIFY2(!IsDigits(QString::fromUtf8(bad)), bad);
        // Billing codes: up to the range of the portal's column, ten digits.
        for (const char* good : {"7", "123456789", "1234567890", "2147483647"})
            QVERIFY2(IsBillingCode(QString::fromLatin1(good)), good);
        for (const char* bad : {"2147483648", "12345678901", "", "12a"})
            QVERIFY2(!IsBillingCode(QString::fromLatin1(bad)), bad);
    }

    // The bytes of a file decide its encoding: UTF-8 with or without its byte order mark (which
    // never becomes part of a value), otherwise Windows-1251.
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("windows-1251") << QByteArray("12\xE0;\xCA\xE0\xF1\xF1\xE0");
        QTest::newRow("utf-8") << QByteArray("12\xD0\xB0;\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0");
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                       "12\xD0\xB0;\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0");
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ImpFileText(bytes), QStringLiteral("12а;Касса"));
    }

    // A file of saved failed rows: the mode's fields and a note on every line.
    void failedRowsFiles() {
        QVERIFY(IsFailedRowsText(QStringLiteral("a;b;Ошибка\r\nc;d;Не указан\r\n"), 2));
        QVERIFY(!IsFailedRowsText(QStringLiteral("a;b\r\nc;d\r\n"), 2));
        // A trailing separator is no note: an export that ends its lines with ";" is a normal file.
        QVERIFY(!IsFailedRowsText(QStringLiteral("a;b;\r\nc;d;\r\n"), 2));
        QVERIFY(!IsFailedRowsText(QStringLiteral("a;b;x\r\nc;d\r\n"), 2));
        QVERIFY(!IsFailedRowsText(QString(), 2));
    }
};

QTEST_GUILESS_MAIN(TestImportFile)
#include "TestImportFile.moc"
