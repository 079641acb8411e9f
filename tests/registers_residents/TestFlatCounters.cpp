#include "AnsiCodec.h"
#include "FileDialogSeam.h"
#include "InspectorMeta.h"
#include "MessageSeam.h"
#include "ReadingRows.h"
#include "RegisterHarness.h"
#include "ResidentsFixture.h"
#include "SqlMonitor.h"
#include "VSTDateBox.h"
#include "VSTInspectorTable.h"
#include "ZipArchive.h"
#include "dFlatCounters.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

const QString Org = QStringLiteral("3543424424");
const QString MarksOrg = QStringLiteral("3579812501");   // the readings of the marks
const QString HistoryOrg = QStringLiteral("3597997630"); // meters with history outside the selection
constexpr int ColNo = 0;
constexpr int ColAccount = 1;
constexpr int ColValue = 11;
constexpr int ColDate = 12;

} // namespace

class TestFlatCounters : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QTemporaryDir dir;
    QStringList opened;

    TestSession Session() {
        TestSession s;
        s.inn = Org;
        return s;
    }
    // The texts of a column, top to bottom.
    QStringList Column(TreeModel* m, int column) {
        QStringList texts;
        for (int i = 0; i < m->RootNodeCount(); ++i)
            texts << m->OnGetText(*m->RootNode(i), column);
        return texts;
    }
    void Choose(TdFlatCountersForm& f, int typeKey, const QDate& after) {
        f.cbCType()->setCurrentIndex(f.cbCType()->findData(typeKey));
        f.edDT1()->SetDateTime(after.isValid() ? QDateTime(after, QTime(0, 0)) : QDateTime());
    }
    // What the window showed when it read the readings and their history with a statement each:
    // the description's SELECT ordered by account and type, and the marks of the organization's
    // readings of the type from a year before the date on.
    QStringList ExpectedNumbers(const QString& inn, int typeKey, const QDate& after) {
        const TTableRec& table = GetTableDef(3);
        int idColumn = -1;
        for (const TFieldRec& f : table.AFields) {
            if (f.AFieldName == QLatin1String("evid_id"))
                idColumn = f.AValueCol;
        }
        QSqlQuery q = db->dm().query(
            MakeTableRowsSQL(table, ReadingsCondition(inn, typeKey, after), "CN.account_id, CN.ctype_id"));
        QStringList numbers;
        while (q.next())
            numbers << q.value(idColumn).toString();
        return numbers;
    }
    QHash<qint64, QString> ExpectedMarks(const QString& inn, int typeKey, const QDate& after) {
        QString sql = "SELECT evid_id, account_id, ctype_id, count_num, evid_date, evid_value, prev_value "
                      "FROM Counters_evid WHERE org_inn = " +
                      StrToSQL(inn);
        if (typeKey != 0)
            sql += QStringLiteral(" AND ctype_id = %1").arg(typeKey);
        if (after.isValid())
            sql += " AND evid_date >= " + DateToSQL(after.addYears(-1));
        QSqlQuery q = db->dm().query(sql);
        std::vector<TReadingSample> samples;
        while (q.next()) {
            samples.push_back(
                {q.value(0).toLongLong(),
                 q.value(1).toString() + '|' + q.value(2).toString() + '|' + q.value(3).toString(),
                 q.value(4).toDateTime(), q.value(5).toDouble(), !q.value(6).isNull(),
                 q.value(6).toDouble()});
        }
        return ReadingFlags(samples);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        const QString guid = Value(QStringLiteral("SELECT MIN(HOUSEGUID) FROM Buildings"));
        ExecSQLScript(
            Format(QStringLiteral("DELETE FROM Counters_evid WHERE org_inn = %s"), {StrToSQL(Org)}));
        ExecSQLScript(Format(
            QStringLiteral(
                "INSERT INTO Counters_evid (evid_id, org_inn, account_id, HOUSEGUID, ctype_id, evid_value, "
                "evid_date) VALUES "
                "(99801, %1, 1000, %2, 3, 130.5, '2024-01-15 10:00:00'), "
                "(99802, %1, 99, %2, 1, 7, '2024-02-01 09:00:00'), "
                "(99803, %1, 99, %2, 3, 1000, '2024-03-10 12:00:00'), "
                "(99804, %1, 1000, %2, 1, 20, '2024-03-20 00:00:00'), "
                "(99805, '3570504213', 5, %2, 3, 1, '2024-03-20 00:00:00')")
                .replace(QStringLiteral("%1"), StrToSQL(Org))
                .replace(QStringLiteral("%2"), StrToSQL(guid)),
            {}));
        // A meter read monthly: +10, +10, +80 (a jump), 0, −10; another one below the billing's
        // reading; a third that only started.
        ExecSQLScript(
            Format(QStringLiteral("DELETE FROM Counters_evid WHERE org_inn = %s"), {StrToSQL(MarksOrg)}));
        ExecSQLScript(Format(
            QStringLiteral(
                "INSERT INTO Counters_evid (evid_id, org_inn, account_id, HOUSEGUID, ctype_id, count_num, "
                "prev_value, evid_value, evid_date) VALUES "
                "(99901, %1, 2000, %2, 4, 'A', NULL, 100, '2024-01-01'), "
                "(99902, %1, 2000, %2, 4, 'A', NULL, 110, '2024-02-01'), "
                "(99903, %1, 2000, %2, 4, 'A', NULL, 120, '2024-03-01'), "
                "(99904, %1, 2000, %2, 4, 'A', NULL, 200, '2024-04-01'), "
                "(99905, %1, 2000, %2, 4, 'A', NULL, 200, '2024-05-01'), "
                "(99906, %1, 2000, %2, 4, 'A', NULL, 190, '2024-06-01'), "
                "(99907, %1, 2001, %2, 4, 'B', 60, 50, '2024-06-01'), "
                "(99908, %1, 2002, %2, 4, 'C', NULL, 5, '2024-06-01')")
                .replace(QStringLiteral("%1"), StrToSQL(MarksOrg))
                .replace(QStringLiteral("%2"), StrToSQL(guid)),
            {}));
        // Two meters of one account and type (rows that tie in the order), given out of date
        // order; the second reading of meter C is of a building the portal does not have (never
        // shown, but its meter's next reading is compared with it); meter D read before the dates
        // chosen below, meter E only then; meter A also more than a year before.
        const QString orphan = QStringLiteral("00000000-0000-0000-0000-000000000000");
        QCOMPARE(Value("SELECT COUNT(*) FROM Buildings WHERE HOUSEGUID = " + StrToSQL(orphan)), "0");
        ExecSQLScript(
            Format(QStringLiteral("DELETE FROM Counters_evid WHERE org_inn = %s"), {StrToSQL(HistoryOrg)}));
        ExecSQLScript(Format(
            QStringLiteral(
                "INSERT INTO Counters_evid (evid_id, org_inn, account_id, HOUSEGUID, ctype_id, count_num, "
                "prev_value, evid_value, evid_date) VALUES "
                "(99956, %1, 3000, %2, 1, 'A', NULL, 200, '2024-05-01'), "
                "(99951, %1, 3000, %2, 1, 'A', NULL, 10, '2023-01-10'), "
                "(99955, %1, 3000, %2, 1, 'A', NULL, 70, '2024-04-01'), "
                "(99952, %1, 3000, %2, 1, 'A', NULL, 50, '2023-06-01'), "
                "(99957, %1, 3000, %2, 1, 'B', 8, 5, '2024-03-10'), "
                "(99954, %1, 3000, %2, 1, 'A', NULL, 70, '2024-03-05'), "
                "(99953, %1, 3000, %2, 1, 'A', NULL, 60, '2023-12-01'), "
                "(99961, %1, 3001, %2, 1, 'C', NULL, 100, '2024-03-02'), "
                "(99962, %1, 3001, %3, 1, 'C', NULL, 200, '2024-03-20'), "
                "(99963, %1, 3001, %2, 1, 'C', NULL, 200, '2024-04-02'), "
                "(99971, %1, 3002, %2, 2, 'D', NULL, 40, '2024-02-01'), "
                "(99972, %1, 3002, %2, 2, 'D', NULL, 30, '2024-03-15'), "
                "(99981, %1, 3003, %2, 1, 'E', NULL, 1, '2024-01-01')")
                .replace(QStringLiteral("%1"), StrToSQL(HistoryOrg))
                .replace(QStringLiteral("%2"), StrToSQL(guid))
                .replace(QStringLiteral("%3"), StrToSQL(orphan)),
            {}));
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        FileDialogSeam::reset();
        opened.clear();
        FileDialogSeam::setDocumentOpener([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    void cleanup() {
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QCOMPARE(FileDialogSeam::pendingFileNames(), 0);
    }

    // An empty grid with the columns of the description; every type, yesterday; nothing to
    // export to a workbook yet.
    void opensEmpty() {
        TestSession s = Session();
        RegisterWindow<TdFlatCountersForm> w(s);
        QCOMPARE(w.model()->RootNodeCount(), 0);
        QCOMPARE(w.form.VST1()->ColumnCount(), 15); // and the marks
        QCOMPARE(w.model()->ColumnCaption(ColValue), QStringLiteral("Показания"));
        QCOMPARE(w.form.cbCType()->currentText(), QStringLiteral("Все счетчики"));
        QCOMPARE(w.form.edDT1()->DateTime().date(), QDate::currentDate().addDays(-1));
        QVERIFY(!w.Enabled(w.form.actExpExcel()));
        QVERIFY(w.Enabled(w.form.actExpTxt()));
    }

    // The organization's readings by type and submission date, ordered by account and type.
    void selection_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("all, any date") << 0 << QDate() << QStringList{"99802", "99803", "99804", "99801"};
        QTest::newRow("heat after 1 Feb") << 3 << QDate(2024, 2, 1) << QStringList{"99803"};
        QTest::newRow("cold from 1 Feb") << 1 << QDate(2024, 2, 1) << QStringList{"99802", "99804"};
        QTest::newRow("all after 11 Mar") << 0 << QDate(2024, 3, 11) << QStringList{"99804"};
        QTest::newRow("sewage") << 5 << QDate() << QStringList{};
    }
    void selection() {
        QFETCH(int, type);
        QFETCH(QDate, after);
        QFETCH(QStringList, numbers);
        TestSession s = Session();
        RegisterWindow<TdFlatCountersForm> w(s);
        QVERIFY(w.form.lbCount()->text().isEmpty()); // nothing selected yet
        Choose(w.form, type, after);
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actRequery());
        // The rows and the history of their meters for the marks: one statement.
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        QCOMPARE(Column(w.model(), ColNo), numbers);
        QCOMPARE(w.Enabled(w.form.actExpExcel()), !numbers.isEmpty());
        QCOMPARE(w.form.lbCount()->text(),
                 QStringLiteral("Выбрано показаний: ") + QString::number(numbers.size()));
    }

    // A header click sorts for real: numbers as numbers, dates as dates; again: descending; a new
    // selection keeps the order.
    void sortsByValue() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        TestSession s = Session();
        RegisterWindow<TdFlatCountersForm> w(s);
        Choose(w.form, 0, QDate());
        w.Trigger(w.form.actRequery());
        TVSTree* grid = w.form.VST1();
        emit grid->headerClicked(ColValue, Qt::LeftButton);
        QCOMPARE(Column(w.model(), ColValue), (QStringList{"7", "20", "130,5", "1000"}));
        emit grid->headerClicked(ColValue, Qt::LeftButton);
        QCOMPARE(Column(w.model(), ColValue), (QStringList{"1000", "130,5", "20", "7"}));
        emit grid->headerClicked(ColDate, Qt::LeftButton);
        QCOMPARE(Column(w.model(), ColNo), (QStringList{"99801", "99802", "99803", "99804"}));
        emit grid->headerClicked(ColAccount, Qt::LeftButton);
        QCOMPARE(Column(w.model(), ColAccount).mid(0, 2), (QStringList{"99", "99"}));
        emit grid->headerClicked(ColDate, Qt::LeftButton);
        emit grid->headerClicked(ColDate, Qt::LeftButton);
        w.Trigger(w.form.actRequery());
        QCOMPARE(Column(w.model(), ColNo), (QStringList{"99804", "99803", "99802", "99801"}));
        QLocale::setDefault(QLocale::c());
    }

    // "В текстовый файл": the chosen file is written and opened; an existing one only after the
    // question; cancelling writes nothing.
    void exportToText() {
        TestSession s = Session();
        RegisterWindow<TdFlatCountersForm> w(s);
        Choose(w.form, 3, QDate());
        w.Trigger(w.form.actRequery());
        const QString path = dir.filePath(QStringLiteral("readings.txt"));
        FileDialogSeam::setNextFileName(path);
        w.Trigger(w.form.actExpTxt());
        QCOMPARE(FileDialogSeam::history().last().fileName, QStringLiteral("Показания счетчиков"));
        QCOMPARE(FileDialogSeam::history().last().defaultSuffix, QStringLiteral("txt"));
        QCOMPARE(FileDialogSeam::history().last().filter,
                 QStringLiteral("Все файлы (*.*);;txt-файлы (*.txt) (B*.txt)"));
        QCOMPARE(opened, QStringList{path});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("\r\n"), 2);
        file.close();

        // Declining the overwrite question leaves the file untouched and opens nothing.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("old");
        file.close();
        FileDialogSeam::setNextFileName(path);
        MessageSeam::setNextAnswer(mrNo);
        w.Trigger(w.form.actExpTxt());
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Перезаписать существующий файл?\r\n") + path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
        file.close();
        QCOMPARE(opened.size(), 1);

        FileDialogSeam::setNextFileName(QString());
        w.Trigger(w.form.actExpTxt());
        QCOMPARE(opened.size(), 1);
    }

    // An empty grid writes no file and opens nothing.
    void emptyGridToText() {
        TestSession s = Session();
        RegisterWindow<TdFlatCountersForm> w(s);
        const QString path = dir.filePath(QStringLiteral("none.txt"));
        FileDialogSeam::setNextFileName(path);
        w.Trigger(w.form.actExpTxt());
        QVERIFY(!QFile::exists(path));
        QVERIFY(opened.isEmpty());
    }

    // The marks of a meter's readings against the previous reading and the usual consumption.
    void readingMarks_data() {
        QTest::addColumn<QList<double>>("values"); // monthly readings of one meter
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("steady") << QList<double>{1, 2, 3, 4} << QStringList{"", "", "", ""};
        QTest::newRow("jump after two")
            << QList<double>{0, 10, 20, 51} << QStringList{"", "", "", "Скачок расхода"};
        QTest::newRow("three times is usual") << QList<double>{0, 10, 20, 50} << QStringList{"", "", "", ""};
        QTest::newRow("jump needs history") << QList<double>{0, 10, 100} << QStringList{"", "", ""};
        QTest::newRow("down and zero")
            << QList<double>{5, 4, 4, 6} << QStringList{"", "Меньше предыдущих", "Нулевой расход", ""};
    }
    void readingMarks() {
        QFETCH(QList<double>, values);
        QFETCH(QStringList, marks);
        std::vector<TReadingSample> samples;
        // Given out of order: the marks follow the dates.
        for (int i = int(values.size()) - 1; i >= 0; --i)
            samples.push_back(
                {i + 1, QStringLiteral("m"), QDateTime(QDate(2024, 1 + i, 1), QTime(0, 0)), values[i]});
        samples.push_back({100, QStringLiteral("other"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 0});
        const QHash<qint64, QString> flags = ReadingFlags(samples);
        QStringList got;
        for (int i = 0; i < values.size(); ++i)
            got << flags.value(i + 1);
        QCOMPARE(got, marks);
        QVERIFY(!flags.contains(100));
    }

    // The marks in the grid: from the meter's history before the selected dates too, sortable; the
    // text export keeps the columns of the readings only, whatever the sort.
    void marksInTheGrid() {
        TestSession s = Session();
        s.inn = MarksOrg;
        RegisterWindow<TdFlatCountersForm> w(s);
        Choose(w.form, 4, QDate(2024, 3, 15));
        w.Trigger(w.form.actRequery());
        const int flag = w.form.FlagColumn();
        QCOMPARE(w.model()->ColumnCaption(flag), QStringLiteral("Отметка"));
        QCOMPARE(Column(w.model(), ColNo), (QStringList{"99904", "99905", "99906", "99907", "99908"}));
        QCOMPARE(Column(w.model(), flag), (QStringList{"Скачок расхода", "Нулевой расход",
                                                       "Меньше предыдущих", "Меньше предыдущих", ""}));
        emit w.form.VST1()->headerClicked(flag, Qt::LeftButton);
        QCOMPARE(Column(w.model(), flag).first(), QString());
        const QString path = dir.filePath(QStringLiteral("marks.txt"));
        FileDialogSeam::setNextFileName(path);
        w.Trigger(w.form.actExpTxt());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 6); // five rows and the end of the last
        QVERIFY(lines[0].startsWith("99908;"));
        QVERIFY(lines[1].startsWith("99904;") || lines[1].startsWith("99906;") ||
                lines[1].startsWith("99907;"));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(lines[i].count(';'), flag - 1);
            for (const char* mark : {"Меньше предыдущих", "Нулевой расход", "Скачок расхода"})
                QVERIFY(!lines[i].contains(ToAnsi(QString::fromUtf8(mark))));
        }
    }

    // One statement brings the rows and the history of their meters: the grid shows the rows and
    // the marks that a statement for each gave, in their order; history rows never reach it.
    void historyInTheSameStatement_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QStringList>("numbers"); // in any order
        QTest::newRow("all from 1 Mar")
            << 0 << QDate(2024, 3, 1)
            << QStringList{"99954", "99955", "99956", "99957", "99961", "99963", "99972"};
        QTest::newRow("cold from 1 Mar")
            << 1 << QDate(2024, 3, 1) << QStringList{"99954", "99955", "99956", "99957", "99961", "99963"};
        QTest::newRow("hot from 1 Mar") << 2 << QDate(2024, 3, 1) << QStringList{"99972"};
        QTest::newRow("cold from 21 Mar")
            << 1 << QDate(2024, 3, 21) << QStringList{"99955", "99956", "99963"};
        QTest::newRow("any date") << 0 << QDate()
                                  << QStringList{"99951", "99952", "99953", "99954", "99955", "99956",
                                                 "99957", "99961", "99963", "99971", "99972", "99981"};
        QTest::newRow("nothing yet") << 0 << QDate(2030, 1, 1) << QStringList{};
    }
    void historyInTheSameStatement() {
        QFETCH(int, type);
        QFETCH(QDate, after);
        QFETCH(QStringList, numbers);
        TestSession s = Session();
        s.inn = HistoryOrg;
        RegisterWindow<TdFlatCountersForm> w(s);
        QVERIFY(w.form.lbCount()->text().isEmpty()); // nothing selected yet
        Choose(w.form, type, after);
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actRequery());
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        const QStringList shown = Column(w.model(), ColNo);
        QStringList sorted = shown;
        sorted.sort();
        QCOMPARE(sorted, numbers);
        QCOMPARE(shown, ExpectedNumbers(HistoryOrg, type, after));
        const QHash<qint64, QString> marks = ExpectedMarks(HistoryOrg, type, after);
        QStringList expected;
        for (const QString& number : shown)
            expected << marks.value(number.toLongLong());
        QCOMPARE(Column(w.model(), w.form.FlagColumn()), expected);
        // Marks that only the history outside the rows gives: the reading after the one of the
        // unknown building did not move; the hot one went down from February's.
        const auto markOf = [&](const QString& number) {
            const qsizetype row = shown.indexOf(number);
            return row < 0 ? QStringLiteral("(not shown)") : Column(w.model(), w.form.FlagColumn()).at(row);
        };
        if (type != 2 && !numbers.isEmpty())
            QCOMPARE(markOf("99963"), QStringLiteral("Нулевой расход"));
        if (type != 1 && after.isValid() && !numbers.isEmpty())
            QCOMPARE(markOf("99972"), QStringLiteral("Меньше предыдущих"));
        if (type == 1 && after == QDate(2024, 3, 1))
            QCOMPARE(markOf("99956"), QStringLiteral("Скачок расхода"));
    }

    // A portal whose readings description reads a table of its own: the history the marks need is
    // not there, yet "Выборка" lists the readings, without marks, and says why once.
    void readingsWithoutTheHistoryTable() {
        QVERIFY(db->exec("RENAME TABLE Counters_evid TO Meter_readings"));
        QVERIFY(db->exec("UPDATE Tables_properties SET table_name = 'Meter_readings' WHERE table_id = 3"));
        db->grantProgram(QStringLiteral("SELECT"), QStringLiteral("Meter_readings"));
        ClearTableDefs();
        const auto restore = qScopeGuard([this] {
            db->exec("RENAME TABLE Meter_readings TO Counters_evid");
            db->exec("UPDATE Tables_properties SET table_name = 'Counters_evid' WHERE table_id = 3");
            ClearTableDefs();
        });
        TestSession s = Session();
        s.inn = MarksOrg;
        RegisterWindow<TdFlatCountersForm> w(s);
        Choose(w.form, 4, QDate(2024, 3, 15));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actRequery());
        QCOMPARE(Column(w.model(), ColNo), (QStringList{"99904", "99905", "99906", "99907", "99908"}));
        QCOMPARE(Column(w.model(), w.form.FlagColumn()), QStringList(5, QString()));
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(
            MessageSeam::history().first().text.startsWith(QStringLiteral("Показания выбраны без отметок")));
        QVERIFY(MessageSeam::history().first().text.contains(QStringLiteral("Counters_evid")));
        w.Trigger(w.form.actRequery());
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(w.model()->RootNodeCount(), 5);
    }

    void exportToExcel() {
        TestSession s = Session();
        RegisterWindow<TdFlatCountersForm> w(s);
        Choose(w.form, 0, QDate());
        w.Trigger(w.form.actRequery());
        w.Trigger(w.form.actExpExcel());
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].endsWith(QStringLiteral(".xlsx")));
        // In the temporary folder, whatever letters its name has (a Cyrillic profile on Windows).
        QCOMPARE(QFileInfo(opened[0]).absolutePath(), QDir(QDir::tempPath()).absoluteFilePath("Domarix"));

        // Read back: the sheet named after the register, its first row the grid's column captions.
        ZipArchive workbook(opened[0]);
        QVERIFY2(workbook.open(), qPrintable(opened[0]));
        const auto entryText = [&](const QString& name) {
            QByteArray data;
            for (const ZipArchive::Entry& e : workbook.entries())
                if (e.name == name && !workbook.read(e, [&](const char* d, qint64 n) {
                        data.append(d, n);
                        return true;
                    }))
                    return QString();
            return QString::fromUtf8(data);
        };
        QVERIFY(entryText("xl/workbook.xml").contains(QStringLiteral("name=\"Показания счетчиков\"")));
        const QString sheet = entryText("xl/worksheets/sheet1.xml");
        const TreeModel* model = w.form.VST1()->Model();
        QVERIFY(model->ColumnCount() > 0);
        for (int c = 0; c < model->ColumnCount(); ++c)
            QVERIFY2(sheet.contains(QStringLiteral("<t>%1</t>").arg(model->ColumnCaption(c).toHtmlEscaped())),
                     qPrintable(model->ColumnCaption(c)));
        QFile::remove(opened[0]);
    }
};

QTEST_MAIN(TestFlatCounters)
#include "TestFlatCounters.moc"
