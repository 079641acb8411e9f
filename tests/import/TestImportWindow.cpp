#include "AnsiCodec.h"
#include "DataMod.h"
#include "FileDialogSeam.h"
#include "Format.h"
#include "ImportFile.h"
#include "ImportTestKit.h"
#include "MsgDlgTypes.h"
#include "SQLUtils.h"
#include "SqlTransaction.h"
#include "TestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

// The import window over the demo portal database: reading each billing file, loading its rows
// through the portal's procedures with their states and notes, the summary, stopping, the dry run,
// and the meters import that keeps the old meters when nothing loads.
class TestImportWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDb> db;
    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    const QString inn = QStringLiteral("0276412185");
    QString code1, code2, guid1, otherGuid, acc1, acc2;

    QVariant Value(const QString& sql) { return db->value(sql); }

    // Opens a file of `mode` in the window: the prompt is answered, the file dialog returns `path`.
    void Open(TImportForm& form, int mode, const QString& path) {
        AnswerModePrompt(mode);
        ImpFileDialogSeam::setNextFileNames({path});
        QVERIFY(TriggerIfEnabled(form.actOpen()));
    }

    // Loads the grid; the summary is answered.
    void Load(TImportForm& form, QAction* command = nullptr) {
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(TriggerIfEnabled(command ? command : form.actExec()));
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }
    // Loads a file that replaces far more than it brings: the question is asked and answered "Да".
    void LoadReplacingMore(TImportForm& form, const QString& questionStart) {
        MessageSeam::setNextAnswers({mrYes, mrOk});
        QVERIFY(TriggerIfEnabled(form.actExec()));
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        const QString question = MessageSeam::history().at(MessageSeam::history().size() - 2).text;
        QVERIFY2(question.startsWith(questionStart), qPrintable(question));
    }
    // Loads answering "Да" should the replace question come (it depends on what earlier tests
    // left stored); true when it came.
    bool LoadAnsweringYes(TImportForm& form) {
        MessageSeam::reset();
        MessageSeam::setNextAnswers({mrYes, mrOk});
        if (!TriggerIfEnabled(form.actExec()))
            return false;
        const bool asked = MessageSeam::pendingAnswers() == 0;
        MessageSeam::reset();
        return asked;
    }

private slots:
    void initTestCase() {
        // The folders dialogs start in are settings: the user's own stay out of the test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        QVERIFY2(db->isOpen(), qPrintable(db->error()));
        QSqlQuery q = db->dm().query(
            Format(QStringLiteral(
                       "SELECT b.build_index_2, b.HOUSEGUID, a.account_id FROM Accounts a JOIN Buildings b "
                       "USING (HOUSEGUID) WHERE a.org_inn = %s AND a.deleted = 0 ORDER BY "
                       "b.build_index_2, a.account_id"),
                   {StrToSQL(inn)}));
        QVERIFY(q.next());
        code1 = q.value(0).toString();
        guid1 = q.value(1).toString();
        acc1 = q.value(2).toString();
        while (q.next() && q.value(0).toString() == code1) {
        }
        code2 = q.value(0).toString();
        acc2 = q.value(2).toString();
        // A building of another organization with the same code.
        otherGuid = Value(Format(QStringLiteral("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn <> %s AND "
                                                "build_index_2 = %s LIMIT 1"),
                                 {StrToSQL(inn), code1}))
                        .toString();
        QVERIFY(!code2.isEmpty() && !otherGuid.isEmpty());
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        ImpFileDialogSeam::reset();
    }

    void accountsFile() {
        const QString acc3 = QStringLiteral("99990001");
        const QString path = WriteAnsiFile(
            dir, QStringLiteral("A230131.txt"),
            {inn + ";" + acc1 + ";" + code1 + ";1;1500,50;210.25",
             inn + ";" + acc3 + ";" + code1 + ";99а;0;0", "3519796527;" + acc1 + ";" + code1 + ";1;0;0",
             inn + ";" + acc2 + ";" + code2 + ";1;7;7", inn + ";" + acc2 + ";9999999;1;7;7",
             inn + ";" + acc2 + ";" + code2 + " OR 1=1;1;7;7", "", inn + ";5"});
        const int otherFlatsBefore =
            Value("SELECT COUNT(*) FROM Flats WHERE deleted = 1 AND HOUSEGUID = " + StrToSQL(otherGuid))
                .toInt();
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        form.show();
        QVERIFY(!Enabled(form.actExec()));
        QVERIFY(!Enabled(form.actStop()));
        Open(form, 2, path);
        QCOMPARE(ImpFileDialogSeam::askedFilters(),
                 QStringList{"TXT-файлы с выгрузкой лицевых счетов (A*.txt)|A*.txt|Все TXT-файлы|*.TXT"});
        QCOMPARE(form.LBNote()->text(),
                 QStringLiteral("Лицевые счета и квартиры (информация на 31.01.2023)"));
        QCOMPARE(form.VST1()->Model()->ColumnCount(), 7);
        QCOMPARE(GridRows(form).size(), 8);
        QCOMPARE(GridRows(form).at(1)->AFields.at(3), QStringLiteral("99а"));
        QVERIFY(Enabled(form.actExec()));

        const int sectionsBefore = db->dm().monitor().sectionCount();
        LoadReplacingMore(form, QStringLiteral("Для дома с шифром "));
        QCOMPARE(Statuses(form), QList<int>({1, 1, 2, 1, 2, 2, 2, 2}));
        QCOMPARE(
            Notes(form),
            QStringList({"Загружено", "Загружено", "ИНН не совпадает с ИНН Вашей организации", "Загружено",
                         "Не найден дом с шифром 9999999", "Не найден дом с шифром " + code2 + " OR 1=1",
                         "Не найден дом с шифром ", "Не найден дом с шифром "}));
        // 1 + 1 + 1 + 6 (empty line) + 3 (no building code, flat, building) = 12.
        QCOMPARE(form.FErrCnt, 12);
        const MessageSeam::Message summary = MessageSeam::history().last();
        QCOMPARE(summary.kind, mtError);
        QVERIFY2(summary.text.startsWith("Загрузка завершена с ошибками\r\nВремя загрузки: 00:00:"),
                 qPrintable(summary.text));
        QVERIFY(summary.text.endsWith("\r\nОшибок: 12"));
        QCOMPARE(log.maximum, 8);
        QCOMPARE(log.sets.last(), 0);

        // The file's rows are live, the building's other flats and accounts are marked deleted.
        QCOMPARE(Value("SELECT CONCAT(debt, '/', charged, '/', info_date, '/', deleted) FROM Accounts WHERE "
                       "org_inn = " +
                       StrToSQL(inn) + " AND account_id = " + acc1)
                     .toString(),
                 QStringLiteral("1500.5000/210.2500/2023-01-31/0"));
        QCOMPARE(Value("SELECT flat_num FROM Accounts WHERE org_inn = " + StrToSQL(inn) +
                       " AND account_id = " + acc3)
                     .toString(),
                 QStringLiteral("99а"));
        QCOMPARE(Value("SELECT COUNT(*) FROM Accounts WHERE deleted = 0 AND HOUSEGUID = " + StrToSQL(guid1))
                     .toInt(),
                 2);
        QVERIFY(
            Value("SELECT COUNT(*) FROM Flats WHERE deleted = 1 AND HOUSEGUID = " + StrToSQL(guid1)).toInt() >
            0);
        // A row of another organization does not touch that organization's building.
        QCOMPARE(Value("SELECT COUNT(*) FROM Flats WHERE deleted = 1 AND HOUSEGUID = " + StrToSQL(otherGuid))
                     .toInt(),
                 otherFlatsBefore);
        // Lookups: one per run of a code (code1, code2, 9999999 — never the text that is no number).
        const QStringList lines = db->dm().monitor().lines();
        int lookups = 0, marks = 0;
        for (const QString& l : lines) {
            lookups += l.startsWith("SELECT HOUSEGUID FROM Buildings") ? 1 : 0;
            marks += l.startsWith("UPDATE Flats ") ? 1 : 0;
        }
        QCOMPARE(lookups, 3);
        QCOMPARE(marks, 2);
        QVERIFY(db->dm().monitor().sectionCount() > sectionsBefore);
        QVERIFY(!db->dm().monitor().text().contains("OR 1=1"));

        // Colours: loaded teal, failed dark red; even rows on light grey.
        TreeModel* m = form.VST1()->Model();
        form.VST1()->SetFocusedCell(m->RootNode(7), 0);
        QCOMPARE(m->data(m->IndexOf(m->RootNode(0), 1), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0, 128, 128));
        QCOMPARE(m->data(m->IndexOf(m->RootNode(2), 1), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(128, 0, 0));
        QCOMPARE(m->data(m->IndexOf(m->RootNode(0), 1), Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(248, 248, 248));
    }

    void badFileNameDate() {
        const QString path = WriteAnsiFile(dir, QStringLiteral("A991301.txt"), {inn + ";1;1;1;0;0"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        MessageSeam::setNextAnswer(mrOk);
        Open(form, 2, path);
        QCOMPARE(MessageTexts(),
                 QStringList{"Не удалось преобразовать строку в дату (991301 -> 01.13.2099)"});
        QCOMPARE(GridRows(form).size(), 0);
        QVERIFY(!Enabled(form.actExec()));

        // A file that cannot be read.
        MessageSeam::reset();
        MessageSeam::setNextAnswer(mrOk);
        Open(form, 2, dir.filePath(QStringLiteral("A230131_missing.txt")));
        QCOMPARE(MessageTexts(),
                 QStringList{"Ошибка доступа к файлу " + dir.filePath("A230131_missing.txt")});
        QCOMPARE(GridRows(form).size(), 0);
        QCOMPARE(form.VST1()->Model()->ColumnCount(), 7);

        // Cancelled prompt and cancelled file dialog change nothing.
        MessageSeam::reset();
        AnswerModePrompt(0);
        QVERIFY(TriggerIfEnabled(form.actOpen()));
        QCOMPARE(form.FImpMode, imAccounts);
        AnswerModePrompt(3);
        ImpFileDialogSeam::setNextFileNames({QString()});
        QVERIFY(TriggerIfEnabled(form.actOpen()));
        QVERIFY(MessageSeam::history().isEmpty());
    }

    void paymentsFile() {
        const QString source = QStringLiteral("Почта «Ёлочка» №5");
        const QString path = WriteAnsiFile(
            dir, QStringLiteral("P230228.txt"),
            {inn + ";" + acc1 + ";20230115;1500,50;" + source, inn + ";" + acc1 + ";20231315;100;" + source,
             inn + ";" + acc1 + ";20230116;;", inn + ";" + acc1 + ";20230117;12,5;" + source + ";лишнее"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 3, path);
        QCOMPARE(form.LBNote()->text(), QStringLiteral("История платежей (информация на 28.02.2023)"));
        // Dates show as dates (one that is none, as written); the rows keep the file's text.
        const TreeModel* m = form.VST1()->Model();
        QCOMPARE(m->OnGetText(*m->RootNode(0), 2), QStringLiteral("15.01.2023"));
        QCOMPARE(m->OnGetText(*m->RootNode(1), 2), QStringLiteral("20231315"));
        QCOMPARE(GridRows(form).at(0)->AFields.at(2), QStringLiteral("20230115"));
        Load(form);
        QCOMPARE(Statuses(form), QList<int>({1, 2, 2, 1}));
        // A date that is no date fails its row, without a message of its own.
        QCOMPARE(Notes(form).at(1),
                 QStringLiteral("Не удалось преобразовать строку в дату (20231315 -> 15.13.2023)"));
        QCOMPARE(Notes(form).at(2), QStringLiteral("Не указан источник"));
        QCOMPARE(MessageSeam::history().size(), 1);
        QVERIFY(MessageSeam::history().last().text.endsWith("Ошибок: 3"));
        QCOMPARE(Value("SELECT GROUP_CONCAT(CONCAT(paym_date, '=', paym_value, '=', paym_source) ORDER BY "
                       "paym_date) "
                       "FROM Payments WHERE org_inn = " +
                       StrToSQL(inn) + " AND account_id = " + acc1 + " AND paym_date >= '2023-01-15'")
                     .toString(),
                 "2023-01-15=1500.5000=" + source + ",2023-01-17=12.5000=" + source);
        QCOMPARE(Value("SELECT COUNT(*) FROM Payments WHERE paym_date = '0000-00-00' OR paym_date IS NULL")
                     .toInt(),
                 0);
    }

    void countersKeptWhenNothingLoads() {
        const QString where = " FROM Counters WHERE org_inn = " + StrToSQL(inn);
        const int before = Value("SELECT COUNT(*)" + where).toInt();
        QVERIFY(before > 1);
        // Every row refused by the procedure (unknown meter type) or by the checks.
        const QString path = WriteAnsiFile(dir, QStringLiteral("M230131.txt"),
                                           {inn + ";" + acc1 + ";C1;N1;99;Счетчик;12,5;31.01.2023",
                                            inn + ";" + acc1 + ";C2;N2;;Счетчик;1;31.01.2023"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 4, path);
        QCOMPARE(form.VST1()->Model()->ColumnCount(), 9);
        LoadReplacingMore(form, QStringLiteral("Файл содержит счетчиков: 2"));
        QCOMPARE(Statuses(form), QList<int>({2, 2}));
        QVERIFY2(Notes(form).at(0).startsWith("Ошибка: "), qPrintable(Notes(form).at(0)));
        QCOMPARE(Notes(form).at(1), QStringLiteral("Не указан тип счетчика"));
        QVERIFY(MessageSeam::history().last().text.endsWith("прежние счетчики сохранены"));
        QCOMPARE(Value("SELECT COUNT(*)" + where).toInt(), before);

        // One good row: the organization's meters are replaced by the file's.
        const QString good =
            WriteAnsiFile(dir, QStringLiteral("M230201.txt"),
                          {inn + ";" + acc1 + ";C1;N1;1;Счетчик холодной воды;12,5;31.01.2023",
                           inn + ";" + acc1 + ";C2;N2;99;Счетчик;1;31.01.2023"});
        Open(form, 4, good);
        LoadReplacingMore(form, QStringLiteral("Файл содержит счетчиков: 2, в базе данных их ") +
                                    QString::number(before));
        QCOMPARE(Statuses(form), QList<int>({1, 2}));
        QCOMPARE(Value("SELECT COUNT(*)" + where).toInt(), 1);
        QCOMPARE(Value("SELECT CONCAT(count_code, '/', count_num, '/', count_note, '/', levid_value, '/', "
                       "levid_date)" +
                       where)
                     .toString(),
                 QStringLiteral("C1/N1/Счетчик холодной воды/12.5000/2023-01-31"));
    }

    void balanceFile() {
        const QString path = WriteAnsiFile(
            dir, QStringLiteral("B230131.txt"),
            {inn + ";" + acc1 + ";01.01.2023;31.01.2023;100;90;10", inn + ";" + acc1 + ";;;100;90;10"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 6, path);
        QCOMPARE(form.LBNote()->text(), QStringLiteral("Баланс лицевых счетов (информация на 31.01.2023)"));
        Load(form);
        QCOMPARE(Statuses(form), QList<int>({1, 2}));
        QCOMPARE(Notes(form).at(1), QStringLiteral("Не указана дата окончания периода"));
        QCOMPARE(
            Value(
                "SELECT CONCAT(credited, '/', paid, '/', end_balance) FROM Account_balance WHERE org_inn = " +
                StrToSQL(inn) + " AND account_id = " + acc1 + " AND beg_date = '2023-01-01'")
                .toString(),
            QStringLiteral("100.0000/90.0000/10.0000"));
    }

    void stopMidway() {
        QStringList lines;
        for (int i = 0; i < 6; ++i)
            lines << (i == 1 ? "" : inn + ";" + acc1 + ";2023020" + QString::number(i + 1) + ";1;Касса");
        const QString path = WriteAnsiFile(dir, QStringLiteral("P230301.txt"), lines);
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        form.FPaintInterval = 0;
        Open(form, 3, path);
        bool stopEnabled = false;
        const auto stopper = connect(&form, &TImportForm::rowProcessed, &form, [&](int index) {
            if (index == 2) {
                stopEnabled = Enabled(form.actStop());
                form.actStop()->trigger();
            }
        });
        // The stop question is answered Yes, then the summary.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        QVERIFY(TriggerIfEnabled(form.actExec()));
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
        QVERIFY(stopEnabled);
        QCOMPARE(Statuses(form), QList<int>({1, 2, 1, 0, 0, 0}));
        QCOMPARE(MessageTexts().at(0), QStringLiteral("Остановить загрузку?"));
        // Only the failures of the rows reached: the empty line fails six checks.
        QVERIFY(MessageTexts().at(1).endsWith("Ошибок: 6"));
        QVERIFY(!Enabled(form.actStop()));
        QCOMPARE(Value("SELECT COUNT(*) FROM Payments WHERE org_inn = " + StrToSQL(inn) +
                       " AND account_id = " + acc1 + " AND paym_date BETWEEN '2023-02-01' AND '2023-02-06'")
                     .toInt(),
                 2);
        // Loading again reaches every row.
        disconnect(stopper);
        Load(form);
        QCOMPARE(Statuses(form), QList<int>({1, 2, 1, 1, 1, 1}));
    }

    void dryRunChangesNothing() {
        const auto snapshot = [&] {
            return Value("SELECT CONCAT(COUNT(*), '/', SUM(deleted), '/', SUM(debt)) FROM Accounts WHERE "
                         "org_inn = " +
                         StrToSQL(inn))
                       .toString() +
                   Value("SELECT CONCAT(COUNT(*), '/', SUM(deleted)) FROM Flats WHERE HOUSEGUID = " +
                         StrToSQL(guid1))
                       .toString() +
                   Value("SELECT COUNT(*) FROM Counters WHERE org_inn = " + StrToSQL(inn)).toString();
        };
        const QString before = snapshot();
        const QString path =
            WriteAnsiFile(dir, QStringLiteral("A230228.txt"),
                          {inn + ";" + acc1 + ";" + code1 + ";1;777;1",
                           inn + ";88880001;" + code1 + ";500;1;1", inn + ";x;" + code1 + ";1;1;1"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 2, path);
        Load(form, form.actDryRun());
        // The rows say what a load would do; the summary counts the rows checked, not the time.
        QCOMPARE(Statuses(form), QList<int>({3, 3, 2}));
        QCOMPARE(Notes(form).mid(0, 2), QStringList({"Будет загружено", "Будет загружено"}));
        QVERIFY2(Notes(form).at(2).startsWith("Ошибка: "), qPrintable(Notes(form).at(2)));
        QCOMPARE(MessageSeam::history().last().kind, mtError);
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Проверка завершена с ошибками\r\nПроверено строк: 3\r\nОшибок: 1\r\n"
                                "Изменения в базу данных не внесены"));
        QCOMPARE(snapshot(), before);
        // Passing rows are painted as loaded ones.
        TreeModel* m = form.VST1()->Model();
        QCOMPARE(m->data(m->IndexOf(m->RootNode(1), 1), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0, 128, 128));

        const QString meters = WriteAnsiFile(dir, QStringLiteral("M230228.txt"),
                                             {inn + ";" + acc1 + ";C9;N9;1;Счетчик;1;31.01.2023"});
        Open(form, 4, meters);
        Load(form, form.actDryRun());
        QCOMPARE(Statuses(form), QList<int>({3}));
        QCOMPARE(Notes(form), QStringList{"Будет загружено"});
        QCOMPARE(MessageSeam::history().last().kind, mtCustom);
        QCOMPARE(
            MessageSeam::history().last().text,
            QStringLiteral("Проверка завершена\r\nПроверено строк: 1\r\nИзменения в базу данных не внесены"));
        QCOMPARE(snapshot(), before);

        // A real load after the dry run marks the rows loaded.
        Open(form, 4, meters);
        LoadAnsweringYes(form);
        QCOMPARE(Notes(form), QStringList{"Загружено"});
    }

    // Another window writes in a transaction of its own (a document deleted: its row goes only when
    // the portal deleted the file) while a dry run runs: the dry run's transaction is on the
    // import's connection, so the other write neither commits it nor is rolled back with it.
    void dryRunBesideAnotherWindowsWrite() {
        const auto accounts = [&] {
            return Value("SELECT CONCAT(COUNT(*), '/', SUM(deleted), '/', SUM(debt)) FROM Accounts WHERE "
                         "org_inn = " +
                         StrToSQL(inn))
                .toString();
        };
        const auto liveFlats = [&] {
            return Value("SELECT COUNT(*) FROM Flats WHERE deleted = 0 AND HOUSEGUID = " + StrToSQL(guid1))
                .toInt();
        };
        const QString before = accounts();
        const int flatsBefore = liveFlats();
        QVERIFY(flatsBefore > 1);
        ExecSQLScript("INSERT INTO Rep_notes (year, org_inn, rep_id, rep_text) VALUES (2031, " +
                      StrToSQL(inn) + ", 1, 'другое окно')");
        const QString path = WriteAnsiFile(dir, QStringLiteral("A230228.txt"),
                                           {inn + ";" + acc1 + ";" + code1 + ";1;777;1",
                                            inn + ";88880002;" + code1 + ";500;1;1",
                                            inn + ";" + acc1 + ";" + code1 + ";1;778;1"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        form.FPaintInterval = 0;
        Open(form, 2, path);
        bool wrote = false;
        const auto other = connect(&form, &TImportForm::rowProcessed, this, [&](int index) {
            if (index != 1)
                return;
            TSqlTransaction transaction;
            ExecSQLScript("DELETE FROM Rep_notes WHERE year = 2031 AND org_inn = " + StrToSQL(inn));
            transaction.Commit();
            wrote = true;
        });
        Load(form, form.actDryRun());
        disconnect(other);
        QVERIFY(wrote);
        QCOMPARE(Statuses(form), QList<int>({3, 3, 3}));
        QCOMPARE(accounts(), before);
        QCOMPARE(liveFlats(), flatsBefore);
        QCOMPARE(
            Value("SELECT COUNT(*) FROM Rep_notes WHERE year = 2031 AND org_inn = " + StrToSQL(inn)).toInt(),
            0);
    }

    // The rows that failed go to a file in the input's format (with the note as one more field),
    // proposed under a name of its own that keeps the input's letter and date, which opens again
    // as the same rows. The dialog starts in the user's Documents, then where the last one was saved.
    void failedRowsSavedForAnotherLoad() {
        const QStringList bad{inn + ";x;" + code1 + ";1;1;1", inn + ";y;" + code1 + ";2;2;2"};
        const QString path = WriteAnsiFile(dir, QStringLiteral("A230228.txt"),
                                           {inn + ";" + acc1 + ";" + code1 + ";1;777;1", bad[0], bad[1]});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 2, path);
        QVERIFY(!TriggerIfEnabled(form.actSaveFailed())); // nothing failed yet
        Load(form, form.actDryRun());
        QCOMPARE(Statuses(form), QList<int>({3, 2, 2}));
        const QStringList notes = Notes(form);

        QTemporaryDir other;
        const QString saved = QDir(other.path()).filePath(QStringLiteral("A230228 ошибки.txt"));
        FileDialogSeam::reset();
        FileDialogSeam::setNextFileName(saved);
        MessageSeam::reset();
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(TriggerIfEnabled(form.actSaveFailed()));
        QCOMPARE(FileDialogSeam::history().last().fileName, QStringLiteral("A230228 ошибки.txt"));
        QCOMPARE(FileDialogSeam::history().last().folder, FileDialogSeam::DocumentsFolder());
        QVERIFY(FileDialogSeam::history().last().folder != QDir::currentPath());
        QCOMPARE(MessageSeam::history().last().text,
                 "Строк с ошибками сохранено: 2\r\n" + QDir::toNativeSeparators(saved));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A first line that only the program writes tells the file apart from a billing file.
        QCOMPARE(FromAnsi(f.readAll()), "#Domarix: строки с ошибками загрузки файла A230228.txt\r\n" +
                                            bad[0] + ";" + notes[1] + "\r\n" + bad[1] + ";" + notes[2] +
                                            "\r\n");
        f.close();

        Open(form, 2, saved);
        QCOMPARE(Statuses(form), QList<int>({0, 0}));
        QCOMPARE(GridRows(form).at(0)->AFields.join(u';'), bad[0]);
        QCOMPARE(GridRows(form).at(1)->AFields.join(u';'), bad[1]);

        Load(form, form.actDryRun());
        FileDialogSeam::setNextFileName(QString()); // cancelled
        QVERIFY(TriggerIfEnabled(form.actSaveFailed()));
        QCOMPARE(FileDialogSeam::history().last().folder, QFileInfo(saved).absolutePath());
    }

    // The saved failed rows, fixed and loaded again, are added: the meters the first load stored
    // stay, and no question about replacing is asked. The file is known by what the program wrote
    // first, not by its shape: also when the user dropped the notes or a spreadsheet padded the lines.
    void fixedFailedRowsAreAdded_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("edit"); // 0 notes kept, 1 notes dropped, 2 lines padded with ";"
        QTest::newRow("notes kept") << "M230301.txt" << 0;
        QTest::newRow("notes dropped") << "M230302.txt" << 1;
        QTest::newRow("padded by a spreadsheet") << "M230303.txt" << 2;
    }
    void fixedFailedRowsAreAdded() {
        QFETCH(QString, name);
        QFETCH(int, edit);
        const QString where = " FROM Counters WHERE org_inn = " + StrToSQL(inn);
        const QString path = WriteAnsiFile(dir, name,
                                           {inn + ";" + acc1 + ";K1;N1;1;Первый;1;01.03.2023",
                                            inn + ";" + acc1 + ";K2;N2;;Второй;1;01.03.2023",
                                            inn + ";" + acc1 + ";K3;N3;1;Третий;1;01.03.2023",
                                            inn + ";" + acc1 + ";K4;N4;;Четвертый;1;01.03.2023"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 4, path);
        LoadAnsweringYes(form);
        QCOMPARE(Statuses(form), QList<int>({1, 2, 1, 2}));
        QCOMPARE(Value("SELECT GROUP_CONCAT(count_code ORDER BY count_code)" + where).toString(),
                 QStringLiteral("K1,K3"));

        QTemporaryDir other;
        const QString saved = QDir(other.path()).filePath(name);
        FileDialogSeam::reset();
        FileDialogSeam::setNextFileName(saved);
        MessageSeam::setNextAnswer(mrOk);
        QVERIFY(TriggerIfEnabled(form.actSaveFailed()));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList lines = FromAnsi(f.readAll()).split(QStringLiteral("\r\n"));
        f.close();
        QCOMPARE(lines.size(), 4); // the program's line, two rows, the end
        // The user fixes the rows.
        for (QString& line : lines) {
            line.replace(QStringLiteral(";;Второй"), QStringLiteral(";1;Второй"));
            line.replace(QStringLiteral(";;Четвертый"), QStringLiteral(";1;Четвертый"));
            if (edit == 1 && line.startsWith(inn))
                line = line.section(u';', 0, 7);
            if (edit == 2 && !line.isEmpty())
                line += QStringLiteral(";;;");
        }
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ToAnsi(lines.join(QStringLiteral("\r\n"))));
        f.close();

        Open(form, 4, saved);
        QLabel* way = form.findChild<QLabel*>(QStringLiteral("LBLoadWay"));
        QVERIFY(way);
        QCOMPARE(way->text(),
                 QStringLiteral("Строки с ошибками прошлой загрузки: загрузка без замены, строки "
                                "добавляются к загруженным ранее"));
        QCOMPARE(form.LBNote()->text(), QStringLiteral("Счетчики (информация на ") +
                                            ImpFileDate(saved).date.toString(QStringLiteral("dd.MM.yyyy")) +
                                            u')');
        QCOMPARE(GridRows(form).size(), 2);
        const int asked = MessageSeam::history().size();
        Load(form);
        QCOMPARE(MessageSeam::history().size(), asked + 1); // the summary only
        QCOMPARE(Statuses(form), QList<int>({1, 1}));
        QCOMPARE(Value("SELECT GROUP_CONCAT(count_code ORDER BY count_code)" + where).toString(),
                 QStringLiteral("K1,K2,K3,K4"));
    }

    // A billing file with one more column than its mode has is a billing file: the window says it
    // replaces, and it does.
    void billingFileWithAnExtraColumnReplaces() {
        const QString where = " FROM Counters WHERE org_inn = " + StrToSQL(inn);
        QVERIFY(db->exec(
            "INSERT INTO Counters (org_inn, account_id, HOUSEGUID, flat_num, ctype_id, count_code, "
            "count_num, count_note, levid_value, levid_date) SELECT org_inn, account_id, HOUSEGUID, "
            "flat_num, 1, 'OLD', 'OLD', 'Старый', 0, '2023-01-01' FROM Accounts WHERE org_inn = " +
            StrToSQL(inn) + " AND account_id = " + acc1));
        QVERIFY(Value("SELECT COUNT(*)" + where + " AND count_code = 'OLD'").toInt() > 0);
        const QString path = WriteAnsiFile(dir, QStringLiteral("M230401.txt"),
                                           {inn + ";" + acc1 + ";E1;N1;1;Первый;1;01.04.2023;кухня",
                                            inn + ";" + acc1 + ";E2;N2;1;Второй;2;01.04.2023;ванная"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 4, path);
        QLabel* way = form.findChild<QLabel*>(QStringLiteral("LBLoadWay"));
        QVERIFY(way);
        QCOMPARE(
            way->text(),
            QStringLiteral("Загрузка с заменой: счетчики организации будут заменены счетчиками из файла"));
        QVERIFY(way->isVisibleTo(&form));
        LoadAnsweringYes(form);
        QCOMPARE(Statuses(form), QList<int>({1, 1}));
        QCOMPARE(Value("SELECT GROUP_CONCAT(count_code ORDER BY count_code)" + where).toString(),
                 QStringLiteral("E1,E2"));

        // The other files add; a mode that reads no file says nothing.
        Open(form, 3,
             WriteAnsiFile(dir, QStringLiteral("P230401.txt"), {inn + ";" + acc1 + ";20230401;1;Касса;x"}));
        QCOMPARE(way->text(), QStringLiteral("Загрузка без замены: строки добавляются к данным в базе"));
        Open(form, 2,
             WriteAnsiFile(dir, QStringLiteral("A230401.txt"), {inn + ";" + acc1 + ";" + code1 + ";1;0;0"}));
        QCOMPARE(way->text(),
                 QStringLiteral("Загрузка с заменой: по каждому дому из файла квартиры и лицевые "
                                "счета, которых нет в файле, будут помечены удаленными"));
        MessageSeam::setNextAnswer(mrOk);
        Open(form, 5, dir.filePath(QStringLiteral("none.zip")));
        QVERIFY(!way->isVisibleTo(&form));
    }

    // A building none of whose rows the procedure takes (account numbers with a letter) keeps its
    // flats and accounts, and the summary says so; another building of the same file is replaced.
    void buildingWithNoLoadedRowKeepsItsFlats() {
        QSqlQuery q = db->dm().query(Format(
            QStringLiteral("SELECT b.build_index_2, b.HOUSEGUID FROM Accounts a JOIN Buildings b USING "
                           "(HOUSEGUID) WHERE a.org_inn = %s AND a.deleted = 0 AND b.build_index_2 NOT IN "
                           "(%s, %s) GROUP BY b.build_index_2, b.HOUSEGUID HAVING COUNT(*) > 1 "
                           "ORDER BY b.build_index_2 LIMIT 1"),
            {StrToSQL(inn), code1, code2}));
        QVERIFY(q.next());
        const QString code3 = q.value(0).toString();
        const QString guid3 = q.value(1).toString();
        const auto live = [&](const QString& table, const QString& guid) {
            return Value("SELECT COUNT(*) FROM " + table +
                         " WHERE deleted = 0 AND HOUSEGUID = " + StrToSQL(guid))
                .toInt();
        };
        const int flats = live("Flats", guid3);
        const int accounts = live("Accounts", guid3);
        QVERIFY(flats > 1 && accounts > 1);
        const QString guid2 = Value("SELECT HOUSEGUID FROM Buildings WHERE org_UO_inn = " + StrToSQL(inn) +
                                    " AND build_index_2 = " + code2)
                                  .toString();
        const QString path =
            WriteAnsiFile(dir, QStringLiteral("A230501.txt"),
                          {inn + ";12А;" + code3 + ";1;0;0", inn + ";12Б;" + code3 + ";2;0;0",
                           inn + ";" + acc2 + ";" + code2 + ";1;7;7"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 2, path);
        // The dry run tells it beforehand.
        Load(form, form.actDryRun());
        QCOMPARE(Statuses(form), QList<int>({2, 2, 3}));
        QVERIFY2(MessageSeam::history().last().text.endsWith(
                     "\r\nНе будет загружено ни одной строки по домам с шифрами: " + code3 +
                     " — их квартиры и лицевые счета останутся без изменений"),
                 qPrintable(MessageSeam::history().last().text));
        MessageSeam::reset();
        // The question about replacing, should it come, is answered Yes; then the summary.
        MessageSeam::setNextAnswers({mrYes, mrOk});
        QVERIFY(TriggerIfEnabled(form.actExec()));
        QCOMPARE(Statuses(form), QList<int>({2, 2, 1}));
        QVERIFY2(Notes(form).at(0).startsWith("Ошибка: "), qPrintable(Notes(form).at(0)));
        QCOMPARE(live("Flats", guid3), flats);
        QCOMPARE(live("Accounts", guid3), accounts);
        const QString summary = MessageSeam::history().last().text;
        QVERIFY2(summary.endsWith("\r\nНе загружено ни одной строки по домам с шифрами: " + code3 +
                                  " — их квартиры и лицевые счета сохранены без изменений"),
                 qPrintable(summary));
        // The building that loaded a row was replaced by it.
        QCOMPARE(Value("SELECT GROUP_CONCAT(account_id) FROM Accounts WHERE deleted = 0 AND HOUSEGUID = " +
                       StrToSQL(guid2))
                     .toString(),
                 acc2);
    }

    // A load stopped inside a building's rows leaves that building as it was: the rows it had loaded
    // say they were not, and the summary names the building.
    void stopInsideABuilding() {
        QSqlQuery q = db->dm().query(Format(
            QStringLiteral("SELECT b.build_index_2, b.HOUSEGUID FROM Accounts a JOIN Buildings b USING "
                           "(HOUSEGUID) WHERE a.org_inn = %s AND a.deleted = 0 GROUP BY b.build_index_2, "
                           "b.HOUSEGUID HAVING COUNT(*) > 1 ORDER BY b.build_index_2 DESC LIMIT 1"),
            {StrToSQL(inn)}));
        QVERIFY(q.next());
        const QString code = q.value(0).toString();
        const QString live =
            "SELECT GROUP_CONCAT(account_id ORDER BY account_id) FROM Accounts WHERE deleted = 0 "
            "AND HOUSEGUID = " +
            StrToSQL(q.value(1).toString());
        const QString before = Value(live).toString();
        const QString path =
            WriteAnsiFile(dir, QStringLiteral("A230601.txt"),
                          {inn + ";88880031;" + code + ";1;0;0", inn + ";88880032;" + code + ";2;0;0",
                           inn + ";88880033;" + code + ";3;0;0", inn + ";" + acc2 + ";" + code2 + ";1;7;7"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        form.FPaintInterval = 0;
        Open(form, 2, path);
        const auto stopper = connect(&form, &TImportForm::rowProcessed, &form, [&](int index) {
            if (index == 1)
                form.actStop()->trigger();
        });
        MessageSeam::reset();
        // The question about replacing (should it come) and the stop answered Yes, then the summary.
        MessageSeam::setNextAnswers({mrYes, mrYes, mrOk});
        QVERIFY(TriggerIfEnabled(form.actExec()));
        disconnect(stopper);
        QVERIFY(MessageTexts().contains(QStringLiteral("Остановить загрузку?")));
        QCOMPARE(Statuses(form), QList<int>({0, 0, 0, 0}));
        QCOMPARE(Notes(form).at(1), QStringLiteral("Не загружено: загрузка остановлена до конца строк дома"));
        QCOMPARE(Value(live).toString(), before);
        const QString summary = MessageSeam::history().last().text;
        QVERIFY2(summary.endsWith("\r\nНе загружено ни одной строки по домам с шифрами: " + code +
                                  " — их квартиры и лицевые счета сохранены без изменений"),
                 qPrintable(summary));
    }

    // A building is marked (its flats and accounts deleted) once per load, and only by a row that
    // passed its checks: a row of another organization with our building's code touches nothing,
    // and a building whose rows come back later keeps what the load stored for it.
    void buildingMarkedOnceByAPassingRow() {
        ExecSQLScript("UPDATE Flats SET deleted = 0 WHERE HOUSEGUID = " + StrToSQL(guid1));
        ExecSQLScript("UPDATE Accounts SET deleted = 0 WHERE HOUSEGUID = " + StrToSQL(guid1));
        const auto live = [&](const QString& table) {
            return Value("SELECT COUNT(*) FROM " + table +
                         " WHERE deleted = 0 AND HOUSEGUID = " + StrToSQL(guid1))
                .toInt();
        };
        const int flats = live("Flats");
        const int accounts = live("Accounts");
        QVERIFY(flats > 1 && accounts > 1);
        const QString foreign = WriteAnsiFile(dir, QStringLiteral("A230401.txt"),
                                              {"3519796527;" + acc1 + ";" + code1 + ";1;0;0"});
        ImportSessionLog log{inn};
        TImportForm form(log.link());
        Open(form, 2, foreign);
        Load(form);
        QCOMPARE(Notes(form), QStringList{"ИНН не совпадает с ИНН Вашей организации"});
        QCOMPARE(live("Flats"), flats);
        QCOMPARE(live("Accounts"), accounts);

        const QString interleaved = WriteAnsiFile(dir, QStringLiteral("A230402.txt"),
                                                  {inn + ";" + acc1 + ";" + code1 + ";1;10;10",
                                                   inn + ";" + acc2 + ";" + code2 + ";1;7;7",
                                                   inn + ";88880003;" + code1 + ";2;20;20"});
        Open(form, 2, interleaved);
        LoadAnsweringYes(form);
        QCOMPARE(Statuses(form), QList<int>({1, 1, 1}));
        QCOMPARE(Value("SELECT GROUP_CONCAT(account_id ORDER BY account_id) FROM Accounts WHERE deleted = 0 "
                       "AND HOUSEGUID = " +
                       StrToSQL(guid1))
                     .toString(),
                 QStringList({acc1, QStringLiteral("88880003")}).join(u','));
    }

    void receiptsArchive() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
        const QString path = dir.filePath(QStringLiteral("receipts.zip"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'z'));
        f.close();
        ImportSessionLog log{inn};
        {
            // Without the portal transfer the user is told, nothing is sent.
            TImportForm form(log.link());
            MessageSeam::setNextAnswer(mrOk);
            Open(form, 5, path);
            QCOMPARE(ImpFileDialogSeam::askedFilters().last(),
                     QStringLiteral("Zip-архивы с квитанциями (*.zip)|*.zip|Все файлы|*"));
            QCOMPARE(MessageSeam::history().size(), 1);
            QCOMPARE(MessageSeam::history().last().kind, mtError);
        }
        // The user is shown what will be sent (file, size, organization) and asked first: No sends
        // nothing; Yes hands the archive to the portal transfer, which shows the progress and the
        // outcome.
        QStringList sent;
        TImportSession session = log.link();
        session.orgName = [] { return QStringLiteral("ООО \"Квитанция\""); };
        session.uploadReceipts = [&sent](const QString& p) {
            sent << p;
            return true;
        };
        TImportForm form(session);
        const QString question =
            QStringLiteral("Передать на портал архив квитанций?\r\n\r\nФайл: ") +
            QDir::toNativeSeparators(path) + QStringLiteral("\r\nРазмер: 3") + QChar(0xA0) +
            QStringLiteral("000 байт\r\nОрганизация: ООО \"Квитанция\" (ИНН ") + inn + u')';
        for (const bool yes : {false, true}) {
            MessageSeam::reset();
            MessageSeam::setNextAnswer(yes ? mrYes : mrNo);
            Open(form, 5, path);
            QCOMPARE(MessageSeam::history().size(), 1);
            QCOMPARE(MessageSeam::history().last().text, question);
            QCOMPARE(sent, yes ? QStringList{path} : QStringList());
        }
        QCOMPARE(GridRows(form).size(), 0);
    }
};

QTEST_MAIN(TestImportWindow)
#include "TestImportWindow.moc"
