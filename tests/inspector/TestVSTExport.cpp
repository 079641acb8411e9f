#include "AnsiCodec.h"
#include "FileDialogSeam.h"
#include "Format.h"
#include "MessageSeam.h"
#include "SQLUtils.h"
#include "TestDb.h"
#include "VSTExport.h"
#include "VSTExportDialog.h"
#include "VSTInspectorTable.h"
#include "VSTUtils.h"
#include "VSTree.h"
#include "XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Org = QStringLiteral("3543424424");

// Days since 1899-12-30, the spreadsheet's serial of a date-time.
double Serial(const QDateTime& dt) {
    return QDate(1899, 12, 30).daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

class TestVSTExport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString guid;
    QString town;
    QString heat, cold; // names of the meter types 3 and 1
    QTemporaryDir dir;
    QTemporaryDir settingsDir;

    // The meter readings grid (table 3) of the organization: two readings, the second hidden.
    std::unique_ptr<TVSTree> ReadingsGrid() {
        auto tree = std::make_unique<TVSTree>();
        BuildTableColumns(tree.get(), 3);
        LoadTableRows(tree.get(), 3, Format(QStringLiteral("CN.org_inn = %s"), {StrToSQL(Org)}), 1,
                      QStringLiteral("CN.account_id"));
        return tree;
    }

private slots:
    void initTestCase() {
        // The folders dialogs start in are settings: the user's own stay out of the test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QVERIFY(dir.isValid());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        guid = GetSQLStrFmt("SELECT MIN(HOUSEGUID) FROM Buildings WHERE addr_street <> ''", {});
        town = GetSQLStrFmt("SELECT addr_town FROM Buildings WHERE HOUSEGUID = %s", {StrToSQL(guid)});
        heat = GetSQLStrFmt("SELECT ctype_name FROM Counter_types WHERE ctype_id = 3", {});
        cold = GetSQLStrFmt("SELECT ctype_name FROM Counter_types WHERE ctype_id = 1", {});
        ExecSQLScript(
            Format(QStringLiteral("DELETE FROM Counters_evid WHERE org_inn = %s"), {StrToSQL(Org)}));
        ExecSQLScript(Format(
            QStringLiteral(
                "INSERT INTO Counters_evid (evid_id, org_inn, account_id, HOUSEGUID, flat_num, ctype_id, "
                "count_code, count_num, prev_value, prev_date, evid_value, evid_date) VALUES "
                "(900001, %s, 4401, %s, '12а', 3, 'T;1', 'ТС-1', 123.456, '2024-02-29', 130.5, "
                "'2024-03-15 14:30:00'), "
                "(900002, %s, 4402, %s, '', 1, '', 'ХВ-2', NULL, NULL, 7, '2024-03-16 00:00:00')"),
            {StrToSQL(Org), StrToSQL(guid), StrToSQL(Org), StrToSQL(guid)}));
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        FileDialogSeam::reset();
        QLocale::setDefault(QLocale::c());
    }

    void columnNames_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        for (auto [c, n] : std::initializer_list<std::pair<int, const char*>>{{0, "A"},
                                                                              {25, "Z"},
                                                                              {26, "AA"},
                                                                              {27, "AB"},
                                                                              {51, "AZ"},
                                                                              {52, "BA"},
                                                                              {701, "ZZ"},
                                                                              {702, "AAA"}})
            QTest::newRow(n) << c << QString::fromLatin1(n);
    }
    void columnNames() {
        QFETCH(int, column);
        QFETCH(QString, name);
        QCOMPARE(XlsColumnName(column), name);
    }

    // Header row of every column in index order, numbers as numbers, dates as dates with a date
    // format, texts (coded values by their display text) as texts; a hidden row is left out.
    void workbookOfReadings() {
        auto tree = ReadingsGrid();
        TreeModel* m = tree->Model();
        QCOMPARE(m->RootNodeCount(), 2);
        QCOMPARE(tree->ColumnCount(), 14);
        tree->header()->moveSection(1, 5); // the place on screen does not matter
        tree->SetHidden(m->RootNode(1), true);
        const QString path = dir.filePath(QStringLiteral("readings.xlsx"));
        QVERIFY(ExportGridToXlsx(tree.get(), path));
        const QMap<QString, XlsxCell> cells = ReadXlsxSheet(path);
        for (int c = 0; c < 14; ++c)
            QCOMPARE(cells.value(XlsColumnName(c) + u'1').value, m->ColumnCaption(c));
        QCOMPARE(cells.value(QStringLiteral("B1")).value, QStringLiteral("Лицевой счёт"));
        auto number = [&](const char* ref, double expected) {
            const XlsxCell c = cells.value(QLatin1String(ref));
            QVERIFY2(c.type.isEmpty(), ref);
            QCOMPARE(c.value.toDouble(), expected);
        };
        number("A2", 900001);
        number("B2", 4401);
        number("J2", 123.456);
        number("L2", 130.5);
        QCOMPARE(cells.value(QStringLiteral("C2")).value, town);
        QCOMPARE(cells.value(QStringLiteral("F2")).value, QStringLiteral("12а"));
        QCOMPARE(cells.value(QStringLiteral("G2")).value, heat);
        QCOMPARE(cells.value(QStringLiteral("I2")).value, QStringLiteral("T;1"));
        QCOMPARE(cells.value(QStringLiteral("N2")).value, Org);
        QVERIFY(!cells.value(QStringLiteral("N2")).type.isEmpty());
        // Dates: the serial number with a date format.
        const XlsxCell prev = cells.value(QStringLiteral("K2"));
        QVERIFY(prev.type.isEmpty());
        QCOMPARE(prev.value.toDouble(), Serial(QDateTime(QDate(2024, 2, 29), QTime(0, 0))));
        QCOMPARE(XlsxNumberFormat(path, prev.style), QStringLiteral("dd.mm.yyyy"));
        const XlsxCell given = cells.value(QStringLiteral("M2"));
        QVERIFY(given.type.isEmpty());
        QVERIFY(XlsxNumberFormat(path, given.style).startsWith(QStringLiteral("dd.mm.yyyy")));
        QCOMPARE(QDate(1899, 12, 30).addDays(qint64(given.value.toDouble())), QDate(2024, 3, 15));
        QVERIFY(!cells.contains(QStringLiteral("A3")));
    }

    // Long whole numbers (account numbers of 12 digits) are shown in full: the format "0", not
    // General; shorter numbers keep the General format.
    void workbookLongCodes() {
        ExecSQLScript("UPDATE Counters_evid SET account_id = 100200300400 WHERE evid_id = 900002");
        auto tree = ReadingsGrid();
        ExecSQLScript("UPDATE Counters_evid SET account_id = 4402 WHERE evid_id = 900002");
        const QString path = dir.filePath(QStringLiteral("codes.xlsx"));
        QVERIFY(ExportGridToXlsx(tree.get(), path));
        const QMap<QString, XlsxCell> cells = ReadXlsxSheet(path);
        const XlsxCell code = cells.value(QStringLiteral("B3"));
        QVERIFY(code.type.isEmpty());
        QCOMPARE(code.value.toDouble(), 100200300400.0);
        QCOMPARE(XlsxNumberFormat(path, code.style), QStringLiteral("0"));
        QCOMPARE(cells.value(QStringLiteral("B2")).style, 0);
    }

    // Columns beyond Z get two letters.
    void workbookBeyondZ() {
        TVSTree tree;
        for (int c = 0; c < 28; ++c)
            AddVSTColumn(&tree, 50, QStringLiteral("C%1").arg(c), 7, VSTColumnOptions, Qt::AlignLeft);
        tree.Model()->OnGetText = [](const TreeNode& n, int c) {
            return QStringLiteral("r%1c%2").arg(n.Index()).arg(c);
        };
        tree.Model()->AddChild(nullptr, 0);
        tree.Model()->AddChild(nullptr, 1);
        const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
        QVERIFY(ExportGridToXlsx(&tree, path));
        const QMap<QString, XlsxCell> cells = ReadXlsxSheet(path);
        QCOMPARE(cells.value(QStringLiteral("Z1")).value, QStringLiteral("C25"));
        QCOMPARE(cells.value(QStringLiteral("AA1")).value, QStringLiteral("C26"));
        QCOMPARE(cells.value(QStringLiteral("AB3")).value, QStringLiteral("r1c27"));
        QCOMPARE(cells.size(), 28 * 3);
    }

    // "В Excel": the workbook goes to the temporary folder and is opened, its sheet named after the
    // window; without an application that opens it, the user is told where it was saved and may
    // save it elsewhere, which removes the temporary one.
    void excelOpensTheWorkbook() {
        auto tree = ReadingsGrid();
        QString opened;
        FileDialogSeam::setDocumentOpener([&opened](const QString& p) {
            opened = p;
            return true;
        });
        VSTExportToExcel(tree.get(), QStringLiteral("Показания счетчиков"));
        QVERIFY(opened.endsWith(QStringLiteral(".xlsx")));
        QVERIFY(QFileInfo(opened).fileName().startsWith(QStringLiteral("Показания счетчиков")));
        QCOMPARE(ReadXlsxSheet(opened).value(QStringLiteral("B3")).value, QStringLiteral("4402"));
        QVERIFY(QString::fromUtf8(XlsxEntry(opened, QStringLiteral("xl/workbook.xml")))
                    .contains(QStringLiteral("<sheet name=\"Показания счетчиков\"")));
        QFile::remove(opened);

        QString written;
        FileDialogSeam::setDocumentOpener([&written](const QString& p) {
            written = p;
            return false;
        });
        const QString elsewhere = dir.filePath(QStringLiteral("показания.xlsx"));
        MessageSeam::setNextAnswer(mrYes);
        FileDialogSeam::setNextFileName(elsewhere);
        VSTExportToExcel(tree.get(), QStringLiteral("Показания счетчиков"));
        const QString question = MessageSeam::history().last().text;
        QVERIFY2(question.startsWith(QStringLiteral("Excel не найден. Книга сохранена в файл")) &&
                     question.contains(QDir::toNativeSeparators(written)),
                 qPrintable(question));
        QCOMPARE(ReadXlsxSheet(elsewhere).value(QStringLiteral("B3")).value, QStringLiteral("4402"));
        QVERIFY(!QFile::exists(written)); // saved elsewhere: no copy left in the temporary folder

        // "Нет": no file dialog; the workbook stays in the temporary folder.
        MessageSeam::setNextAnswer(mrNo);
        VSTExportToExcel(tree.get(), QStringLiteral("Показания счетчиков"));
        QCOMPARE(FileDialogSeam::pendingFileNames(), 0);
        QVERIFY(QFile::exists(written));
        QFile::remove(written);
        FileDialogSeam::reset();
    }

    // "В текстовый файл" opens what it wrote; when nothing opens text files, it says where it
    // wrote and opens the folder if the user wants. The dialog starts in the user's Documents.
    void textFileAskedAndShown() {
        auto tree = ReadingsGrid();
        const QString path = dir.filePath(QStringLiteral("asked.txt"));
        for (const bool opens : {true, false}) {
            QStringList asked;
            FileDialogSeam::reset();
            MessageSeam::reset();
            FileDialogSeam::setDocumentOpener([&asked, opens](const QString& p) {
                asked << p;
                return opens || QFileInfo(p).isDir();
            });
            FileDialogSeam::setNextFileName(path);
            QFile::remove(path);
            if (!opens)
                MessageSeam::setNextAnswer(mrYes);
            VSTExportToTextAsked(tree.get(), QStringLiteral("Показания счетчиков"));
            QCOMPARE(FileDialogSeam::history().last().folder, FileDialogSeam::DocumentsFolder());
            QVERIFY(QFile::exists(path));
            if (opens) {
                QCOMPARE(asked, QStringList{path});
                QVERIFY(MessageSeam::history().isEmpty());
            } else {
                QCOMPARE(asked, (QStringList{path, dir.path()}));
                QVERIFY(MessageSeam::history().last().text.contains(QDir::toNativeSeparators(path)));
            }
        }
        FileDialogSeam::reset();
        MessageSeam::reset();
    }

    // Sheet names a workbook refuses are made acceptable.
    void sheetNames() {
        const QList<std::pair<QString, QString>> cases{
            {QStringLiteral("Показания счетчиков"), QStringLiteral("Показания счетчиков")},
            {QStringLiteral("Дом [1]: кв/1*?"), QStringLiteral("Дом 1 кв 1")},
            {QStringLiteral("'кавычки'"), QStringLiteral("кавычки")},
            {QStringLiteral("Очень длинное название окна программы"),
             QStringLiteral("Очень длинное название окна про")},
            {QStringLiteral("[]"), QStringLiteral("Лист1")},
        };
        for (const auto& [title, sheet] : cases)
            QCOMPARE(XlsSheetName(title), sheet);
    }

    // The text file: one line per visible row, every column, ";"-joined without quoting, CR LF,
    // Windows-1251, numbers as the grid shows them (Russian locale: comma).
    void textFileByteForByte() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        auto tree = ReadingsGrid();
        const QString path = dir.filePath(QStringLiteral("readings.txt"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x')); // an older, longer file is replaced
        old.close();
        QVERIFY(VSTExportToText(tree.get(), path));
        const TreeModel* m = tree->Model();
        const QString street = m->OnGetText(*m->RootNode(0), 3);
        const QString build = m->OnGetText(*m->RootNode(0), 4);
        const QString expected =
            QStringLiteral("900001;4401;%1;%2;%3;12а;%5;ТС-1;T;1;123,456;29.02.2024;130,5;15.03.2024;%4\r\n"
                           "900002;4402;%1;%2;%3;;%6;ХВ-2;;;;7;16.03.2024;%4\r\n")
                .arg(town, street, build, Org, heat, cold);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes, ToAnsi(expected));
        QVERIFY(bytes.contains(QByteArray("\xD2\xD1-1"))); // "ТС-1" in Windows-1251
    }

    // No visible row: no file; a file that cannot be opened: the message, nothing written.
    void textFileFailures() {
        auto tree = ReadingsGrid();
        TreeModel* m = tree->Model();
        tree->SetHidden(m->RootNode(0), true);
        tree->SetHidden(m->RootNode(1), true);
        const QString path = dir.filePath(QStringLiteral("empty.txt"));
        QVERIFY(!VSTExportToText(tree.get(), path));
        QVERIFY(!QFile::exists(path));
        tree->SetHidden(m->RootNode(1), false);
        const QString bad = dir.filePath(QStringLiteral("no/such/folder/r.txt"));
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(!VSTExportToText(tree.get(), bad));
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Ошибка доступа к файлу ") + bad);
    }
};

QTEST_MAIN(TestVSTExport)
#include "TestVSTExport.moc"
