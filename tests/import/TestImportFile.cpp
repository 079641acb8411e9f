/*
 * Unit tests for the import's file layer, with no database: the date in a file name, splitting
 * text into rows of a fixed field count, choosing between UTF-8 and Windows-1251 from the bytes,
 * the field counts and grid columns of each mode, the checks each row passes, the load-way text,
 * and the files of failed rows that FailedRowsText writes and ReadImpFile recognises by their
 * first line. Each data-driven slot fetches, in the same order, the columns its _data method adds.
 * Input files are written byte by byte into temporary directories, so reading is never checked
 * against its own writer.
 */
#include "AnsiCodec.h"
#include "FailedRowsFile.h"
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
    // Each row gives a path, the expected date (an invalid QDate where parsing fails) and the
    // expected error text; an empty error text means only the date is compared.
    void fileDate_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "A230131.txt" << QDate(2023, 1, 31) << "";
        // Only the file name is read: the digits in the folder "P991231x" are ignored, the
        // upper-case extension still works, and 240229 gives 29.02.2024, a leap day.
        QTest::newRow("folder with digits") << "/data/P991231x/P240229.TXT" << QDate(2024, 2, 29) << "";
        // The error shows how the characters after the letter were split: 991301 becomes year 99,
        // month 13 and day 01, printed day first with the century 20 put before the year.
        QTest::newRow("month 13") << "A991301.txt" << QDate()
                                  << "Не удалось преобразовать строку в дату (991301 -> 01.13.2099)";
        QTest::newRow("no leap day") << "M230229.txt" << QDate()
                                     << "Не удалось преобразовать строку в дату (230229 -> 29.02.2023)";
        // Letters go through the same split: "ccount" gives year "cc", month "ou" and day "nt".
        QTest::newRow("letters") << "Accounts.txt" << QDate()
                                 << "Не удалось преобразовать строку в дату (ccount -> nt.ou.20cc)";
        // With only four characters, "2301" yields year 23, month 01 and an empty day, so the
        // printed text starts with the dot.
        QTest::newRow("short name") << "B2301" << QDate()
                                    << "Не удалось преобразовать строку в дату (2301 -> .01.2023)";
    }
    void fileDate() {
        QFETCH(QString, path);
        QFETCH(QDate, date);
        QFETCH(QString, error);
        // ImpFileDate returns the date together with its error; the date is compared for every
        // row, the text only where one is expected.
        const TImpFileDate d = ImpFileDate(path);
        QCOMPARE(d.date, date);
        if (!error.isEmpty())
            QCOMPARE(d.ErrorText(), error);
    }

    void fieldsOfLines() {
        // Fewer fields are filled with empty text, more are dropped, nothing is trimmed, an empty
        // line is a row of its own, CR LF and a final line break end lines.
        const QList<TImpRec> rows = ImpRowsFromText(QStringLiteral("1;2\r\n\r\n a ;b;c;d;e;f;g\r\n;;;\n"), 5);
        // Four rows, not five: the final "\n" after ";;;" ends that line and does not start
        // another.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].AFields, QStringList({"1", "2", "", "", ""}));
        QCOMPARE(rows[1].AFields, QStringList({"", "", "", "", ""}));
        // Of the seven fields only the first five are kept, and " a " keeps its spaces.
        QCOMPARE(rows[2].AFields, QStringList({" a ", "b", "c", "d", "e"}));
        // ";;;" gives four empty fields, padded to the five asked for.
        QCOMPARE(rows[3].AFields, QStringList({"", "", "", "", ""}));
        // Rows taken straight from text are not yet processed and carry no note.
        for (const TImpRec& r : rows) {
            QCOMPARE(r.AStatus, quint16(TImpRec::NotProcessed));
            QVERIFY(r.ANote.isEmpty());
        }
        // Empty text yields no rows at all, whereas an empty line inside text is a row.
        QVERIFY(ImpRowsFromText(QString(), 5).isEmpty());
        // The last line without a line break still counts.
        QCOMPARE(ImpRowsFromText(QStringLiteral("x\ny"), 1).size(), 2);
    }

    void readsWindows1251() {
        QTemporaryDir dir;
        // The name carries a valid date; the row width comes from the payments format, five
        // fields.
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
        // ReadImpFile returns true when the file was read and fills the list it is given.
        QVERIFY(ReadImpFile(path, ImpFileFormat(imPayments)->FieldCount(), rows));
        QCOMPARE(rows.size(), 1);
        // Field 4, the source, holds the 8-bit characters, which must come out as the same Unicode
        // text.
        QCOMPARE(rows[0].AFields.at(4), QStringLiteral("Касса «Ёлка» №1"));
        QCOMPARE(rows[0].AFields.at(0), QStringLiteral("0123456789"));

        QList<TImpRec> none;
        // A file that does not exist makes ReadImpFile return false and leaves the list empty.
        QVERIFY(!ReadImpFile(dir.filePath(QStringLiteral("missing.txt")), 5, none));
        QVERIFY(none.isEmpty());
    }

    void formats() {
        // Field counts per mode and the grid's columns: data columns, then the note.
        QCOMPARE(ImpFileFormat(imAccounts)->FieldCount(), 6);
        QCOMPARE(ImpFileFormat(imPayments)->FieldCount(), 5);
        QCOMPARE(ImpFileFormat(imCounters)->FieldCount(), 8);
        QCOMPARE(ImpFileFormat(imBalance)->FieldCount(), 7);
        // Receipts and works have no billing text file, so ImpFileFormat returns null for them.
        QVERIFY(!ImpFileFormat(imReceipts));
        QVERIFY(!ImpFileFormat(imNorvexWorks));
        const QList<TImpColumn> counters = ImpModeColumns(imCounters);
        // Eight data fields plus the note column make nine columns.
        QCOMPARE(counters.size(), 9);
        QCOMPARE(counters.at(6).caption, QStringLiteral("Последние принятые показания"));
        QCOMPARE(counters.at(6).alignment, Qt::Alignment(Qt::AlignRight));
        QCOMPARE(counters.last().caption, QStringLiteral("Примечание"));
        QCOMPARE(counters.last().width, 330);
        QVERIFY(counters.at(1).fixed && !counters.at(0).fixed);
        const QList<TImpColumn> works = ImpModeColumns(imNorvexWorks);
        // The works mode still has grid columns, thirteen of them, with the amount at index 11.
        QCOMPARE(works.size(), 13);
        QCOMPARE(works.at(11).caption, QStringLiteral("Сумма, руб."));
        QVERIFY(works.at(3).fixed && !works.at(4).fixed);
    }

    void rowChecks_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QStringList>("failed");
        // The checks are handed this INN as the organization's in rowChecks; the cases put it in
        // the first field to pass the INN checks.
        const QString inn = QStringLiteral("0123456789");
        QTest::newRow("accounts ok") << int(imAccounts) << QStringList{inn, "1", "7", "12", "0", "0"} << true
                                     << QStringList{};
        // An all-empty accounts row fails six checks; the last one names the empty code, so its
        // text ends in a space.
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
        // With the code given but no building found, only the lookup fails and its note names the
        // code 77.
        QTest::newRow("accounts unknown building")
            << int(imAccounts) << QStringList{inn, "1", "77", "12", "", ""} << false
            << QStringList{"Не найден дом с шифром 77"};
        // Payments leave the date, the amount and the source empty, and each of the three fails in
        // that order.
        QTest::newRow("payments") << int(imPayments) << QStringList{inn, "1", "", "", ""} << true
                                  << QStringList{"Не указана дата поступления", "Не указана сумма",
                                                 "Не указан источник"};
        QTest::newRow("counters") << int(imCounters) << QStringList{inn, "", "c", "n", "", "", "", ""} << true
                                  << QStringList{"Не указан лицевой счет", "Не указан тип счетчика"};
        QTest::newRow("balance") << int(imBalance) << QStringList{inn, "5", "", "", "", "", ""} << true
                                 << QStringList{"Не указана дата начала периода",
                                                "Не указана дата окончания периода"};
        // Works rows check a contractor's INN in the third field instead of the organization's; an
        // empty one fails both the presence check and the checksum.
        QTest::newRow("works empty inn")
            << int(imNorvexWorks) << QStringList{"g", "a", "", "n", "1", "2", "m", "", "", "", "", ""} << true
            << QStringList{"Не введен ИНН исполнителя", "ИНН не прошел проверку на контрольную сумму"};
        // Eleven digits fail only the checksum, not the presence check.
        QTest::newRow("works 11 digits")
            << int(imNorvexWorks)
            << QStringList{"g", "a", "77123456789", "n", "1", "2", "m", "", "", "", "", ""} << true
            << QStringList{"ИНН не прошел проверку на контрольную сумму"};
        // An INN that passes the checksum leaves no failed check.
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
        // ImpRowChecks returns the texts of the failed checks in order; an empty list means the
        // row passes.
        QCOMPARE(ImpRowChecks(TImpMode(mode), rec, QStringLiteral("0123456789"), found), failed);
    }

    void paymentDate_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // A date written as yyyyMMdd is turned into dd.MM.yyyy.
        QTest::newRow("valid") << "20230115" << true << "15.01.2023";
        QTest::newRow("month 13") << "20231315" << false
                                  << "Не удалось преобразовать строку в дату (20231315 -> 15.13.2023)";
        // The same fixed positions apply to any text: "15.01.2023" gives year "15.0", month "1."
        // and day "20", hence "20.1..15.0".
        QTest::newRow("dotted") << "15.01.2023" << false
                                << "Не удалось преобразовать строку в дату (15.01.2023 -> 20.1..15.0)";
        // Seven characters leave the day with one, "1", giving "1.01.2023".
        QTest::newRow("short") << "2023011" << false
                               << "Не удалось преобразовать строку в дату (2023011 -> 1.01.2023)";
    }
    void paymentDate() {
        QFETCH(QString, field);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        QString dmy, error;
        QCOMPARE(ImpPaymentDate(field, dmy, error), ok);
        // On success the date text is in dmy; on failure the message is in error.
        QCOMPARE(ok ? dmy : error, text);
    }

    void digits() {
        QVERIFY(IsDigits(QStringLiteral("0012")));
        // IsDigits refuses empty text, spaces, signs, exponents, trailing text and the
        // Arabic-Indic digits "١٢".
        for (const char* bad : {"", "1 ", "-1", "1e3", "12;DROP", "١٢"})
            QVERIFY2(!IsDigits(QString::fromUtf8(bad)), bad);
        // Billing codes: up to the range of the portal's column, ten digits.
        for (const char* good : {"7", "123456789", "1234567890", "2147483647"})
            QVERIFY2(IsBillingCode(QString::fromLatin1(good)), good);
        // 2147483648 is one more than the largest signed 32-bit integer, so it fails although it
        // has ten digits; eleven digits, empty text and letters fail too.
        for (const char* bad : {"2147483648", "12345678901", "", "12a"})
            QVERIFY2(!IsBillingCode(QString::fromLatin1(bad)), bad);
    }

    // The bytes of a file decide its encoding: UTF-8 with or without its byte order mark (which
    // never becomes part of a value), otherwise Windows-1251.
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        // All three inputs must decode to the same text; the last two differ only by the byte
        // order mark.
        QTest::newRow("windows-1251") << QByteArray("12\xE0;\xCA\xE0\xF1\xF1\xE0");
        QTest::newRow("utf-8") << QByteArray("12\xD0\xB0;\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0");
        QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                       "12\xD0\xB0;\xD0\x9A\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0");
    }
    void encodings() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(ImpFileText(bytes), QStringLiteral("12а;Касса"));
    }

    // A file of saved failed rows is told by the line the program writes first, whatever the shape
    // of the rows after it: a billing file with one more column is none, a saved file whose notes
    // were dropped or whose lines a spreadsheet padded still is one. Its first line is no row.
    void failedRowsFiles_data() {
        // Each case gives the file's bytes, whether it must be taken for a file of failed rows,
        // and how many rows must be read.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("failedRows");
        QTest::addColumn<int>("rows");
        TImpRec failed;
        failed.AFields = QStringList{"0123456789", "17", "x"};
        failed.AStatus = TImpRec::Failed;
        failed.ANote = QStringLiteral("Ошибка:\r\nНеверный номер");
        TImpRec loaded;
        loaded.AFields = QStringList{"0123456789", "18", "y"};
        loaded.AStatus = TImpRec::Loaded;
        // Of the three rows passed, the loaded one is left out, so the saved file holds two rows;
        // the ";" in the input's name must not split the mark line.
        const QByteArray saved = FailedRowsText({failed, loaded, failed}, QStringLiteral("A2301;31.txt"));
        QTest::newRow("saved") << saved << true << 2;
        // FailedRowsText writes a note's CR LF as a space, so splitting on CR LF yields whole
        // lines.
        QStringList lines = FromAnsi(saved).split(QStringLiteral("\r\n"));
        for (QString& line : lines) {
            // Only data lines start with "0" (the INN), so the mark line is left whole while each
            // row keeps its first three fields.
            if (line.startsWith(u'0'))
                line = line.section(u';', 0, 2);
        }
        QTest::newRow("notes dropped") << ToAnsi(lines.join(QStringLiteral("\r\n"))) << true << 2;
        // The mark line quoted and followed by empty fields, as a spreadsheet saves it, in UTF-8
        // with its mark, still identifies the file; one row follows.
        QTest::newRow("padded, quoted, UTF-8")
            << ("\xEF\xBB\xBF\"" + FromAnsi(saved).section(u'\r', 0, 0).toUtf8() +
                "\";;;\r\n0123456789;17;x;;\r\n")
            << true << 1;
        // Four fields where three are read but no mark: an ordinary billing file.
        QTest::newRow("extra column")
            << QByteArray("0123456789;17;x;note\r\n0123456789;18;y;more\r\n") << false << 2;
        // The mark counts only as the first line; on the second it is read as a row.
        QTest::newRow("mark not first")
            << QByteArray("0123456789;17;x\r\n#Domarix: строки с ошибками загрузки\r\n") << false << 2;
        // The mark alone, without a line break, still marks the file and yields no rows.
        QTest::newRow("mark alone") << ToAnsi(
                                           QStringLiteral("#Domarix: строки с ошибками загрузки файла A.txt"))
                                    << true << 0;
    }
    void failedRowsFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, failedRows);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A230131.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QList<TImpRec> read;
        // marked starts as the opposite of the expected value, so the comparison shows ReadImpFile
        // set it.
        bool marked = !failedRows;
        // Rows are read three fields wide, the width of the saved data.
        QVERIFY(ReadImpFile(path, 3, read, &marked));
        QCOMPARE(marked, failedRows);
        QCOMPARE(read.size(), rows);
        // The program's line is no row of a file it wrote.
        for (const TImpRec& r : read)
            QVERIFY2(!failedRows || r.AFields.at(0) == QStringLiteral("0123456789"),
                     qPrintable(r.AFields.join(u';')));
    }

    void failedRowsText() {
        TImpRec failed;
        failed.AFields = QStringList{"1", "2"};
        failed.AStatus = TImpRec::Failed;
        failed.ANote = QStringLiteral("Не указан\r\nсчет");
        // Starting at -1 shows that FailedRowsText writes the count.
        int count = -1;
        // The separator in the input's name stays out of the mark's field.
        QCOMPARE(FromAnsi(FailedRowsText({failed}, QStringLiteral("A23;0131.txt"), &count)),
                 QStringLiteral(
                     "#Domarix: строки с ошибками загрузки файла A23 0131.txt\r\n1;2;Не указан счет\r\n"));
        // The count is the number of failed rows written, not counting the mark line.
        QCOMPARE(count, 1);
        TImpRec dry = failed;
        dry.AStatus = TImpRec::WillLoad;
        // A row that will load has not failed, so nothing is written, not even the mark line, and
        // the count becomes 0.
        QVERIFY(FailedRowsText({dry}, QStringLiteral("A.txt"), &count).isEmpty());
        QCOMPARE(count, 0);
    }

    // How each file will be loaded, as the window tells it before the load.
    void loadWay() {
        // Without the failed-rows flag counters and accounts replace, payments and balance add;
        // with it every file mode adds.
        QVERIFY(ImpLoadWayText(imCounters, false).startsWith(QStringLiteral("Загрузка с заменой")));
        QVERIFY(ImpLoadWayText(imAccounts, false).startsWith(QStringLiteral("Загрузка с заменой")));
        for (TImpMode mode : {imPayments, imBalance})
            QVERIFY(ImpLoadWayText(mode, false).startsWith(QStringLiteral("Загрузка без замены")));
        for (TImpMode mode : {imAccounts, imPayments, imCounters, imBalance})
            QVERIFY(ImpLoadWayText(mode, true).contains(QStringLiteral("загрузка без замены")));
    }
};

// No widgets are needed, so the tests run under a core application.
QTEST_GUILESS_MAIN(TestImportFile)
#include "TestImportFile.moc"
