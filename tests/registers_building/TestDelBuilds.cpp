#include "DelBuildRec.h"
#include "Format.h"
#include "MessageSeam.h"
#include "ModalDriver.h"
#include "OtherUser.h"
#include "RegisterHarness.h"
#include "SqlMonitor.h"
#include "TypeText.h"
#include "dDelBuilds.h"
#include "eStrPrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int ColNote = 1;

// Opens the reason editor of a row, replaces its text by `text` (typed key by key) and presses Enter.
bool TypeReason(TVSTree* tree, TreeNode* node, const QString& text) {
    tree->SetFocusedCell(node, ColNote);
    if (!tree->ActiveEditor())
        tree->EditNode(node, ColNote);
    if (!tree->ActiveEditor())
        return false;
    QWidget* control =
        QApplication::focusWidget() ? QApplication::focusWidget() : tree->ActiveEditor()->Control();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    TypeText(control, text);
    QTest::keyClick(control, Qt::Key_Return);
    return !tree->IsEditing();
}

} // namespace

class TestDelBuilds : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestDb> db;
    QString inn;
    QStringList guids; // three buildings in address order

    TestSession Session() {
        TestSession s;
        s.inn = inn;
        s.year = 2024;
        return s;
    }
    QString Stored(const QString& guid, int year) {
        return GetSQLStrFmt("SELECT COALESCE(MAX(del_note), 'none') FROM Del_builds WHERE HOUSEGUID = %s AND "
                            "year = %d AND org_UO_inn = %s",
                            {StrToSQL(guid), year, StrToSQL(inn)});
    }
    int Count() {
        return GetSQLIntFmt("SELECT COUNT(*) FROM Del_builds WHERE org_UO_inn = %s", {StrToSQL(inn)});
    }
    QString Address(const QString& guid) { return BuildAddrText(LoadBuilding(guid)); }

private slots:
    void initTestCase() {
        db = std::make_unique<TestDb>(TestDb::Content::Demo);
        // An INN with a leading zero: it must stay text everywhere.
        inn = QStringLiteral("0123456789");
        QSqlQuery q =
            db->dm().query("SELECT HOUSEGUID FROM Buildings ORDER BY addr_town, addr_street, addr_ord, "
                           "addr_build LIMIT 3");
        while (q.next())
            guids << q.value(0).toString();
        QCOMPARE(guids.size(), 3);
    }
    void cleanupTestCase() { db.reset(); }
    void init() {
        MessageSeam::reset();
        ExecSQLFmt("DELETE FROM Del_builds WHERE org_UO_inn = %s", {StrToSQL(inn)});
        ExecSQLFmt("DELETE FROM Rep_notes WHERE org_inn = %s", {StrToSQL(inn)});
        ExecSQLFmt(
            "INSERT INTO Del_builds (HOUSEGUID, org_UO_inn, year, del_note) VALUES (%s, %s, 2024, 'Решение "
            "собрания'), (%s, %s, 2024, ''), (%s, %s, 2023, 'Прошлый год')",
            {StrToSQL(guids[0]), StrToSQL(inn), StrToSQL(guids[2]), StrToSQL(inn), StrToSQL(guids[1]),
             StrToSQL(inn)});
    }
    void cleanup() {
        StopFailingUpdates(*db, "Del_builds");
        QCOMPARE(MessageSeam::pendingAnswers(), 0);
    }

    // The year's buildings in address order with their reasons, in one statement; another year
    // shows its own list.
    void loadsTheYear() {
        TestSession s = Session();
        const int before = db->dm().monitor().sectionCount();
        RegisterWindow<TdDelBuildsForm> w(s);
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        TreeModel* m = w.model();
        QCOMPARE(m->RootNodeCount(), 2);
        QCOMPARE(m->OnGetText(*m->RootNode(0), 0), Address(guids[0]));
        QCOMPARE(m->OnGetText(*m->RootNode(0), ColNote), QStringLiteral("Решение собрания"));
        QCOMPARE(m->OnGetText(*m->RootNode(1), 0), Address(guids[2]));
        QCOMPARE(w.form.edYear()->currentText(), QStringLiteral("2024"));
        QVERIFY(!w.Enabled(w.form.Action("actDelBuildDel")));
        w.form.SetCurrYear(2023);
        QCOMPARE(s.year, 2023);
        QCOMPARE(m->RootNodeCount(), 1);
        QCOMPARE(m->OnGetText(*m->RootNode(0), ColNote), QStringLiteral("Прошлый год"));
    }

    // A listed building is only selected; another one is written for the year shown and appended.
    void addBuilding() {
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        s.pick = LoadBuilding(guids[2]);
        int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.Action("actDelBuildIns"));
        QCOMPARE(db->dm().monitor().sectionCount(), before);
        QCOMPARE(m->RootNodeCount(), 2);
        QCOMPARE(w.form.VST1()->GetFirstSelected(), m->RootNode(1));

        w.form.SetCurrYear(2023);
        s.pick = LoadBuilding(guids[0]);
        w.Trigger(w.form.Action("actDelBuildIns"));
        QCOMPARE(m->RootNodeCount(), 2);
        QCOMPARE(Stored(guids[0], 2023), QString());
        QCOMPARE(Stored(guids[0], 2024), QStringLiteral("Решение собрания"));
        QCOMPARE(w.form.VST1()->GetFirstSelected(), m->RootNode(1));
        QCOMPARE(w.form.CurrDelBuildRec()->ABuild.AHOUSEGUID, guids[0]);

        // Cancelled picker: nothing.
        s.pick = TBuildRec();
        before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.Action("actDelBuildIns"));
        QCOMPARE(db->dm().monitor().sectionCount(), before);
    }

    // Removing asks with the address; No keeps the row, Yes deletes it from the year only.
    void removeBuilding() {
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        w.form.VST1()->SetFocusedCell(m->RootNode(0), 0);
        MessageSeam::setNextAnswer(mrNo);
        w.Trigger(w.form.Action("actDelBuildDel"));
        QCOMPARE(m->RootNodeCount(), 2);
        QCOMPARE(
            MessageSeam::history().last().text,
            QStringLiteral("Удалить здание %1\r\nиз списка обслуживаемых домов?").arg(Address(guids[0])));
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.Action("actDelBuildDel"));
        QCOMPARE(m->RootNodeCount(), 1);
        QCOMPARE(Stored(guids[0], 2024), QStringLiteral("none"));
        QCOMPARE(Count(), 2);
    }

    // Editing a reason back to its saved text removes the bold mark, but the window stays unsaved;
    // saving writes only the changed rows, quotes and all.
    void editReasonsAndSave() {
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(0), QStringLiteral("Иное")));
        QVERIFY(m->OnIsBold(*m->RootNode(0), ColNote));
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(0), QStringLiteral("Решение собрания")));
        QVERIFY(!m->OnIsBold(*m->RootNode(0), ColNote));
        QVERIFY(w.Enabled(w.form.actSave()));
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(1), QStringLiteral("Дом 'Заря'")));
        const int before = db->dm().monitor().sectionCount();
        w.Trigger(w.form.actSave());
        QCOMPARE(db->dm().monitor().sectionCount() - before, 1);
        QCOMPARE(Stored(guids[2], 2024), QStringLiteral("Дом 'Заря'"));
        QVERIFY(!w.form.UnSaved());
        QVERIFY(!m->OnIsBold(*m->RootNode(1), ColNote));
        // Nothing changed: nothing written.
        w.form.SetCurrYear(2023);
        w.form.SetCurrYear(2024);
        QCOMPARE(m->OnGetText(*m->RootNode(1), ColNote), QStringLiteral("Дом 'Заря'"));
    }

    // Cancel restores the loaded reasons; a year switch with edits asks first, as every register
    // does: "Отмена" stays on the year with the edits, "Нет" drops them.
    void cancelAndYearSwitch() {
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(0), QStringLiteral("Иное")));
        MessageSeam::setNextAnswer(mrYes);
        w.Trigger(w.form.actCancel());
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Отменить все изменения?"));
        QCOMPARE(m->OnGetText(*m->RootNode(0), ColNote), QStringLiteral("Решение собрания"));
        QVERIFY(!w.form.UnSaved());
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(0), QStringLiteral("Иное")));
        MessageSeam::setNextAnswer(mrCancel);
        w.form.SetCurrYear(2023);
        QCOMPARE(MessageSeam::history().last().text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(w.form.CurrYear(), 2024);
        QVERIFY(w.form.UnSaved());
        QCOMPARE(m->OnGetText(*m->RootNode(0), ColNote), QStringLiteral("Иное"));
        MessageSeam::setNextAnswer(mrNo);
        w.form.SetCurrYear(2023);
        QCOMPARE(w.form.CurrYear(), 2023);
        QVERIFY(!w.form.UnSaved());
        QCOMPARE(MessageSeam::history().size(), 3);
        QCOMPARE(Stored(guids[0], 2024), QStringLiteral("Решение собрания"));
    }

    // A save that fails midway: rows before keep their saved state, the failing row and those after
    // it stay changed and the window unsaved.
    void saveStopsAtTheFailingRow() {
        ExecSQLFmt("INSERT INTO Del_builds (HOUSEGUID, org_UO_inn, year) VALUES (%s, %s, 2024)",
                   {StrToSQL(guids[1]), StrToSQL(inn)});
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        QCOMPARE(m->RootNodeCount(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(TypeReason(w.form.VST1(), m->RootNode(i), QStringLiteral("Причина %1").arg(i)));
        FailUpdates(*db, "Del_builds", "NEW.del_note = 'Причина 1'");
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        QCOMPARE(MessageSeam::history().last().style, MessageSeam::Style::ErrorBox);
        QVERIFY(!m->RootNode(0)->Rec<TDelBuildRec>().AChanged);
        QVERIFY(m->RootNode(1)->Rec<TDelBuildRec>().AChanged);
        QVERIFY(m->RootNode(2)->Rec<TDelBuildRec>().AChanged);
        QVERIFY(w.form.UnSaved());
        QCOMPARE(Stored(guids[0], 2024), QStringLiteral("Причина 0"));
        StopFailingUpdates(*db, "Del_builds");
        w.Trigger(w.form.actSave());
        QCOMPARE(Stored(guids[2], 2024), QStringLiteral("Причина 2"));
        QVERIFY(!w.form.UnSaved());
    }

    // Typing in the grid finds the next row with a cell that begins with the typed text, whatever
    // column has the focus; a text typed on extends the search.
    void typingSearchesAllColumns() {
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TVSTree* grid = w.form.VST1();
        TreeModel* m = w.model();
        QCOMPARE(m->RootNodeCount(), 2);
        grid->SetFocusedCell(m->RootNode(0), ColNote);
        // The second row's address, typed in two parts while the reason column has the focus.
        const QString address = m->OnGetText(*m->RootNode(1), 0);
        QVERIFY(address != m->OnGetText(*m->RootNode(0), 0));
        grid->keyboardSearch(address.left(1));
        grid->keyboardSearch(address.mid(1));
        QCOMPARE(grid->currentIndex(), m->IndexOf(m->RootNode(1), ColNote));
    }

    // The yearly note of the year shown: loaded, edited with an apostrophe, stored as typed.
    void yearlyNote() {
        ExecSQLFmt("INSERT INTO Rep_notes (year, org_inn, rep_id, rep_text) VALUES (2023, %s, 2, 'Старое'), "
                   "(2023, %s, 1, 'Другой журнал')",
                   {StrToSQL(inn), StrToSQL(inn)});
        TestSession s = Session();
        s.year = 2023;
        RegisterWindow<TdDelBuildsForm> w(s);
        QString caption, label, shown;
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            caption = f->windowTitle();
            label = f->lbText()->text();
            shown = f->edNote()->text();
            f->edNote()->setText(QStringLiteral("Договоров не расторгали, д'Артаньян"));
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actNote"));
        QCOMPARE(caption, QStringLiteral("Примечание (на 2023 год)"));
        QCOMPARE(label, QStringLiteral("При отсутствии расторгнутых договоров, выводить текст:"));
        QCOMPARE(shown, QStringLiteral("Старое"));
        QCOMPARE(
            GetSQLStrFmt("SELECT rep_text FROM Rep_notes WHERE year = 2023 AND org_inn = %s AND rep_id = 2",
                         {StrToSQL(inn)}),
            QStringLiteral("Договоров не расторгали, д'Артаньян"));
        QCOMPARE(
            GetSQLStrFmt("SELECT rep_text FROM Rep_notes WHERE year = 2023 AND org_inn = %s AND rep_id = 1",
                         {StrToSQL(inn)}),
            QStringLiteral("Другой журнал"));
        // A stored note that reads "False" is shown as it is.
        ExecSQLFmt("UPDATE Rep_notes SET rep_text = 'False' WHERE org_inn = %s AND rep_id = 2",
                   {StrToSQL(inn)});
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            shown = f->edNote()->text();
            f->reject();
        });
        w.Trigger(w.form.Action("actNote"));
        QCOMPARE(shown, QStringLiteral("False"));
        // An empty text is stored as an empty note.
        WhenModal<TeStrPrmForm>([&](TeStrPrmForm* f) {
            f->edNote()->clear();
            f->actOK()->trigger();
        });
        w.Trigger(w.form.Action("actNote"));
        QCOMPARE(
            GetSQLIntFmt("SELECT COUNT(*) FROM Rep_notes WHERE year = 2023 AND org_inn = %s AND rep_id = 2 "
                         "AND rep_text = ''",
                         {StrToSQL(inn)}),
            1);
        // The word null is text like any other; a write the server refuses keeps the stored note.
        const auto typeNote = [&](const QString& text) {
            WhenModal<TeStrPrmForm>([text](TeStrPrmForm* f) {
                f->edNote()->setText(text);
                f->actOK()->trigger();
            });
            w.Trigger(w.form.Action("actNote"));
        };
        const auto note = [&] {
            return GetSQLStrFmt("SELECT COALESCE(MAX(rep_text), 'none') FROM Rep_notes WHERE year = 2023 AND "
                                "org_inn = %s AND rep_id = 2",
                                {StrToSQL(inn)});
        };
        typeNote(QStringLiteral("null"));
        QCOMPARE(note(), QStringLiteral("null"));
        FailInserts(*db, "Rep_notes", "1 = 1");
        MessageSeam::setNextAnswer(mrOk);
        typeNote(QStringLiteral("Новое"));
        StopFailingInserts(*db, "Rep_notes");
        QVERIFY(MessageSeam::history().last().text.contains("refused by test"));
        QCOMPARE(note(), QStringLiteral("null"));
    }

    // A reason typed as the word null is stored as that text. A row that another user deleted
    // meanwhile is reported when it is saved, and the list reloads without it.
    void nullTextAndRowGone() {
        ExecSQLFmt("INSERT INTO Del_builds (HOUSEGUID, org_UO_inn, year) VALUES (%s, %s, 2024)",
                   {StrToSQL(guids[1]), StrToSQL(inn)});
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        const int rows = m->RootNodeCount();
        QVERIFY(rows >= 2);
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(0), QStringLiteral("null")));
        w.Trigger(w.form.actSave());
        const QString first = m->RootNode(0)->Rec<TDelBuildRec>().ABuild.AHOUSEGUID;
        QCOMPARE(Stored(first, 2024), QStringLiteral("null"));

        const QString second = m->RootNode(1)->Rec<TDelBuildRec>().ABuild.AHOUSEGUID;
        QVERIFY(TypeReason(w.form.VST1(), m->RootNode(1), QStringLiteral("Причина")));
        ExecSQLFmt("DELETE FROM Del_builds WHERE HOUSEGUID = %s AND year = 2024", {StrToSQL(second)});
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        QCOMPARE(MessageSeam::history().last().text,
                 QStringLiteral("Запись не найдена в базе данных (возможно, она удалена)."));
        QTRY_COMPARE(m->RootNodeCount(), rows - 1);
        QVERIFY(!w.form.UnSaved());
        QCOMPARE(Stored(second, 2024), QStringLiteral("none"));
    }

    // Two reasons typed, and another user deletes the first row's record meanwhile: "Сохранить"
    // tells the user, stores the second reason and drops the first row, and the list is read again
    // (it shows the other user's new row). Then a reason typed and not saved, and "Удалить" on a row
    // another user deleted: the user is told, that row leaves the list, the typed reason stays
    // unsaved (no reload throws it away) and is stored by the next save.
    void goneRowKeepsTheEditsAfterIt() {
        const QString gone = QStringLiteral("Запись не найдена в базе данных (возможно, она удалена).");
        TestSession s = Session();
        RegisterWindow<TdDelBuildsForm> w(s);
        TreeModel* m = w.model();
        const auto row = [&](const QString& guid) {
            return FindNode<TDelBuildRec>(m,
                                          [&](const TDelBuildRec& r) { return r.ABuild.AHOUSEGUID == guid; });
        };
        QVERIFY(TypeReason(w.form.VST1(), row(guids[0]), QStringLiteral("Первая")));
        QVERIFY(TypeReason(w.form.VST1(), row(guids[2]), QStringLiteral("Вторая")));
        OtherUser other(*db);
        QVERIFY2(other.exec(Format("DELETE FROM Del_builds WHERE HOUSEGUID = %s AND year = 2024",
                                   {StrToSQL(guids[0])})),
                 qPrintable(other.error()));
        QVERIFY2(other.exec(
                     Format("INSERT INTO Del_builds (HOUSEGUID, org_UO_inn, year, del_note) VALUES (%s, %s, "
                            "2024, 'Добавлено')",
                            {StrToSQL(guids[1]), StrToSQL(inn)})),
                 qPrintable(other.error()));
        MessageSeam::setNextAnswer(mrOk);
        w.Trigger(w.form.actSave());
        QCOMPARE(MessageSeam::history().size(), 1);
        QCOMPARE(MessageSeam::history().last().text, gone);
        QCOMPARE(Stored(guids[2], 2024), QStringLiteral("Вторая"));
        QCOMPARE(Stored(guids[0], 2024), QStringLiteral("none"));
        QVERIFY(!row(guids[0]));
        QVERIFY(!w.form.UnSaved());
        QTRY_VERIFY(row(guids[1]));
        QCOMPARE(m->RootNodeCount(), 2);
        QCOMPARE(m->OnGetText(*row(guids[2]), ColNote), QStringLiteral("Вторая"));

        QVERIFY(TypeReason(w.form.VST1(), row(guids[2]), QStringLiteral("Третья")));
        QVERIFY2(other.exec(Format("DELETE FROM Del_builds WHERE HOUSEGUID = %s AND year = 2024",
                                   {StrToSQL(guids[1])})),
                 qPrintable(other.error()));
        w.form.VST1()->SetFocusedCell(row(guids[1]), 0);
        MessageSeam::setNextAnswers({mrYes, mrOk});
        w.Trigger(w.form.Action("actDelBuildDel"));
        QCOMPARE(MessageSeam::history().last().text, gone);
        QVERIFY(!row(guids[1]));
        // What the window does once the command has ended.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m->RootNodeCount(), 1);
        QCOMPARE(m->OnGetText(*row(guids[2]), ColNote), QStringLiteral("Третья"));
        QVERIFY(m->OnIsBold(*row(guids[2]), ColNote));
        QVERIFY(w.form.UnSaved());
        w.Trigger(w.form.actSave());
        QCOMPARE(Stored(guids[2], 2024), QStringLiteral("Третья"));
        QVERIFY(!w.form.UnSaved());
    }
};

QTEST_MAIN(TestDelBuilds)
#include "TestDelBuilds.moc"
